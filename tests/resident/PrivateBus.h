#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own: dbus-daemon on a socket in a temporary folder, ended with the
// object. Nothing on the user's real session bus is seen or touched.
class PrivateBus {
public:
    // Makes a child process end with the test, also when the test crashes: no daemon is left
    // running behind a test that failed hard.
    static void endWithParent(QProcess &process);

    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    // The address as DBUS_SESSION_BUS_ADDRESS takes it.
    const QString &address() const { return m_address; }
    const QString &error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};
