#include "core/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace mv {

namespace {

// Held while a copy decides whether it is the running one: copies started in the same
// instant take turns, so the later one only looks once the earlier one listens, and no copy
// can remove the socket of one that has just begun to listen. Without the lock file (another
// user's file of that name) the copies fall back on asking each other.
class TakingTurns {
public:
    explicit TakingTurns(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~TakingTurns()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TakingTurns(const TakingTurns &) = delete;
    TakingTurns &operator=(const TakingTurns &) = delete;

private:
    int m_fd;
};

// How often a copy asks the holder of the name before it calls the socket stale.
constexpr int kAttempts = 3;
constexpr int kPauseMs = 50;

} // namespace

SingleInstance::SingleInstance(const QString &programTitle, const QString &programDirectory, QObject *parent)
    : QObject(parent),
      m_name(QStringLiteral("%1-%2-%3")
                 .arg(programTitle)
                 .arg(::getuid())
                 .arg(QString::fromLatin1(
                     QCryptographicHash::hash(programDirectory.toUtf8(), QCryptographicHash::Sha1).toHex().left(12))))
{}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim()
{
    if (activateRunningCopy())
        return Claim::OtherCopyActivated;
    return listen();
}

bool SingleInstance::activateRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("restore\n");
    socket.flush();
    socket.waitForBytesWritten(1000);
    // Wait for the first copy to take the request before this one ends.
    socket.waitForReadyRead(2000);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::answeredWithin(int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kPauseMs);
        if (activateRunningCopy())
            return true;
    }
    return false;
}

// Where QLocalServer puts a socket of a plain name.
QString SingleInstance::socketPath() const { return QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + m_name; }

bool SingleInstance::isListening() const { return m_server && m_server->isListening(); }

SingleInstance::Claim SingleInstance::listen()
{
    if (isListening())
        return Claim::Listening;
    // The lock file lives beside the socket.
    const TakingTurns turn(socketPath() + QStringLiteral(".lock"));
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    if (socket->readAll().startsWith("restore")) {
                        Q_EMIT activationRequested();
                        socket->write("ok\n");
                        socket->flush();
                    }
                });
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // Listening puts a new socket in place of any old one, so first ask whoever holds the
    // name: a copy that started in the same instant as this one, or nobody at all when a copy
    // that crashed left its socket behind. Only a socket nobody answers on is taken over.
    if (QFileInfo::exists(socketPath())) {
        if (answeredWithin(kAttempts))
            return Claim::OtherCopyActivated;
        QLocalServer::removeServer(m_name);
    }
    return m_server->listen(m_name) ? Claim::Listening : Claim::Unavailable;
}

} // namespace mv
