/*
 * Reads and writes the book's people, their occasions and to-dos, and the sync bookkeeping, with
 * direct SQL on the database handle. A store is tied to one kind, and the kind selects its rows in
 * MvSyncItems (the last server copy of each item), MvSyncChanges (local changes waiting, by Seq)
 * and MvSyncConflicts. Settings are shared by every kind. People's fields follow contactFields,
 * and occasions are matched so unchanged rows keep their ids. Transaction begins only when no
 * transaction is open, so nested uses join the outer one.
 */
#include "sync/SyncStore.h"

#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/Sqlite.h"
#include "core/engine/YearlessDate.h"
#include "interchange/BookReader.h"
#include "interchange/ContactFields.h"

#include <algorithm>
#include <sqlite3.h>

namespace mv::sync {

using interchange::ContactOccasion;
using interchange::ContactRecord;

namespace {

// Empty text is stored as NULL, so an empty field and a missing one read back alike.
QVariant textOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// An invalid date is stored as NULL; one without a year goes through YearlessDate.
QVariant storedDate(const interchange::PartialDate &date)
{
    if (!date.isValid())
        return {};
    return date.hasYear() ? QDate(date.year, date.month, date.day) : YearlessDate::make(date.month, date.day);
}

// Row ids are not compared, so a stored occasion and an incoming one can match.
bool sameOccasion(const ContactOccasion &a, const ContactOccasion &b)
{
    return a.date == b.date && a.kind == b.kind && a.notes == b.notes;
}

// Kept in contactFields order, which the column and bind numbers in readPerson, addPerson and
// writePerson rely on.
QString columnList()
{
    QStringList columns;
    for (const interchange::ContactField &field : interchange::contactFields())
        columns << QLatin1String(field.column);
    return columns.join(QStringLiteral(", "));
}

} // namespace

SyncStore::SyncStore(Database &db, const QString &kind) : m_db(db.handle()), m_kind(kind) {}

QString SyncStore::setting(const QString &name) const
{
    return sql::scalar(m_db, QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = ?1"), {name}).toString();
}

void SyncStore::setSetting(const QString &name, const QString &value)
{
    // A value written again unchanged touches no page, so a sync with nothing to do costs the
    // disk no journal and no flush for it.
    sql::Statement st(m_db,
                      QStringLiteral("INSERT INTO MvSyncSettings (Name, Value) VALUES (?1, ?2) "
                                     "ON CONFLICT (Name) DO UPDATE SET Value = excluded.Value "
                                     "WHERE Value IS NOT excluded.Value"));
    st.bind(1, name);
    st.bind(2, textOrNull(value));
    st.step();
}

bool SyncStore::readPerson(qint64 nameId, ContactRecord &record) const
{
    sql::Statement st(
        m_db,
        QStringLiteral("SELECT IncludeInLabelsReport, %1 FROM TblNameAddress WHERE NameID = ?1").arg(columnList()));
    st.bind(1, nameId);
    // No row: false, and `record` is left as it was.
    if (!st.step())
        return false;
    record = ContactRecord();
    record.rowId = nameId;
    record.includeInLabelsReport = st.column(0).toInt() != 0;
    const QList<interchange::ContactField> &fields = interchange::contactFields();
    // Column 0 is the labels flag, so field i comes from column i + 1 through its member pointer.
    for (int i = 0; i < fields.size(); ++i)
        record.*fields[i].member = st.column(i + 1).toString();
    sql::Statement occasions(m_db,
                             QStringLiteral("SELECT SpecOccID, DateToRemember, Occasion, Notes FROM "
                                            "TblSpecOccDetails WHERE NameID = ?1 ORDER BY SpecOccID"));
    occasions.bind(1, nameId);
    while (occasions.step()) {
        ContactOccasion occasion;
        occasion.rowId = occasions.column(0).toLongLong();
        // Only the first 10 characters, the yyyy-MM-dd part, are parsed, so anything stored after
        // the date is ignored.
        occasion.date = interchange::BookReader::partialDate(
            QDate::fromString(occasions.column(1).toString().left(10), Qt::ISODate));
        occasion.kind = occasions.column(2).toString();
        occasion.notes = occasions.column(3).toString();
        record.occasions << occasion;
    }
    return true;
}

qint64 SyncStore::addPerson(const ContactRecord &record)
{
    const QList<interchange::ContactField> &fields = interchange::contactFields();
    QStringList places;
    // One place more than there are fields: ?1 is the labels flag and field i binds to ?(i+2);
    // with 20 fields this gives ?1 to ?21.
    for (int i = 0; i <= fields.size(); ++i)
        places << QStringLiteral("?%1").arg(i + 1);
    sql::Statement st(m_db,
                      QStringLiteral("INSERT INTO TblNameAddress (IncludeInLabelsReport, %1) VALUES (%2)")
                          .arg(columnList(), places.join(QStringLiteral(", "))));
    st.bind(1, record.includeInLabelsReport ? 1 : 0);
    for (int i = 0; i < fields.size(); ++i)
        st.bind(i + 2, textOrNull(record.*fields[i].member));
    st.step();
    // The new row's id is the person's NameID.
    const qint64 nameId = sqlite3_last_insert_rowid(m_db);
    // A new person has no stored occasions, so every given occasion is inserted.
    writeOccasions(nameId, record.occasions);
    return nameId;
}

void SyncStore::writePerson(qint64 nameId, const ContactRecord &record)
{
    const QList<interchange::ContactField> &fields = interchange::contactFields();
    // ?1 is the NameID in the WHERE and ?2 the labels flag, so field i takes ?(i+3).
    QStringList sets {QStringLiteral("IncludeInLabelsReport = ?2")};
    for (int i = 0; i < fields.size(); ++i)
        sets << QStringLiteral("%1 = ?%2").arg(QLatin1String(fields[i].column)).arg(i + 3);
    sql::Statement st(
        m_db, QStringLiteral("UPDATE TblNameAddress SET %1 WHERE NameID = ?1").arg(sets.join(QStringLiteral(", "))));
    st.bind(1, nameId);
    st.bind(2, record.includeInLabelsReport ? 1 : 0);
    for (int i = 0; i < fields.size(); ++i)
        st.bind(i + 3, textOrNull(record.*fields[i].member));
    st.step();
    writeOccasions(nameId, record.occasions);
}

// Makes the stored occasions equal to `occasions` while keeping the rows that match. A stored row
// with equal date, kind and notes stays, the others are deleted, and given occasions left without
// a stored row are inserted. Stored A and B with given B and C delete A, keep B and insert C.
void SyncStore::writeOccasions(qint64 nameId, const QList<ContactOccasion> &occasions)
{
    ContactRecord stored;
    QList<ContactOccasion> have;
    if (readPerson(nameId, stored))
        have = stored.occasions;
    QList<ContactOccasion> kept;
    for (const ContactOccasion &old : have) {
        const bool stays = std::any_of(occasions.begin(), occasions.end(),
                                       [&](const ContactOccasion &o) { return sameOccasion(o, old); });
        if (stays) {
            kept << old;
            continue;
        }
        sql::Statement drop(m_db, QStringLiteral("DELETE FROM TblSpecOccDetails WHERE SpecOccID = ?1"));
        drop.bind(1, old.rowId);
        drop.step();
    }
    // For an unknown nameId, readPerson found nothing, so every occasion is inserted under that
    // id.
    for (const ContactOccasion &occasion : occasions) {
        const auto at =
            std::find_if(kept.begin(), kept.end(), [&](const ContactOccasion &o) { return sameOccasion(o, occasion); });
        if (at != kept.end()) {
            kept.erase(at); // one stored row answers one occasion
            continue;
        }
        sql::Statement add(m_db,
                           QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion, Notes) "
                                          "VALUES (?1, ?2, ?3, ?4)"));
        add.bind(1, nameId);
        add.bind(2, storedDate(occasion.date));
        add.bind(3, textOrNull(occasion.kind));
        add.bind(4, textOrNull(occasion.notes));
        add.step();
    }
}

void SyncStore::deletePerson(qint64 nameId)
{
    deleteRow(QStringLiteral("TblNameAddress"), QStringLiteral("NameID"), nameId);
}

// Forgets every server copy of this kind and queues every local item of the kind as a change, so
// the next sync sends all of them as new. INSERT OR REPLACE replaces a row that conflicts instead
// of failing.
void SyncStore::startAfresh()
{
    // Any kind other than "person" is taken as to-dos.
    const bool people = m_kind == QLatin1String("person");
    sql::Statement forget(m_db, QStringLiteral("DELETE FROM MvSyncItems WHERE Kind = ?1"));
    forget.bind(1, m_kind);
    forget.step();
    sql::Statement send(m_db,
                        QStringLiteral("INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID) SELECT ?1, %1 FROM %2")
                            .arg(people ? QStringLiteral("NameID") : QStringLiteral("ToDoID"),
                                 people ? QStringLiteral("TblNameAddress") : QStringLiteral("TblToDoList")));
    send.bind(1, m_kind);
    send.step();
}

void SyncStore::deleteRow(const QString &table, const QString &key, qint64 id)
{
    // Table and key are put into the text and only the id is bound; the callers here pass fixed
    // names.
    sql::Statement st(m_db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(table, key));
    st.bind(1, id);
    st.step();
}

void SyncStore::appendNotesLine(qint64 nameId, const QString &line)
{
    appendLine(QStringLiteral("TblNameAddress"), QStringLiteral("Notes"), QStringLiteral("NameID"), nameId, line);
}

void SyncStore::appendLine(const QString &table, const QString &column, const QString &key, qint64 id,
                           const QString &line)
{
    // A blank or NULL column gets the line alone; otherwise a newline and the line are added, so
    // notes "a" with line "b" become "a", newline, "b".
    sql::Statement st(m_db,
                      QStringLiteral("UPDATE %1 SET %2 = CASE WHEN trim(coalesce(%2, '')) = '' THEN ?2 ELSE %2 || "
                                     "char(10) || ?2 END WHERE %3 = ?1")
                          .arg(table, column, key));
    st.bind(1, id);
    st.bind(2, line);
    st.step();
}

bool SyncStore::readToDo(qint64 toDoId, interchange::ToDoEntry &entry) const
{
    sql::Statement st(
        m_db,
        QStringLiteral("SELECT Description, FollowUpDate, AppointmentTime, ContactPerson, ContactPhoneNo, "
                       "AdditionalNotes, Completed FROM TblToDoList WHERE ToDoID = ?1"));
    st.bind(1, toDoId);
    if (!st.step())
        return false;
    entry = interchange::ToDoEntry();
    entry.rowId = toDoId;
    entry.description = st.column(0).toString();
    entry.followUpDate = QDate::fromString(st.column(1).toString().left(10), Qt::ISODate);
    entry.appointmentTime = st.column(2).toString();
    entry.contactPerson = st.column(3).toString();
    entry.contactPhone = st.column(4).toString();
    entry.notes = st.column(5).toString();
    entry.completed = st.column(6).toInt() != 0;
    return true;
}

namespace {

void bindToDo(sql::Statement &st, const interchange::ToDoEntry &entry)
{
    st.bind(2, textOrNull(entry.description));
    st.bind(3, entry.followUpDate.isValid() ? QVariant(entry.followUpDate) : QVariant());
    st.bind(4, textOrNull(entry.appointmentTime));
    st.bind(5, textOrNull(entry.contactPerson));
    st.bind(6, textOrNull(entry.contactPhone));
    st.bind(7, textOrNull(entry.notes));
    st.bind(8, entry.completed ? 1 : 0);
}

} // namespace

qint64 SyncStore::addToDo(const interchange::ToDoEntry &entry)
{
    sql::Statement st(m_db,
                      QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, AppointmentTime, "
                                     "ContactPerson, ContactPhoneNo, AdditionalNotes, Completed) VALUES (?1, ?2, ?3, "
                                     "?4, ?5, ?6, ?7, ?8)"));
    // A new to-do gets today as its entry date; writeToDo leaves it unchanged.
    st.bind(1, Clock::today());
    bindToDo(st, entry);
    st.step();
    return sqlite3_last_insert_rowid(m_db);
}

void SyncStore::writeToDo(qint64 toDoId, const interchange::ToDoEntry &entry)
{
    sql::Statement st(
        m_db,
        QStringLiteral("UPDATE TblToDoList SET Description = ?2, FollowUpDate = ?3, AppointmentTime = ?4, "
                       "ContactPerson = ?5, ContactPhoneNo = ?6, AdditionalNotes = ?7, Completed = ?8 "
                       "WHERE ToDoID = ?1"));
    st.bind(1, toDoId);
    bindToDo(st, entry);
    st.step();
}

void SyncStore::deleteToDo(qint64 toDoId)
{
    deleteRow(QStringLiteral("TblToDoList"), QStringLiteral("ToDoID"), toDoId);
}

void SyncStore::appendToDoNotesLine(qint64 toDoId, const QString &line)
{
    appendLine(QStringLiteral("TblToDoList"), QStringLiteral("AdditionalNotes"), QStringLiteral("ToDoID"), toDoId,
               line);
}

namespace {

// Steps once; no row gives nullopt. ItemID is read into nameId for every kind, to-dos included.
std::optional<SyncStore::Item> itemFrom(sql::Statement &st)
{
    if (!st.step())
        return std::nullopt;
    SyncStore::Item item;
    item.nameId = st.column(0).toLongLong();
    item.href = st.column(1).toString();
    item.etag = st.column(2).toString();
    // Text, or the server's very bytes where they are no UTF-8 (kept as a blob).
    item.body = st.column(3).toByteArray();
    return item;
}

} // namespace

std::optional<SyncStore::Item> SyncStore::itemAt(const QString &href) const
{
    sql::Statement st(m_db,
                      QStringLiteral("SELECT ItemID, Href, ETag, Body FROM MvSyncItems WHERE Kind = ?2 AND Href = ?1"));
    st.bind(1, href);
    st.bind(2, m_kind);
    return itemFrom(st);
}

std::optional<SyncStore::Item> SyncStore::itemOf(qint64 nameId) const
{
    sql::Statement st(
        m_db, QStringLiteral("SELECT ItemID, Href, ETag, Body FROM MvSyncItems WHERE Kind = ?2 AND ItemID = ?1"));
    st.bind(1, nameId);
    st.bind(2, m_kind);
    return itemFrom(st);
}

QHash<QString, QString> SyncStore::etagsByHref() const
{
    QHash<QString, QString> etags;
    sql::Statement st(m_db, QStringLiteral("SELECT Href, ETag FROM MvSyncItems WHERE Kind = ?1"));
    st.bind(1, m_kind);
    while (st.step())
        etags.insert(st.column(0).toString(), st.column(1).toString());
    return etags;
}

void SyncStore::keepItem(const Item &item)
{
    // Removes any row with this href, of any kind, and this kind's row for the same item. After
    // the call each holds one server copy at most.
    sql::Statement drop(m_db, QStringLiteral("DELETE FROM MvSyncItems WHERE Href = ?1 OR (Kind = ?3 AND ItemID = ?2)"));
    drop.bind(1, item.href);
    drop.bind(2, item.nameId);
    drop.bind(3, m_kind);
    drop.step();
    sql::Statement st(m_db,
                      QStringLiteral("INSERT INTO MvSyncItems (Kind, ItemID, Href, ETag, Body) VALUES (?5, ?1, ?2, ?3, "
                                     "?4)"));
    st.bind(5, m_kind);
    st.bind(1, item.nameId);
    st.bind(2, item.href);
    st.bind(3, textOrNull(item.etag));
    // Valid UTF-8 is stored as text and other bytes as a blob; itemFrom reads either back as the
    // same bytes.
    st.bind(4, item.body.isValidUtf8() ? QVariant(QString::fromUtf8(item.body)) : QVariant(item.body));
    st.step();
}

void SyncStore::forgetItem(const QString &href)
{
    // Forgets by href alone, across every kind.
    sql::Statement st(m_db, QStringLiteral("DELETE FROM MvSyncItems WHERE Href = ?1"));
    st.bind(1, href);
    st.step();
}

QList<SyncStore::Change> SyncStore::changes() const
{
    QList<Change> changes;
    sql::Statement st(m_db,
                      QStringLiteral("SELECT Seq, ItemID, Deleted FROM MvSyncChanges WHERE Kind = ?1 ORDER BY Seq"));
    st.bind(1, m_kind);
    while (st.step())
        changes.append({st.column(0).toLongLong(), st.column(1).toLongLong(), st.column(2).toInt() != 0});
    return changes;
}

std::optional<SyncStore::Change> SyncStore::changeOf(qint64 nameId) const
{
    sql::Statement st(m_db,
                      QStringLiteral("SELECT Seq, ItemID, Deleted FROM MvSyncChanges WHERE Kind = ?2 AND ItemID = ?1"));
    st.bind(1, nameId);
    st.bind(2, m_kind);
    if (!st.step())
        return std::nullopt;
    return Change {st.column(0).toLongLong(), st.column(1).toLongLong(), st.column(2).toInt() != 0};
}

// With no seq, every change of the item goes. With one, only that row goes, so a change noted
// later under another Seq stays queued.
void SyncStore::clearChange(qint64 nameId, std::optional<qint64> seq)
{
    sql::Statement st(m_db,
                      QStringLiteral("DELETE FROM MvSyncChanges WHERE Kind = ?3 AND ItemID = ?1 AND (?2 IS "
                                     "NULL OR Seq = ?2)"));
    st.bind(1, nameId);
    st.bind(3, m_kind);
    st.bind(2, seq ? QVariant(*seq) : QVariant());
    st.step();
}

void SyncStore::addConflict(qint64 nameId, const QString &personName, const QString &field, const QString &localValue,
                            const QString &serverValue)
{
    sql::Statement st(m_db,
                      QStringLiteral("INSERT INTO MvSyncConflicts (Kind, ItemID, ItemName, Field, LocalValue, "
                                     "ServerValue, NotedOn) VALUES (?7, ?1, ?2, ?3, ?4, ?5, ?6)"));
    st.bind(1, nameId);
    st.bind(7, m_kind);
    st.bind(2, personName);
    st.bind(3, field);
    st.bind(4, localValue);
    st.bind(5, serverValue);
    // Stored as ISO date text.
    st.bind(6, Clock::today().toString(Qt::ISODate));
    st.step();
}

// Owns the transaction only when none is open. BEGIN IMMEDIATE takes the write lock at once, so no
// other connection writes in between. Inside an outer transaction it neither begins, commits nor
// rolls back.
SyncStore::Transaction::Transaction(SyncStore &store) : m_db(store.m_db), m_owner(sqlite3_get_autocommit(m_db) != 0)
{
    if (m_owner)
        sql::exec(m_db, QStringLiteral("BEGIN IMMEDIATE"));
}

SyncStore::Transaction::~Transaction()
{
    // Rolls back only a transaction it began and did not commit, and only if SQLite has not
    // already ended it after an error.
    if (m_owner && !m_done && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SyncStore::Transaction::commit()
{
    if (m_owner)
        sql::exec(m_db, QStringLiteral("COMMIT"));
    // Set also for a non-owner, whose destructor does nothing either way.
    m_done = true;
}

} // namespace mv::sync
