#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace mv {

// One running copy per program, user and program directory (so per data file): the first copy
// listens on a local socket named after the program's title; a second copy asks it to restore
// and raise its window, then ends. The socket and its lock live in a folder of the user's own
// ($XDG_RUNTIME_DIR, or a 0700 folder in the temporary folder), and only a copy running as the
// same user is asked: another user can neither hold the name nor keep a copy from starting.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    SingleInstance(const QString &programTitle, const QString &programDirectory, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        Listening, // this is the running copy
        OtherCopyActivated, // another copy answered and was asked to come to the front
        Unavailable, // no socket could be had: this copy runs without the guard
    };

    // Either asks the running copy to come to the front or becomes the running copy. Copies that
    // start in the same instant take turns, so exactly one of them listens.
    Claim claim();

    // True when another copy answered and has been asked to come to the front.
    bool activateRunningCopy();
    // Starts listening; activationRequested() tells when a later copy asks for the window. When
    // the name is taken, the copy holding it is asked to come to the front instead; only a socket
    // that nobody answers on after a few tries is taken over.
    Claim listen();
    bool isListening() const;
    // Where the socket lives; its name holds the program title, the user and a digest of the
    // program directory. Empty when no folder of the user's own could be had.
    QString socketPath() const;

    // How long a copy waits for another one that is deciding the same thing.
    static constexpr int kLockWaitMs = 3000;

Q_SIGNALS:
    // A later copy asked for the window. One that asked before anything was connected here (the
    // running copy was still starting, its window not yet there) is told to the first connection.
    void activationRequested();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    bool answeredWithin(int attempts);
    void acceptCopies();
    void answer(int client, QSocketNotifier *notifier);
    void stopListening();

    QString m_name;
    int m_listener = -1;
    QSocketNotifier *m_listening = nullptr;
    bool m_activationWaiting = false;
};

} // namespace mv
