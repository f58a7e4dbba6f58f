#include "reminders/resident/WakeSources.h"

#include "core/Log.h"

#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace mv {

namespace {
const QString kLocalTime = QStringLiteral("/etc/localtime");
// A write to the data base is a journal made, the file written, the journal removed: one wake
// for all of it, once the writer is done.
constexpr int kSettleMs = 300;
} // namespace

WakeSources::WakeSources(const QString &dataBasePath, QObject *parent) : QObject(parent), m_dataBase(dataBasePath)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        const QString why = std::exchange(m_pendingWhy, QString());
        // The file as it was last looked at (the resident copy's own open and close, the lock
        // file beside it): nothing to look at again.
        if (std::exchange(m_pendingIsDataBase, false) && stamp() == m_seen)
            return;
        Q_EMIT wake(why);
    });
    connect(&m_files, &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
        // A file replaced by rename is no longer watched: watch the new one.
        watchFiles();
        if (path == kLocalTime)
            note(QStringLiteral("the time zone changed"));
        else
            noteDataBase(QStringLiteral("the data base changed"));
    });
    connect(&m_files, &QFileSystemWatcher::directoryChanged, this, [this](const QString &) {
        watchFiles();
        noteDataBase(QStringLiteral("the data base was replaced, removed or written"));
    });
    watchFiles();
    armClockWatch();
    m_watchesSleep = QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
    if (!m_watchesSleep)
        qCInfo(lcReminders()) << "no logind on the system bus: a resume is noticed by the clock alone";
}

WakeSources::~WakeSources()
{
    if (m_clockFd >= 0)
        ::close(m_clockFd);
}

void WakeSources::watchFiles()
{
    QStringList paths {m_dataBase, QFileInfo(m_dataBase).absolutePath(), kLocalTime};
    for (const QString &path : paths)
        if (QFileInfo::exists(path) && !m_files.files().contains(path) && !m_files.directories().contains(path))
            m_files.addPath(path);
}

void WakeSources::note(const QString &why)
{
    m_pendingWhy = why;
    m_pendingIsDataBase = false;
    m_settle.start();
}

void WakeSources::noteDataBase(const QString &why)
{
    if (m_pendingWhy.isEmpty()) {
        m_pendingWhy = why;
        m_pendingIsDataBase = true;
    }
    m_settle.start();
}

QByteArray WakeSources::stamp() const
{
    QByteArray result;
    for (const QString &path : {m_dataBase, m_dataBase + QStringLiteral("-journal")}) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            result += QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size)) + ':'
                + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.'
                + QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
        result += ';';
    }
    return result;
}

void WakeSources::takeStock() { m_seen = stamp(); }

// A realtime timer set for the end of time with TFD_TIMER_CANCEL_ON_SET never fires, but its
// read fails with ECANCELED whenever the wall clock is set: by hand, by NTP stepping it, and by
// the kernel on every resume from suspend.
void WakeSources::armClockWatch()
{
    if (m_clockSet) {
        delete m_clockSet;
        m_clockSet = nullptr;
    }
    if (m_clockFd < 0)
        m_clockFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_clockFd < 0) {
        qCWarning(lcReminders()) << "no clock watch:" << strerror(errno);
        return;
    }
    itimerspec never {};
    never.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    if (::timerfd_settime(m_clockFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr) != 0) {
        qCWarning(lcReminders()) << "no clock watch:" << strerror(errno);
        return;
    }
    m_clockSet = new QSocketNotifier(m_clockFd, QSocketNotifier::Read, this);
    connect(m_clockSet, &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const ssize_t got = ::read(m_clockFd, &expirations, sizeof expirations);
        // Set again: the cancellation holds until the timer is set anew.
        armClockWatch();
        Q_EMIT wake(QStringLiteral("the clock was set"));
    });
}

void WakeSources::onPrepareForSleep(bool goingToSleep)
{
    if (!goingToSleep)
        Q_EMIT wake(QStringLiteral("resumed from suspend"));
}

} // namespace mv
