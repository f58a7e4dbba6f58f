#pragma once

#include "reminders/resident/ReminderPlan.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

namespace mv {

// The client of the desktop's notification server (org.freedesktop.Notifications on the session
// bus): shows a Notice with the program's name, desktop entry and icon, urgency critical for an
// overdue to-do, and the actions that fit it when the server offers actions at all. The answer
// of Notify comes back later, so a slow server never holds up the resident reminder.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static const QString kService;
    static const QString kPath;
    static const QString kInterface;
    static const QString kAppName; // "Memvora Reminders"
    static const QString kDesktopEntry; // "memvora-reminder"
    static const QString kIcon;

    explicit DesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr);

    // Whether a server owns the name; when none does, `why` says so for the log.
    bool serverPresent(QString *why = nullptr) const;
    // Whether the server lists "actions" among its capabilities (asked once per server), waiting
    // for its answer. show() asks without waiting.
    bool offersActions();

    // Sends the notification, once the server has told its capabilities (asked without waiting,
    // so a slow server holds nothing up; one that does not tell them gets no actions); `tag` comes back with the
    // server's id in shown(), and with the user's answer in actionInvoked() and closed(). False when no server took it,
    // with the reason logged and in `why`.
    bool show(const Notice &notice, quint64 tag, QString *why = nullptr);

Q_SIGNALS:
    void shown(quint64 tag, uint id);
    void failed(quint64 tag, const QString &why);
    // "open", "snooze" or "done".
    void actionInvoked(quint64 tag, const QString &action);
    void closed(quint64 tag, uint reason);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onNotificationClosed(uint id, uint reason);

private:
    void send(const Notice &notice, quint64 tag);
    void sendWaiting();

    QDBusConnection m_bus;
    int m_actions = -1; // unknown until asked
    QString m_actionsOwner; // the server that answered
    bool m_askingCapabilities = false;
    QList<QPair<Notice, quint64>> m_waiting; // for the capabilities
    QHash<uint, quint64> m_tags; // the server's id -> tag
    // What the server said of a notification before its answer to Notify was read: an action,
    // a closing reason, or both, handed on once the id is known.
    QHash<uint, QString> m_earlyActions;
    QHash<uint, uint> m_earlyClosings;
    int m_pendingNotifies = 0; // Notify calls whose answer has not come yet
};

} // namespace mv
