#include "core/SingleInstance.h"

#include "core/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

// The copies talk over a plain local socket of the system's own: the network module's larger
// machinery would be loaded on every start of every program, for two short lines.

namespace mv {

namespace {

// Held while a copy decides whether it is the running one: copies started in the same
// instant take turns, so the later one only looks once the earlier one listens, and no copy
// can remove the socket of one that has just begun to listen. The wait is bounded: a lock that
// stays held (a copy stopped in a debugger, a hung one) does not keep this copy from starting,
// and without the lock file at all the copies fall back on asking each other.
class TakingTurns {
public:
    explicit TakingTurns(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (m_fd < 0) {
            qCWarning(lcCore).noquote() << "Cannot open" << path << "to take turns with other copies:"
                                        << QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            if (waited.elapsed() >= SingleInstance::kLockWaitMs) {
                qCWarning(lcCore).noquote() << "Another copy has held" << path << "for" << waited.elapsed()
                                            << "ms; this copy starts without waiting longer";
                break;
            }
            QThread::msleep(20);
        }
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

// A folder only this user can enter: what the socket and its lock need, so that no other user
// can take their names first or listen in their place.
bool isPrivateFolder(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

// The user's runtime folder, or a folder of the user's own in the temporary folder, made for
// the purpose; empty when neither can be trusted (then the copy runs unguarded).
QString privateFolder()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString own = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/memvora-%1").arg(::getuid());
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (isPrivateFolder(own))
        return own;
    qCWarning(lcCore).noquote() << own
                                << "is not a folder of this user's alone; the program runs without "
                                   "looking for a running copy";
    return {};
}

// Whether the program at the other end of `socket` runs as this user.
bool peerIsThisUser(int socket)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// How often a copy asks the holder of the name before it calls the socket stale.
constexpr int kAttempts = 3;
constexpr int kPauseMs = 50;
const char kRequest[] = "restore\n";
const char kAnswer[] = "ok\n";

// The socket's address; false when the path does not fit in one.
bool addressOf(const QString &path, sockaddr_un &address)
{
    const QByteArray encoded = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

// Waits up to `ms` for `events` on `fd`.
bool ready(int fd, short events, int ms)
{
    pollfd p {fd, events, 0};
    int n;
    while ((n = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {}
    return n > 0;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace

SingleInstance::SingleInstance(const QString &programTitle, const QString &programDirectory, QObject *parent)
    : QObject(parent),
      m_name(QStringLiteral("%1-%2-%3")
                 .arg(programTitle)
                 .arg(::getuid())
                 .arg(QString::fromLatin1(
                     QCryptographicHash::hash(programDirectory.toUtf8(), QCryptographicHash::Sha1).toHex().left(12))))
{}

SingleInstance::~SingleInstance() { stopListening(); }

SingleInstance::Claim SingleInstance::claim()
{
    if (activateRunningCopy())
        return Claim::OtherCopyActivated;
    return listen();
}

bool SingleInstance::activateRunningCopy()
{
    sockaddr_un address;
    const QString path = socketPath();
    if (path.isEmpty() || !addressOf(path, address))
        return false;
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return false;
    int connected;
    while ((connected = ::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address)) < 0
           && errno == EINTR) {}
    if (connected < 0)
        return false;
    if (!peerIsThisUser(socket.get())) {
        qCWarning(lcCore).noquote() << path << "is held by another user's program; it is not asked";
        return false;
    }
    if (!ready(socket.get(), POLLOUT, 1000)
        || ::send(socket.get(), kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) != ssize_t(sizeof kRequest - 1))
        return false;
    // Wait for the first copy to take the request before this one ends; a copy busy with
    // something else has still been asked.
    if (ready(socket.get(), POLLIN, 2000)) {
        char reply[8];
        [[maybe_unused]] const ssize_t n = ::recv(socket.get(), reply, sizeof reply, 0);
    }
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

QString SingleInstance::socketPath() const
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + m_name;
}

bool SingleInstance::isListening() const { return m_listener >= 0; }

SingleInstance::Claim SingleInstance::listen()
{
    if (isListening())
        return Claim::Listening;
    const QString path = socketPath();
    sockaddr_un address;
    if (path.isEmpty() || !addressOf(path, address))
        return Claim::Unavailable;
    // The lock file lives beside the socket.
    const TakingTurns turn(path + QStringLiteral(".lock"));
    // Binding puts a new socket in place of any old one, so first ask whoever holds the name:
    // a copy that started in the same instant as this one, or nobody at all when a copy that
    // crashed left its socket behind. Only a socket nobody answers on is taken over.
    if (QFileInfo::exists(path)) {
        if (answeredWithin(kAttempts))
            return Claim::OtherCopyActivated;
        ::unlink(address.sun_path);
    }
    Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.get() < 0)
        return Claim::Unavailable;
    // Only this user may ask the copy anything.
    const mode_t previous = ::umask(0077);
    const int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::umask(previous);
    if (bound < 0 || ::listen(listener.get(), 8) < 0)
        return Claim::Unavailable;
    m_listener = listener.release();
    m_listening = new QSocketNotifier(qintptr(m_listener), QSocketNotifier::Read, this);
    connect(m_listening, &QSocketNotifier::activated, this, &SingleInstance::acceptCopies);
    return Claim::Listening;
}

void SingleInstance::acceptCopies()
{
    int client;
    while ((client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
        auto *notifier = new QSocketNotifier(qintptr(client), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, client, notifier] { answer(client, notifier); });
    }
}

// A later copy's request: "restore" brings this copy's window to the front.
void SingleInstance::answer(int client, QSocketNotifier *notifier)
{
    char request[64];
    const ssize_t n = ::recv(client, request, sizeof request, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n > 0 && QByteArray(request, int(n)).startsWith("restore")) {
        if (isSignalConnected(QMetaMethod::fromSignal(&SingleInstance::activationRequested)))
            Q_EMIT activationRequested();
        else
            m_activationWaiting = true;
        [[maybe_unused]] const ssize_t sent = ::send(client, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
    }
    notifier->setEnabled(false);
    notifier->deleteLater();
    ::close(client);
}

void SingleInstance::connectNotify(const QMetaMethod &signal)
{
    if (signal != QMetaMethod::fromSignal(&SingleInstance::activationRequested)
        || !std::exchange(m_activationWaiting, false))
        return;
    // Told once the connection is made and the start-up that made it has returned.
    QMetaObject::invokeMethod(this, &SingleInstance::activationRequested, Qt::QueuedConnection);
}

void SingleInstance::stopListening()
{
    if (m_listener < 0)
        return;
    delete m_listening;
    m_listening = nullptr;
    ::close(m_listener);
    m_listener = -1;
    // The next copy binds a fresh socket of the same name.
    const QString path = socketPath();
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}

} // namespace mv
