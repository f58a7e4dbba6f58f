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

const QString kPerson = QStringLiteral("person");

QVariant textOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

QVariant storedDate(const interchange::PartialDate &date)
{
    if (!date.isValid())
        return {};
    return date.hasYear() ? QDate(date.year, date.month, date.day) : YearlessDate::make(date.month, date.day);
}

bool sameOccasion(const ContactOccasion &a, const ContactOccasion &b)
{
    return a.date == b.date && a.kind == b.kind && a.notes == b.notes;
}

QString columnList()
{
    QStringList columns;
    for (const interchange::ContactField &field : interchange::contactFields())
        columns << QLatin1String(field.column);
    return columns.join(QStringLiteral(", "));
}

} // namespace

SyncStore::SyncStore(Database &db) : m_db(db.handle()) {}

QString SyncStore::setting(const QString &name) const
{
    return sql::scalar(m_db, QStringLiteral("SELECT Value FROM MvSyncSettings WHERE Name = ?1"), {name}).toString();
}

void SyncStore::setSetting(const QString &name, const QString &value)
{
    // A value written again unchanged touches no page, so a sync with nothing to do costs the
    // disk no journal and no flush for it.
    sql::Statement st(m_db, QStringLiteral("INSERT INTO MvSyncSettings (Name, Value) VALUES (?1, ?2) "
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
    if (!st.step())
        return false;
    record = ContactRecord();
    record.rowId = nameId;
    record.includeInLabelsReport = st.column(0).toInt() != 0;
    const QList<interchange::ContactField> &fields = interchange::contactFields();
    for (int i = 0; i < fields.size(); ++i)
        record.*fields[i].member = st.column(i + 1).toString();
    sql::Statement occasions(m_db,
                             QStringLiteral("SELECT SpecOccID, DateToRemember, Occasion, Notes FROM "
                                            "TblSpecOccDetails WHERE NameID = ?1 ORDER BY SpecOccID"));
    occasions.bind(1, nameId);
    while (occasions.step()) {
        ContactOccasion occasion;
        occasion.rowId = occasions.column(0).toLongLong();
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
    for (int i = 0; i <= fields.size(); ++i)
        places << QStringLiteral("?%1").arg(i + 1);
    sql::Statement st(m_db,
                      QStringLiteral("INSERT INTO TblNameAddress (IncludeInLabelsReport, %1) VALUES (%2)")
                          .arg(columnList(), places.join(QStringLiteral(", "))));
    st.bind(1, record.includeInLabelsReport ? 1 : 0);
    for (int i = 0; i < fields.size(); ++i)
        st.bind(i + 2, textOrNull(record.*fields[i].member));
    st.step();
    const qint64 nameId = sqlite3_last_insert_rowid(m_db);
    writeOccasions(nameId, record.occasions);
    return nameId;
}

void SyncStore::writePerson(qint64 nameId, const ContactRecord &record)
{
    const QList<interchange::ContactField> &fields = interchange::contactFields();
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
    sql::Statement st(m_db, QStringLiteral("DELETE FROM TblNameAddress WHERE NameID = ?1"));
    st.bind(1, nameId);
    st.step();
}

void SyncStore::appendNotesLine(qint64 nameId, const QString &line)
{
    sql::Statement st(m_db,
                      QStringLiteral("UPDATE TblNameAddress SET Notes = CASE WHEN trim(coalesce(Notes, '')) = '' "
                                     "THEN ?2 ELSE Notes || char(10) || ?2 END WHERE NameID = ?1"));
    st.bind(1, nameId);
    st.bind(2, line);
    st.step();
}

namespace {

std::optional<SyncStore::Item> itemFrom(sql::Statement &st)
{
    if (!st.step())
        return std::nullopt;
    SyncStore::Item item;
    item.nameId = st.column(0).toLongLong();
    item.href = st.column(1).toString();
    item.etag = st.column(2).toString();
    item.body = st.column(3).toString().toUtf8();
    return item;
}

} // namespace

std::optional<SyncStore::Item> SyncStore::itemAt(const QString &href) const
{
    sql::Statement st(m_db,
                      QStringLiteral("SELECT ItemID, Href, ETag, Body FROM MvSyncItems WHERE Kind = 'person' AND "
                                     "Href = ?1"));
    st.bind(1, href);
    return itemFrom(st);
}

std::optional<SyncStore::Item> SyncStore::itemOf(qint64 nameId) const
{
    sql::Statement st(m_db,
                      QStringLiteral("SELECT ItemID, Href, ETag, Body FROM MvSyncItems WHERE Kind = 'person' AND "
                                     "ItemID = ?1"));
    st.bind(1, nameId);
    return itemFrom(st);
}

QHash<QString, QString> SyncStore::etagsByHref() const
{
    QHash<QString, QString> etags;
    sql::Statement st(m_db, QStringLiteral("SELECT Href, ETag FROM MvSyncItems WHERE Kind = 'person'"));
    while (st.step())
        etags.insert(st.column(0).toString(), st.column(1).toString());
    return etags;
}

void SyncStore::keepItem(const Item &item)
{
    sql::Statement drop(m_db,
                        QStringLiteral("DELETE FROM MvSyncItems WHERE Href = ?1 OR (Kind = 'person' AND ItemID = ?2)"));
    drop.bind(1, item.href);
    drop.bind(2, item.nameId);
    drop.step();
    sql::Statement st(m_db,
                      QStringLiteral("INSERT INTO MvSyncItems (Kind, ItemID, Href, ETag, Body) VALUES ('person', ?1, "
                                     "?2, ?3, ?4)"));
    st.bind(1, item.nameId);
    st.bind(2, item.href);
    st.bind(3, textOrNull(item.etag));
    st.bind(4, QString::fromUtf8(item.body));
    st.step();
}

void SyncStore::forgetItem(const QString &href)
{
    sql::Statement st(m_db, QStringLiteral("DELETE FROM MvSyncItems WHERE Href = ?1"));
    st.bind(1, href);
    st.step();
}

QList<SyncStore::Change> SyncStore::personChanges() const
{
    QList<Change> changes;
    sql::Statement st(
        m_db, QStringLiteral("SELECT Seq, ItemID, Deleted FROM MvSyncChanges WHERE Kind = 'person' ORDER BY Seq"));
    while (st.step())
        changes.append({st.column(0).toLongLong(), st.column(1).toLongLong(), st.column(2).toInt() != 0});
    return changes;
}

std::optional<SyncStore::Change> SyncStore::changeOf(qint64 nameId) const
{
    sql::Statement st(m_db,
                      QStringLiteral("SELECT Seq, ItemID, Deleted FROM MvSyncChanges WHERE Kind = 'person' AND "
                                     "ItemID = ?1"));
    st.bind(1, nameId);
    if (!st.step())
        return std::nullopt;
    return Change {st.column(0).toLongLong(), st.column(1).toLongLong(), st.column(2).toInt() != 0};
}

void SyncStore::clearChange(qint64 nameId, std::optional<qint64> seq)
{
    sql::Statement st(m_db,
                      QStringLiteral("DELETE FROM MvSyncChanges WHERE Kind = 'person' AND ItemID = ?1 AND (?2 IS "
                                     "NULL OR Seq = ?2)"));
    st.bind(1, nameId);
    st.bind(2, seq ? QVariant(*seq) : QVariant());
    st.step();
}

void SyncStore::addConflict(qint64 nameId, const QString &personName, const QString &field, const QString &localValue,
                            const QString &serverValue)
{
    sql::Statement st(m_db,
                      QStringLiteral("INSERT INTO MvSyncConflicts (Kind, ItemID, ItemName, Field, LocalValue, "
                                     "ServerValue, NotedOn) VALUES ('person', ?1, ?2, ?3, ?4, ?5, ?6)"));
    st.bind(1, nameId);
    st.bind(2, personName);
    st.bind(3, field);
    st.bind(4, localValue);
    st.bind(5, serverValue);
    st.bind(6, Clock::today().toString(Qt::ISODate));
    st.step();
}

SyncStore::Transaction::Transaction(SyncStore &store) : m_db(store.m_db), m_owner(sqlite3_get_autocommit(m_db) != 0)
{
    if (m_owner)
        sql::exec(m_db, QStringLiteral("BEGIN IMMEDIATE"));
}

SyncStore::Transaction::~Transaction()
{
    if (m_owner && !m_done && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SyncStore::Transaction::commit()
{
    if (m_owner)
        sql::exec(m_db, QStringLiteral("COMMIT"));
    m_done = true;
}

} // namespace mv::sync
