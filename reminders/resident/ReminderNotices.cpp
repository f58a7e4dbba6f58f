#include "reminders/resident/ReminderNotices.h"

#include "core/engine/Database.h"
#include "core/engine/Sqlite.h"

namespace mv::ReminderNotices {

namespace {

constexpr std::pair<State, const char *> kNames[] = {
    {State::None, "none"}, {State::Shown, "shown"},   {State::Missed, "missed"}, {State::Snoozed, "snoozed"},
    {State::Done, "done"}, {State::Opened, "opened"}, {State::Closed, "closed"},
};

State stateNamed(const QString &text)
{
    for (const auto &[state, name] : kNames)
        if (text == QLatin1String(name))
            return state;
    return State::Shown; // a state written by a later build: notified, in some way
}

void run(Database &db, const QString &text, const QVariantList &values)
{
    sql::Statement st(db.handle(), text);
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values.at(i));
    while (st.step()) {}
}

} // namespace

QString name(State state)
{
    for (const auto &[s, name] : kNames)
        if (s == state)
            return QString::fromLatin1(name);
    return {};
}

QString keyOf(const QString &itemKey, const QDate &day)
{
    return itemKey + QLatin1Char('|') + day.toString(Qt::ISODate);
}

QHash<QString, Entry> read(Database &db)
{
    QHash<QString, Entry> entries;
    sql::Statement st(db.handle(), QStringLiteral("SELECT ItemKey, Day, State, SnoozedUntil FROM MvReminderNotices"));
    while (st.step()) {
        Entry entry;
        entry.state = stateNamed(st.column(2).toString());
        entry.snoozedUntil = QDateTime::fromString(st.column(3).toString(), Qt::ISODate);
        entries.insert(keyOf(st.column(0).toString(), QDate::fromString(st.column(1).toString(), Qt::ISODate)), entry);
    }
    return entries;
}

void mark(Database &db, const QString &itemKey, const QDate &day, State state, const QDateTime &snoozedUntil)
{
    run(db,
        QStringLiteral("INSERT OR REPLACE INTO MvReminderNotices (ItemKey, Day, State, SnoozedUntil) "
                       "VALUES (?1, ?2, ?3, ?4)"),
        {itemKey, day.toString(Qt::ISODate), name(state),
         snoozedUntil.isValid() ? QVariant(snoozedUntil.toUTC().toString(Qt::ISODate)) : QVariant()});
}

void forgetBefore(Database &db, const QDate &day)
{
    run(db, QStringLiteral("DELETE FROM MvReminderNotices WHERE Day < ?1"), {day.toString(Qt::ISODate)});
}

} // namespace mv::ReminderNotices
