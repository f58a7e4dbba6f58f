#pragma once

#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

// The D-Bus side of FakeNotificationServer: lives, is called and is deleted on the server's thread.
class NotificationServerObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit NotificationServerObject(const QStringList &capabilities) : m_capabilities(capabilities) {}

    QList<Call> calls() const;
    void clear();
    // A server that is slow to answer (each call held this long after it was recorded), or
    // one that refuses every notification with an error.
    void setAnswerDelay(int milliseconds);
    void setRefusing(bool refusing);

public Q_SLOTS:
    Q_SCRIPTABLE QStringList GetCapabilities();
    Q_SCRIPTABLE uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                             const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    Q_SCRIPTABLE void CloseNotification(uint id);
    Q_SCRIPTABLE QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

Q_SIGNALS:
    Q_SCRIPTABLE void ActionInvoked(uint id, const QString &actionKey);
    Q_SCRIPTABLE void NotificationClosed(uint id, uint reason);

private:
    QStringList m_capabilities;
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    uint m_lastId = 0;
    int m_delay = 0;
    bool m_refusing = false;
    void holdAnswer() const;
};

// A notification server of the test's own on a private bus: it owns org.freedesktop.Notifications,
// answers GetCapabilities, Notify and CloseNotification as a server does, records every Notify,
// and sends ActionInvoked and NotificationClosed when the test plays the user. The protocol is
// the real one; only the far side is ours. It runs on a thread of its own, so that a client that
// waits for its answer on the test's thread is answered.
class FakeNotificationServer {
public:
    using Call = NotificationServerObject::Call;

    // Starts serving on the bus at `address`, with the capabilities given.
    FakeNotificationServer(const QString &address, const QStringList &capabilities);
    ~FakeNotificationServer();

    bool isServing() const { return m_serving; }
    QList<Call> calls() const { return m_object->calls(); }
    void setAnswerDelay(int milliseconds) { m_object->setAnswerDelay(milliseconds); }
    void setRefusing(bool refusing) { m_object->setRefusing(refusing); }

    // The user's answer to notification `id`, as a server sends it: the action, then the close.
    void invokeAction(uint id, const QString &action);
    void closeByUser(uint id);

private:
    QThread m_thread;
    QString m_connectionName;
    NotificationServerObject *m_object;
    bool m_serving = false;
};
