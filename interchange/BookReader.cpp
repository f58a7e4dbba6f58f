#include "interchange/BookReader.h"

#include "core/engine/Database.h"
#include "core/engine/Sqlite.h"
#include "core/engine/YearlessDate.h"
#include "interchange/ContactFields.h"

namespace mv::interchange {

namespace {

// A column's text read straight from the statement: a book of many people reads millions of them.
QString text(const sql::Statement &statement, int column)
{
    // SQL NULL gives a null pointer here and so a null QString. The byte count is read after the
    // text call, so it is the length of the UTF-8 just produced and no terminator scan is needed.
    sqlite3_stmt *st = statement.handle();
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    return utf8 ? QString::fromUtf8(utf8, sqlite3_column_bytes(st, column)) : QString();
}

// "2019-03-14 00:00:00" is cut to "2019-03-14". NULL or unparsable text gives an invalid QDate.
QDate storedDate(const sql::Statement &statement, int column)
{
    // Dates are stored as ISO text; a time after the day is not the occasion's.
    return QDate::fromString(text(statement, column).left(10), Qt::ISODate);
}

} // namespace

struct BookReader::Statements {
    sql::Statement people;
    sql::Statement occasions;
};

BookReader::BookReader(Database &db) : m_statements(std::make_unique<Statements>())
{
    sqlite3 *handle = db.handle();
    // Read once: rows written while exporting don't change it.
    m_count = sql::scalar(handle, QStringLiteral("SELECT count(*) FROM TblNameAddress")).toInt();
    QStringList columns;
    // The column list follows contactFields() order, which next() relies on when it reads field i
    // from column i + 2.
    for (const ContactField &field : contactFields())
        columns << QLatin1String(field.column);
    // Ending with NameID keeps people of the same name in a fixed order between runs.
    m_statements->people = sql::Statement(handle,
                                          QStringLiteral("SELECT NameID, IncludeInLabelsReport, %1 FROM "
                                                         "TblNameAddress ORDER BY LastName COLLATE mv_fold, "
                                                         "FirstName COLLATE mv_fold, NameID")
                                              .arg(columns.join(QStringLiteral(", "))));
    // In the order they were entered, which an import into another book keeps.
    m_statements->occasions = sql::Statement(handle,
                                             QStringLiteral("SELECT SpecOccID, DateToRemember, Occasion, Notes "
                                                            "FROM TblSpecOccDetails WHERE NameID = ?1 "
                                                            "ORDER BY SpecOccID"));
}

BookReader::~BookReader() = default;

// Year 0 marks an occasion stored without a year. An invalid date gives an empty PartialDate.
PartialDate BookReader::partialDate(const QDate &stored)
{
    if (!stored.isValid())
        return {};
    return {YearlessDate::isYearless(stored) ? 0 : stored.year(), stored.month(), stored.day()};
}

bool BookReader::next(ContactRecord &record)
{
    sql::Statement &people = m_statements->people;
    if (!people.step())
        return false;
    // Cleared first so the previous person's occasions and values don't carry over.
    record = ContactRecord();
    record.rowId = sqlite3_column_int64(people.handle(), 0);
    record.includeInLabelsReport = sqlite3_column_int64(people.handle(), 1) != 0;
    const QList<ContactField> &fields = contactFields();
    for (int i = 0; i < fields.size(); ++i)
        record.*fields[i].member = text(people, i + 2);

    sql::Statement &occasions = m_statements->occasions;
    // Reset before binding so the statement can be run again for this person.
    occasions.reset();
    occasions.bind(1, record.rowId);
    while (occasions.step()) {
        ContactOccasion occasion;
        occasion.rowId = sqlite3_column_int64(occasions.handle(), 0);
        // An occasion whose date is missing or unreadable is still passed on, with an empty date.
        occasion.date = partialDate(storedDate(occasions, 1));
        occasion.kind = text(occasions, 2);
        occasion.notes = text(occasions, 3);
        record.occasions << occasion;
    }
    // Reset again so the statement isn't left midway until the next person.
    occasions.reset();
    return true;
}

struct ToDoReader::Statements {
    sql::Statement entries;
};

ToDoReader::ToDoReader(Database &db) : m_statements(std::make_unique<Statements>())
{
    sqlite3 *handle = db.handle();
    m_count = sql::scalar(handle, QStringLiteral("SELECT count(*) FROM TblToDoList")).toInt();
    m_statements->entries = sql::Statement(handle,
                                           QStringLiteral("SELECT ToDoID, Description, FollowUpDate, "
                                                          "AppointmentTime, ContactPerson, ContactPhoneNo, "
                                                          "AdditionalNotes, Completed FROM TblToDoList "
                                                          "ORDER BY FollowUpDate, ToDoID"));
}

ToDoReader::~ToDoReader() = default;

bool ToDoReader::next(ToDoEntry &entry)
{
    sql::Statement &entries = m_statements->entries;
    if (!entries.step())
        return false;
    // The entry isn't cleared, so every field is assigned on each call. A NULL follow-up date
    // comes out as an invalid QDate.
    entry.rowId = sqlite3_column_int64(entries.handle(), 0);
    entry.description = text(entries, 1);
    entry.followUpDate = storedDate(entries, 2);
    entry.appointmentTime = text(entries, 3);
    entry.contactPerson = text(entries, 4);
    entry.contactPhone = text(entries, 5);
    entry.notes = text(entries, 6);
    entry.completed = sqlite3_column_int64(entries.handle(), 7) != 0;
    return true;
}

} // namespace mv::interchange
