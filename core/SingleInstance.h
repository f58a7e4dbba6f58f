#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace mv {

// One running copy per program, user and program directory (so per data file): the first copy
// listens on a local socket named after the program's title; a second copy asks it to restore
// and raise its window, then ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    SingleInstance(const QString &programTitle, const QString &programDirectory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another copy answered and has been asked to come to the front.
    bool activateRunningCopy();
    // Starts listening; activationRequested() tells when a later copy asks for the window.
    bool listen();

Q_SIGNALS:
    void activationRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace mv
