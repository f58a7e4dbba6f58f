/*
 * Runs an import in two passes over a ContactReader. preview() reads every record, lets
 * ImportPlanner decide what each person becomes, and settles added people with made-up negative
 * ids, only counting. apply() reads the file again inside one BEGIN IMMEDIATE transaction and
 * settles each person with the NameID that BookWriter wrote. Both loops count through count(), put
 * unreadable or unplannable records among the problems, and report progress in bytes through
 * ProgressSteps. A cancel or an error in apply() rolls everything back and empties the summary,
 * keeping only its items.
 */
#include "interchange/BookImport.h"

#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/Sqlite.h"
#include "interchange/ContactFields.h"
#include "interchange/ImportPlanner.h"

#include <QVarLengthArray>

#include <exception>

namespace mv::interchange {

namespace {

// Tells the caller how far the file has been read, about every hundredth of it.
class ProgressSteps {
public:
    ProgressSteps(const ImportProgress &progress, const ContactReader &reader) : m_progress(progress), m_reader(reader)
    {
        // Tells about once per hundredth of the file: a 50,000-byte file gives a step of 500
        // bytes, and a file under 100 bytes gives a step of 1.
        m_step = std::max<qint64>(1, reader.size() / 100);
    }
    // False when the caller cancels.
    bool tell(bool atEnd = false)
    {
        if (!m_progress)
            return true;
        const qint64 done = m_reader.position();
        // Reports only once the reader has moved a whole step since the last report. atEnd forces
        // a report, so the caller always hears the final position.
        if (!atEnd && done - m_told < m_step)
            return true;
        m_told = done;
        return m_progress(done, m_reader.size());
    }

private:
    const ImportProgress &m_progress;
    const ContactReader &m_reader;
    qint64 m_step = 1;
    qint64 m_told = 0;
};

QString located(const ContactRecord &record, const QString &warning)
{
    const QString who = displayName(record);
    const QString where = record.sourceLine > 0 ? QStringLiteral("line %1").arg(record.sourceLine) : QString();
    const QString place = where.isEmpty() ? who : who.isEmpty() ? where : where + QStringLiteral(", ") + who;
    return place.isEmpty() ? warning : place + QStringLiteral(": ") + warning;
}

void count(ImportSummary &summary, const ImportEntry &entry)
{
    // Each entry is counted once under its action, while its occasions are added whatever the
    // action is.
    switch (entry.action) {
    case ImportEntry::Action::Add: ++summary.added; break;
    case ImportEntry::Action::AddToExisting: ++summary.addedTo; break;
    case ImportEntry::Action::Skip: ++summary.skipped; break;
    }
    summary.occasions += entry.occasionsAdded;
    for (const QString &warning : entry.warnings)
        summary.warnings << located(entry.record, warning);
}

// Writes the people an import decided on, through statements prepared once for the whole file.
class BookWriter {
public:
    explicit BookWriter(sqlite3 *db) : m_db(db)
    {
        // The columns follow contactFields() in order, with IncludeInLabelsReport last. With N
        // fields, that flag is parameter N + 1, and insertPerson binds in the same order.
        QStringList columns;
        QStringList places;
        for (const ContactField &field : contactFields()) {
            columns << QLatin1String(field.column);
            places << QStringLiteral("?");
        }
        columns << QStringLiteral("IncludeInLabelsReport");
        places << QStringLiteral("?");
        m_insertPerson =
            sql::Statement(db,
                           QStringLiteral("INSERT INTO TblNameAddress (%1) VALUES (%2)")
                               .arg(columns.join(QStringLiteral(", ")), places.join(QStringLiteral(", "))));
        m_insertOccasion = sql::Statement(db,
                                          QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, "
                                                         "Occasion, Notes) VALUES (?1, ?2, ?3, ?4)"));
        // One update per field, indexed like contactFields(). Each is prepared in fillIn the first
        // time its field is needed.
        m_updateField.resize(contactFields().size());
        // Prepared only when hasCardUids reports the table. Otherwise it stays invalid, and
        // write() skips keeping the UID.
        if (hasCardUids(db))
            m_keepUid =
                sql::Statement(db, QStringLiteral("INSERT OR REPLACE INTO MvCardUids (Uid, NameID) VALUES (?1, ?2)"));
    }

    // The person's row; returns its NameID.
    qint64 write(const PlannedPerson &planned)
    {
        const ImportEntry &entry = planned.entry;
        // For AddToExisting and Skip this is the person in the book; Add replaces it with the new
        // row's id.
        qint64 nameId = planned.target;
        switch (entry.action) {
        case ImportEntry::Action::Skip: break; // its card's UID is kept all the same
        case ImportEntry::Action::Add: nameId = insertPerson(entry.record); break;
        case ImportEntry::Action::AddToExisting:
            for (int field : planned.fieldIndexes)
                fillIn(nameId, field, entry.record);
            for (int field : planned.replacedIndexes)
                replace(nameId, field, entry.record);
            break;
        }
        // INSERT OR REPLACE points a UID that is already known at this person instead of failing
        // on it.
        if (m_keepUid.isValid() && keepsUid(entry.record)) {
            m_keepUid.reset();
            m_keepUid.bind(1, entry.record.uid);
            m_keepUid.bind(2, nameId);
            m_keepUid.step();
        }
        // The entry's record holds only the occasions to be written. Their dates come from
        // planned.occasionDates by the same index, so that list must be at least as long.
        for (int i = 0; i < entry.record.occasions.size(); ++i) {
            const ContactOccasion &occasion = entry.record.occasions[i];
            m_insertOccasion.reset();
            m_insertOccasion.bind(1, nameId);
            m_insertOccasion.bind(2, planned.occasionDates[i]);
            m_insertOccasion.bind(3, textOrNull(occasion.kind));
            m_insertOccasion.bind(4, textOrNull(occasion.notes));
            m_insertOccasion.step();
        }
        return nameId;
    }

private:
    // Empty texts are stored as NULL.
    static QVariant textOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

    qint64 insertPerson(const ContactRecord &record)
    {
        const QList<ContactField> &fields = contactFields();
        m_insertPerson.reset();
        for (int i = 0; i < fields.size(); ++i)
            m_insertPerson.bind(i + 1, textOrNull(record.*fields[i].member));
        m_insertPerson.bind(int(fields.size()) + 1, record.includeInLabelsReport);
        m_insertPerson.step();
        // The rowid of the insert just stepped on this connection, which is the new person's
        // NameID.
        return sqlite3_last_insert_rowid(m_db);
    }

    // Fills in a field the person lacks; a value that is there is never written over.
    void fillIn(qint64 nameId, int field, const ContactRecord &record)
    {
        const ContactField &f = contactFields()[field];
        sql::Statement &update = m_updateField[field];
        // The trim(coalesce) condition treats NULL and blank values alike as missing and leaves a
        // value that is already there untouched.
        if (!update.isValid())
            update = sql::Statement(m_db,
                                    QStringLiteral("UPDATE TblNameAddress SET %1 = ?1 WHERE NameID = ?2 AND "
                                                   "trim(coalesce(%1, '')) = ''")
                                        .arg(QLatin1String(f.column)));
        update.reset();
        update.bind(1, record.*f.member);
        update.bind(2, nameId);
        update.step();
    }

    // Gives the person a new value; the old one goes to the end of the notes under the field's
    // name ("E-mail address: ann@old.example").
    void replace(qint64 nameId, int field, const ContactRecord &record)
    {
        const ContactField &f = contactFields()[field];
        QString label = QLatin1String(f.caption) + QStringLiteral(": ");
        // A caption such as "e-mail address" becomes the label "E-mail address: ".
        label[0] = label[0].toUpper();
        // In an SQLite UPDATE, every right-hand side reads the row's old values, so ?3 || %1 takes
        // the old value before %1 = ?1 replaces it. Blank notes get just the label and the old
        // value; otherwise a newline goes before them. This statement is prepared anew on each
        // call.
        sql::Statement update(m_db,
                              QStringLiteral("UPDATE TblNameAddress SET Notes = CASE WHEN trim(coalesce(Notes, "
                                             "'')) = '' THEN ?3 || %1 ELSE Notes || char(10) || ?3 || %1 END, "
                                             "%1 = ?1 WHERE NameID = ?2")
                                  .arg(QLatin1String(f.column)));
        update.bind(1, record.*f.member);
        update.bind(2, nameId);
        update.bind(3, label);
        update.step();
    }

    sqlite3 *m_db;
    sql::Statement m_insertPerson;
    sql::Statement m_insertOccasion;
    sql::Statement m_keepUid; // invalid in a file without MvCardUids
    std::vector<sql::Statement> m_updateField;
};

} // namespace

BookImport::BookImport(Database &db, ImportSummary::Items items) : m_db(db), m_items(items) {}

bool BookImport::preview(ContactReader &reader, int keep, Preview &result, const ImportProgress &progress)
{
    // Resets the result, so stale entries from an earlier call never mix in.
    result = Preview();
    result.summary.items = m_items;
    ImportPlanner planner(m_db);
    ProgressSteps steps(progress, reader);
    ContactRecord record;
    ReadProblem problem;
    PlannedPerson planned;
    // Each added person takes the next number down (-1, -2 and so on), so they stay apart from one
    // another and from the ids of people already in the book.
    qint64 provisionalId = 0; // nothing is written: the people added have numbers of their own
    for (;;) {
        const ContactReader::Result read = reader.next(record, problem);
        if (read == ContactReader::Result::End)
            break;
        // Both a read problem and a failed plan put into the problems the ReadProblem the failing
        // call filled in. Such a record does not count toward total.
        if (read == ContactReader::Result::Problem || !planner.plan(std::move(record), planned, problem)) {
            result.summary.problems << problem;
        } else {
            planner.settle(planned, planned.entry.action == ImportEntry::Action::Add ? --provisionalId : planned.target,
                           false);
            count(result.summary, planned.entry);
            ++result.total;
            // Only the first keep entries are kept for the table, while total and the summary
            // count every person.
            if (result.entries.size() < keep)
                result.entries << planned.entry;
        }
        // record was moved into the planner, so it is reset before the next read.
        record = ContactRecord();
        if (!steps.tell())
            return false;
    }
    // The final report runs even if the last read stayed under a step, and a cancel at that point
    // still returns false.
    return steps.tell(true);
}

bool BookImport::apply(ContactReader &reader, ImportSummary &summary, QString &error, const ImportProgress &progress)
{
    summary = ImportSummary();
    summary.items = m_items;
    error.clear();
    sqlite3 *db = m_db.handle();
    // Tells the catch path whether there is a transaction to roll back; a failure before BEGIN
    // leaves nothing to undo.
    bool begun = false;
    try {
        ImportPlanner planner(m_db);
        // IMMEDIATE takes SQLite's write lock at once, before the first person is written.
        sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        begun = true;
        // Created after BEGIN, so every statement it prepares runs inside the transaction.
        BookWriter writer(db);
        ProgressSteps steps(progress, reader);
        ContactRecord record;
        ReadProblem problem;
        PlannedPerson planned;
        bool cancelled = false;
        for (;;) {
            const ContactReader::Result read = reader.next(record, problem);
            if (read == ContactReader::Result::End)
                break;
            if (read == ContactReader::Result::Problem || !planner.plan(std::move(record), planned, problem)) {
                summary.problems << problem;
            } else {
                // The person is written first, and the NameID that write() returns is what the
                // planner settles them with.
                planner.settle(planned, writer.write(planned), true);
                count(summary, planned.entry);
            }
            record = ContactRecord();
            if (!steps.tell()) {
                cancelled = true;
                break;
            }
        }
        // A cancel rolls back everything written so far and returns false with error left empty.
        if (cancelled || !steps.tell(true)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            summary = ImportSummary();
            summary.items = m_items;
            return false;
        }
        sql::exec(db, QStringLiteral("COMMIT"));
        return true;
    } catch (const EngineError &failure) {
        error = failure.description();
    } catch (const std::exception &failure) {
        error = QString::fromUtf8(failure.what());
    }
    // Only reached after a caught error; the summary is emptied so that no counts describe writes
    // that were undone.
    if (begun)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    summary = ImportSummary();
    summary.items = m_items;
    return false;
}

namespace {

QString counted(int n, const char *one, const char *many)
{
    // Unlike the window's texts, numbers here go through plain QString::arg, without locale
    // grouping.
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// "line 240", "lines 12 and 40", "lines 12, 40, 77, 90, 91 and 7 more"
QString lineList(const QList<ReadProblem> &problems)
{
    constexpr int shown = 5;
    QStringList lines;
    for (int i = 0; i < problems.size() && i < shown; ++i)
        lines << QString::number(problems[i].line);
    if (problems.size() == 1)
        return QStringLiteral("line ") + lines.first();
    const qsizetype more = problems.size() - lines.size();
    const QString last = more > 0 ? QStringLiteral("%1 more").arg(more) : lines.takeLast();
    return QStringLiteral("lines ") + lines.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

QString ImportSummary::text() const
{
    // Every person read is in exactly one of the three action counts. Nobody and no problems gives
    // the short sentence. When problems exist but nobody was read, "No people added" is added
    // before the problem part.
    const int people = added + addedTo + skipped;
    if (people == 0 && problems.isEmpty())
        return QStringLiteral("No people found in the file.");
    QStringList parts;
    if (added > 0)
        parts << counted(added, "person added", "people added");
    if (addedTo > 0)
        parts << QStringLiteral("%1 already in the book given new details").arg(addedTo);
    if (skipped > 0)
        parts << QStringLiteral("%1 already in the book skipped").arg(skipped);
    if (people == 0)
        parts << QStringLiteral("No people added");
    if (occasions > 0)
        parts << counted(occasions, "occasion added", "occasions added");
    if (!warnings.isEmpty())
        parts << counted(int(warnings.size()), "warning", "warnings");
    if (!problems.isEmpty()) {
        const bool rows = items == Items::Rows;
        parts << counted(int(problems.size()), rows ? "row" : "card", rows ? "rows" : "cards")
                + QStringLiteral(" could not be read: ") + lineList(problems);
    }
    // The parts are joined with commas and end with a full stop, as in "12 people added, 24
    // occasions added."
    return parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace mv::interchange
