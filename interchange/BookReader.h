#pragma once

#include "interchange/formats/ContactRecord.h"
#include "interchange/formats/ICalendarWriter.h"

#include <QDate>
#include <QString>

#include <memory>

namespace mv {
class Database;
}

namespace mv::interchange {

// Reads the people of the book one at a time, in the order of last and first name as a reader
// files them (case and accents ignored), each with their occasions: what an export writes,
// without holding the book in memory.
class BookReader {
public:
    // Raises the engine's errors.
    explicit BookReader(Database &db);
    ~BookReader();

    int count() const { return m_count; }
    // The next person with their occasions and row numbers; false after the last.
    bool next(ContactRecord &record);

    // An occasion's date as the files carry it: a date without a year has none.
    static PartialDate partialDate(const QDate &stored);

private:
    struct Statements;
    std::unique_ptr<Statements> m_statements;
    int m_count = 0;
};

// Reads the to-do list one entry at a time, in the order of follow-up dates.
class ToDoReader {
public:
    explicit ToDoReader(Database &db);
    ~ToDoReader();

    int count() const { return m_count; }
    bool next(ToDoEntry &entry);

private:
    struct Statements;
    std::unique_ptr<Statements> m_statements;
    int m_count = 0;
};

} // namespace mv::interchange
