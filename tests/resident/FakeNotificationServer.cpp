/*
 * Runs a notification server for tests on a thread of its own. NotificationServerObject is
 * exported on a named bus connection and answers the org.freedesktop.Notifications calls there.
 * FakeNotificationServer builds, drives and tears it down from the test's thread. The recorded
 * calls, the answer delay and the refusal flag share one mutex, because D-Bus calls arrive on the
 * server thread while the test reads and sets them on its own. Setup and teardown block until the
 * server thread has run them; user actions are only queued to it.
 */
#include "tests/resident/FakeNotificationServer.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QMetaObject>

QList<NotificationServerObject::Call> NotificationServerObject::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void NotificationServerObject::clear()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
}

void NotificationServerObject::setAnswerDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_delay = milliseconds;
}

void NotificationServerObject::setRefusing(bool refusing)
{
    QMutexLocker lock(&m_mutex);
    m_refusing = refusing;
}

// Holds the server's own thread only: the client's call waits for its answer meanwhile.
void NotificationServerObject::holdAnswer() const
{
    // The delay is read under the lock but the sleep happens outside it, so calls() and the
    // setters on the test thread are not held up by a pending answer.
    int delay = 0;
    {
        QMutexLocker lock(&m_mutex);
        delay = m_delay;
    }
    QThread::msleep(ulong(delay));
}

QStringList NotificationServerObject::GetCapabilities()
{
    holdAnswer();
    return m_capabilities;
}

uint NotificationServerObject::Notify(const QString &appName, uint replacesId, const QString &icon,
                                      const QString &summary, const QString &body, const QStringList &actions,
                                      const QVariantMap &hints, int timeout)
{
    uint id = 0;
    bool refusing = false;
    {
        QMutexLocker lock(&m_mutex);
        // Recorded before the delay, so calls() already shows a call whose answer is still held;
        // ids start at 1 and rise by one per call, refused calls included.
        m_calls << Call {++m_lastId, appName, replacesId, icon, summary, body, actions, hints, timeout};
        id = m_lastId;
        refusing = m_refusing;
    }
    holdAnswer();
    if (refusing)
        sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("Too many notifications"));
    return id;
}

// Reason 3 is the notification spec's closed by a CloseNotification call.
void NotificationServerObject::CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }

QString NotificationServerObject::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Memvora tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

// The connection name carries the object's address, so two servers in one process never share a
// named connection.
FakeNotificationServer::FakeNotificationServer(const QString &address, const QStringList &capabilities)
    : m_connectionName(QStringLiteral("fake-notification-server-%1").arg(quintptr(this))),
      m_object(new NotificationServerObject(capabilities))
{
    // The blocking call below waits for the server thread, so m_serving is set when the
    // constructor returns; it stays false if any of the three steps fails.
    m_thread.start();
    m_object->moveToThread(&m_thread);
    // Registered from its own thread, where D-Bus then calls it and relays its signals.
    QMetaObject::invokeMethod(
        m_object,
        [this, address] {
            QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
            m_serving = bus.isConnected()
                && bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), m_object,
                                      QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals)
                && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
        },
        Qt::BlockingQueuedConnection);
}

FakeNotificationServer::~FakeNotificationServer()
{
    QMetaObject::invokeMethod(
        m_object,
        [this] {
            // Unregistering comes before the delete, so the bus never dispatches to a deleted
            // object.
            QDBusConnection bus(m_connectionName);
            bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            delete m_object;
            QDBusConnection::disconnectFromBus(m_connectionName);
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FakeNotificationServer::invokeAction(uint id, const QString &action)
{
    QMetaObject::invokeMethod(
        m_object,
        [object = m_object, id, action] {
            Q_EMIT object->ActionInvoked(id, action);
            Q_EMIT object->NotificationClosed(id, 2);
        },
        Qt::QueuedConnection);
}

void FakeNotificationServer::closeByUser(uint id)
{
    QMetaObject::invokeMethod(
        m_object, [object = m_object, id] { Q_EMIT object->NotificationClosed(id, 2); }, Qt::QueuedConnection);
}
