/*
 * Starts a private dbus-daemon on a socket inside the object's temporary folder, reads the address
 * it prints, and stops it on destruction; an empty address with m_error set marks a failed start.
 */
#include "tests/resident/PrivateBus.h"

#include <QDeadlineTimer>

#include <csignal>
#include <sys/prctl.h>

void PrivateBus::endWithParent(QProcess &process)
{
    // The modifier runs in the child before exec, so the kernel sends it SIGTERM when its parent
    // ends.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

PrivateBus::PrivateBus()
{
    const QString socket = m_dir.filePath(QStringLiteral("bus"));
    endWithParent(m_daemon);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--address=unix:path=") + socket, QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted()) {
        m_error = QStringLiteral("dbus-daemon could not be started: ") + m_daemon.errorString();
        return;
    }
    // The daemon prints its address once it listens.
    QByteArray printed;
    const QDeadlineTimer deadline(10000);
    // Reads until a whole line has come, for at most 10 s in all: each wait gets only the time
    // that remains.
    while (!printed.contains('\n') && !deadline.hasExpired()
           && m_daemon.waitForReadyRead(int(deadline.remainingTime())))
        printed += m_daemon.readAllStandardOutput();
    m_address = QString::fromUtf8(printed).trimmed();
    if (m_address.isEmpty())
        m_error = QStringLiteral("dbus-daemon did not print its address: ")
            + QString::fromUtf8(m_daemon.readAllStandardError());
}

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}
