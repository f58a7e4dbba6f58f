#include "interchange/BookReader.h"

#include "core/engine/Database.h"
#include "core/engine/Sqlite.h"
#include "core/engine/YearlessDate.h"
#include "interchange/ContactFields.h"

namespace mv::interchange {

namespace {

QDate storedDate(const QVariant &value)
{
    // Dates are stored as ISO text; a time after the day is not the occasion's.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace

struct BookReader::Statements {
    sql::Statement people;
    sql::Statement occasions;
};

BookReader::BookReader(Database &db) : m_statements(std::make_unique<Statements>())
{
    sqlite3 *handle = db.handle();
    m_count = sql::scalar(handle, QStringLiteral("SELECT count(*) FROM TblNameAddress")).toInt();
    QStringList columns;
    for (const ContactField &field : contactFields())
        columns << QLatin1String(field.column);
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
    record = ContactRecord();
    record.rowId = people.column(0).toLongLong();
    record.includeInLabelsReport = people.column(1).toLongLong() != 0;
    const QList<ContactField> &fields = contactFields();
    for (int i = 0; i < fields.size(); ++i)
        record.*fields[i].member = people.column(i + 2).toString();

    sql::Statement &occasions = m_statements->occasions;
    occasions.reset();
    occasions.bind(1, record.rowId);
    while (occasions.step()) {
        ContactOccasion occasion;
        occasion.rowId = occasions.column(0).toLongLong();
        occasion.date = partialDate(storedDate(occasions.column(1)));
        occasion.kind = occasions.column(2).toString();
        occasion.notes = occasions.column(3).toString();
        record.occasions << occasion;
    }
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

bool ToDoReader::next(Entry &entry)
{
    sql::Statement &entries = m_statements->entries;
    if (!entries.step())
        return false;
    entry.rowId = entries.column(0).toLongLong();
    entry.description = entries.column(1).toString();
    entry.followUpDate = storedDate(entries.column(2));
    entry.appointmentTime = entries.column(3).toString();
    entry.contactPerson = entries.column(4).toString();
    entry.contactPhone = entries.column(5).toString();
    entry.notes = entries.column(6).toString();
    entry.completed = entries.column(7).toLongLong() != 0;
    return true;
}

} // namespace mv::interchange
