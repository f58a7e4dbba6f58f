#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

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
    // Starts listening; the window is restored and raised when a later copy asks.
    bool listen();
    void setWindow(QWidget *window) { m_window = window; }

Q_SIGNALS:
    void activationRequested();

private:
    void restoreWindow();

    QString m_name;
    QLocalServer *m_server = nullptr;
    QWidget *m_window = nullptr;
};

} // namespace mv
