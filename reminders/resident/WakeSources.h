#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace mv {

// The events after which the resident reminder works out again what is due, besides its own
// timer: the data base written by another program (the file, or its rollback journal coming and
// going in the folder), the clock set (a timer file that the kernel cancels when the wall clock
// is set), the time zone changed (/etc/localtime replaced), and a resume from suspend (logind's
// PrepareForSleep on the system bus, where there is one). None of them polls: each is a file
// descriptor or a bus signal the event loop sleeps on.
class WakeSources : public QObject {
    Q_OBJECT
public:
    explicit WakeSources(const QString &dataBasePath, QObject *parent = nullptr);
    ~WakeSources() override;

    // Whether logind's signal could be subscribed to; without it a resume is still noticed, as
    // the kernel reports it to the clock watch as a change of the wall clock.
    bool watchesSleep() const { return m_watchesSleep; }

    // Takes the data base file as it is now as seen: the resident copy's own reads and writes
    // wake it no more. Called after each check.
    void takeStock();

Q_SIGNALS:
    // Something changed; `why` is for the log. Bursts (a write is many file events) come as one.
    void wake(const QString &why);

private Q_SLOTS:
    void onPrepareForSleep(bool goingToSleep);

private:
    void note(const QString &why);
    void noteDataBase(const QString &why);
    void armClockWatch();
    void watchFiles();
    QByteArray stamp() const;

    QString m_dataBase;
    QFileSystemWatcher m_files;
    QTimer m_settle; // gathers a burst of file events into one wake
    QString m_pendingWhy;
    bool m_pendingIsDataBase = false;
    QByteArray m_seen; // the data base file and its journal when last looked at
    int m_clockFd = -1;
    QSocketNotifier *m_clockSet = nullptr;
    bool m_watchesSleep = false;
};

} // namespace mv
