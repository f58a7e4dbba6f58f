/*
 * Records, per item key and day, what became of its notification in MvReminderNotices, as a state
 * name and an optional snooze end kept as UTC ISO text. read() gathers those rows into a hash
 * keyed by keyOf(), and mark() writes any number of them in one transaction. A row of its own,
 * under the key "looked", holds the moment of the last look in the snooze column; read() leaves it
 * out. forgetBefore() deletes by comparing ISO day text.
 */
#include "reminders/resident/ReminderNotices.h"

#include "core/engine/Database.h"
#include "core/engine/Sqlite.h"

namespace mv::ReminderNotices {

namespace {

// Maps each state to the name stored in the State column, used both ways by name() and
// stateNamed().
constexpr std::pair<State, const char *> kNames[] = {
    {State::None, "none"},       {State::Shown, "shown"}, {State::Missed, "missed"}, {State::Snoozed, "snoozed"},
    {State::Sending, "sending"}, {State::Done, "done"},   {State::Opened, "opened"}, {State::Closed, "closed"},
};

// An unknown name reads as Shown, which ReminderPlan counts as finished, so such an item is never
// notified again.
State stateNamed(const QString &text)
{
    for (const auto &[state, name] : kNames)
        if (text == QLatin1String(name))
            return state;
    return State::Shown; // a state written by a later build: notified, in some way
}

// Binds `values` to ?1, ?2 … in order and steps to the end, ignoring any rows.
void run(Database &db, const QString &text, const QVariantList &values)
{
    sql::Statement st(db.handle(), text);
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values.at(i));
    while (st.step()) {}
}

// The row of the last look, beside the items' rows and in a state of its own: its day is the
// look's, and the column a snooze's end is kept in holds the moment itself.
const QString kLookedKey = QStringLiteral("looked");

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
    // read() rebuilds the day from its stored ISO text, so the keys it makes match the keys
    // callers make here.
    return itemKey + QLatin1Char('|') + day.toString(Qt::ISODate);
}

QHash<QString, Entry> read(Database &db)
{
    QHash<QString, Entry> entries;
    sql::Statement st(
        db.handle(),
        QStringLiteral("SELECT ItemKey, Day, State, SnoozedUntil FROM MvReminderNotices WHERE ItemKey <> ?1"));
    // The "looked" row never becomes an entry.
    st.bind(1, kLookedKey);
    while (st.step()) {
        Entry entry;
        entry.state = stateNamed(st.column(2).toString());
        // An empty or null column gives an invalid QDateTime, meaning no snooze.
        entry.snoozedUntil = QDateTime::fromString(st.column(3).toString(), Qt::ISODate);
        entries.insert(keyOf(st.column(0).toString(), QDate::fromString(st.column(1).toString(), Qt::ISODate)), entry);
    }
    return entries;
}

void mark(Database &db, const QString &itemKey, const QDate &day, State state, const QDateTime &snoozedUntil)
{
    mark(db, QList<Mark> {{itemKey, day, state, snoozedUntil}});
}

void mark(Database &db, const QList<Mark> &marks)
{
    if (marks.isEmpty())
        return;
    // BEGIN IMMEDIATE takes the write lock before the first insert; any failure rolls back every
    // mark and rethrows.
    sql::exec(db.handle(), QStringLiteral("BEGIN IMMEDIATE"));
    try {
        sql::Statement st(db.handle(),
                          QStringLiteral("INSERT OR REPLACE INTO MvReminderNotices (ItemKey, Day, State, "
                                         "SnoozedUntil) VALUES (?1, ?2, ?3, ?4)"));
        for (const Mark &m : marks) {
            // The one prepared statement is reset and bound again for each mark.
            st.reset();
            st.bind(1, m.itemKey);
            st.bind(2, m.day.toString(Qt::ISODate));
            st.bind(3, name(m.state));
            // An invalid moment is stored as NULL; a valid one as UTC, so it reads back the same
            // in any zone.
            st.bind(4, m.snoozedUntil.isValid() ? QVariant(m.snoozedUntil.toUTC().toString(Qt::ISODate)) : QVariant());
            while (st.step()) {}
        }
        sql::exec(db.handle(), QStringLiteral("COMMIT"));
    } catch (...) {
        sql::exec(db.handle(), QStringLiteral("ROLLBACK"));
        throw;
    }
}

QDateTime lastLooked(Database &db)
{
    sql::Statement st(db.handle(), QStringLiteral("SELECT SnoozedUntil FROM MvReminderNotices WHERE ItemKey = ?1"));
    st.bind(1, kLookedKey);
    // No row yet gives an invalid moment.
    return st.step() ? QDateTime::fromString(st.column(0).toString(), Qt::ISODate) : QDateTime();
}

void setLastLooked(Database &db, const QDateTime &moment)
{
    // Delete, then insert: exactly one "looked" row remains. ?1 fills both ItemKey and State, and
    // its Day is rewritten at each look, so forgetBefore() keeps it.
    run(db, QStringLiteral("DELETE FROM MvReminderNotices WHERE ItemKey = ?1"), {kLookedKey});
    run(db, QStringLiteral("INSERT INTO MvReminderNotices (ItemKey, Day, State, SnoozedUntil) VALUES (?1, ?2, ?1, ?3)"),
        {kLookedKey, moment.toUTC().date().toString(Qt::ISODate), moment.toUTC().toString(Qt::ISODate)});
}

void forgetBefore(Database &db, const QDate &day)
{
    // ISO day text sorts as the days do, so a text comparison is a day comparison.
    run(db, QStringLiteral("DELETE FROM MvReminderNotices WHERE Day < ?1"), {day.toString(Qt::ISODate)});
}

} // namespace mv::ReminderNotices
