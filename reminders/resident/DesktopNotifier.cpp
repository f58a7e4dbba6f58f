/*
 * Shows reminder notices through the freedesktop notification server on the session bus and
 * reports the user's answers back under the caller's tag. show() queues each notice and sends it
 * once the server's capabilities are known. Capabilities are cached for the server's current
 * owner; otherwise GetCapabilities is asked once, asynchronously, and every notice queued
 * meanwhile is sent on the answer. send() calls Notify asynchronously and maps the returned id to
 * the tag. Bus signals for an id are turned into tag signals; those that arrive before the Notify
 * reply is read are held until it is.
 */
#include "reminders/resident/DesktopNotifier.h"

#include "core/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QScopeGuard>

#include <utility>

namespace mv {

const QString DesktopNotifier::kService = QStringLiteral("org.freedesktop.Notifications");
const QString DesktopNotifier::kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString DesktopNotifier::kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString DesktopNotifier::kAppName = QStringLiteral("Memvora Reminders");
const QString DesktopNotifier::kDesktopEntry = QStringLiteral("memvora-reminder");
const QString DesktopNotifier::kIcon = QStringLiteral("org.memvora.Memvora");

namespace {

// The urgency levels of the notification specification.
constexpr uchar kNormal = 1;
// The specification's urgency hint is a byte, hence uchar, which QVariant carries to D-Bus as a
// byte.
constexpr uchar kCritical = 2;
// A server that has not answered Notify by then has failed it.
constexpr int kAnswerMilliseconds = 10000;

// The actions go in key/label pairs. Snooze is offered only when the first item is an appointment;
// Done is offered only when it also has a positive to-do id to tick.
QStringList actionsOf(const Notice &notice)
{
    QStringList actions {QStringLiteral("open"), QStringLiteral("Open")};
    const bool oneToDo = notice.kind == Notice::Kind::Item && !notice.items.isEmpty()
        && notice.items.first().kind == DueItem::Kind::Appointment;
    if (oneToDo) {
        actions << QStringLiteral("snooze") << QStringLiteral("Snooze");
        if (notice.items.first().toDoId > 0)
            actions << QStringLiteral("done") << QStringLiteral("Done");
    }
    return actions;
}

} // namespace

// An empty service matches any sender. Ids that are not in m_tags are ignored or held only while a
// Notify is pending.
DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    // From whoever owns the server's name at the time: a signal filtered by the name's owner is
    // lost while Qt is still learning who that is. Only ids of this program's own notifications
    // are acted on.
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

// An empty reason means a server is present.
bool DesktopNotifier::serverPresent(QString *why) const
{
    QString reason;
    if (!m_bus.isConnected())
        reason = QStringLiteral("no session bus: %1").arg(m_bus.lastError().message());
    else if (!m_bus.interface()->isServiceRegistered(kService).value())
        reason = QStringLiteral("no notification server owns %1 on the session bus").arg(kService);
    if (why)
        *why = reason;
    return reason.isEmpty();
}

// The cache is keyed on the owner's unique name, so a restarted server is asked again. A failed
// answer is not cached.
bool DesktopNotifier::offersActions()
{
    const QString owner = m_bus.interface()->serviceOwner(kService).value();
    if (m_actions >= 0 && owner == m_actionsOwner)
        return m_actions == 1;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    // Blocks the caller for up to ten seconds.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kAnswerMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(lcReminders()).noquote()
            << "the notification server did not tell its capabilities:" << reply.errorMessage();
        return false;
    }
    m_actionsOwner = owner;
    m_actions = reply.arguments().first().toStringList().contains(QStringLiteral("actions")) ? 1 : 0;
    return m_actions == 1;
}

bool DesktopNotifier::show(const Notice &notice, quint64 tag, QString *why)
{
    QString reason;
    if (!serverPresent(&reason)) {
        qCWarning(lcReminders()).noquote() << "notification not shown:" << reason;
        if (why)
            *why = reason;
        return false;
    }
    // The notice is queued first, so both paths below send it through sendWaiting().
    m_waiting << qMakePair(notice, tag);
    const QString owner = m_bus.interface()->serviceOwner(kService).value();
    if (m_actions >= 0 && owner == m_actionsOwner) {
        sendWaiting();
        return true;
    }
    // If a capabilities question is already out, this notice waits in the queue for that answer.
    // It returns true although nothing has been sent yet.
    if (std::exchange(m_askingCapabilities, true))
        return true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kAnswerMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, owner] {
        watcher->deleteLater();
        m_askingCapabilities = false;
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError()) {
            // Asked again for the next notification; these go without actions.
            qCWarning(lcReminders()).noquote()
                << "the notification server did not tell its capabilities:" << reply.error().message();
            // With m_actions at -1, send() offers no actions, and the next show() asks again.
            m_actions = -1;
        } else {
            // The owner was captured when the question was sent, so the cache belongs to the
            // server that answered it.
            m_actionsOwner = owner;
            m_actions = reply.value().contains(QStringLiteral("actions")) ? 1 : 0;
        }
        sendWaiting();
    });
    return true;
}

void DesktopNotifier::sendWaiting()
{
    // The queue is emptied before sending, so each notice is sent once.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[notice, tag] : waiting)
        send(notice, tag);
}

void DesktopNotifier::send(const Notice &notice, quint64 tag)
{
    const QStringList actions = m_actions == 1 ? actionsOf(notice) : QStringList();
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(notice.critical ? kCritical : kNormal));
    hints.insert(QStringLiteral("category"), QStringLiteral("reminder"));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // In the specification's order: app name, replaces-id 0 for a new notification, icon, summary,
    // body, actions, hints, and an expiry of -1 for the server's default.
    call << kAppName << uint(0) << kIcon << notice.summary << notice.body << actions << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kAnswerMilliseconds), this);
    ++m_pendingNotifies;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, tag] {
        watcher->deleteLater();
        // Early news is kept only while an answer is awaited: it cannot belong to anything else.
        const auto forgetEarlyNews = qScopeGuard([this] {
            if (--m_pendingNotifies == 0) {
                m_earlyActions.clear();
                m_earlyClosings.clear();
            }
        });
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            const QString failure =
                QStringLiteral("the notification server refused the notification: %1").arg(reply.error().message());
            qCWarning(lcReminders()).noquote() << failure;
            Q_EMIT failed(tag, failure);
            return;
        }
        const uint id = reply.value();
        m_tags.insert(id, tag);
        Q_EMIT shown(tag, id);
        // The action is handed on before the closing, because onNotificationClosed removes the id
        // from m_tags.
        if (m_earlyActions.contains(id))
            onActionInvoked(id, m_earlyActions.take(id));
        if (m_earlyClosings.contains(id))
            onNotificationClosed(id, m_earlyClosings.take(id));
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    const auto found = m_tags.constFind(id);
    if (found != m_tags.cend())
        Q_EMIT actionInvoked(*found, action);
    else if (m_pendingNotifies > 0)
        m_earlyActions.insert(id, action);
}

void DesktopNotifier::onNotificationClosed(uint id, uint reason)
{
    // take() both forgets the id and returns 0 when the id is unknown, which sends it to the
    // early-news path.
    const quint64 tag = m_tags.take(id);
    if (tag)
        Q_EMIT closed(tag, reason);
    else if (m_pendingNotifies > 0)
        m_earlyClosings.insert(id, reason);
}

} // namespace mv
