#pragma once

#include "interchange/formats/ContactRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace mv {
class Database;
}

namespace mv::interchange {

// Told how far a long run has come (bytes of the file); returns false to cancel it.
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;

// What the import does with one person of the file.
struct ImportEntry {
    enum class Action {
        Add, // a new person
        AddToExisting, // already in the book: the fields the book lacks and new occasions are added
        Skip, // already in the book with everything the file gives
    };
    // As it will be written: cut to the fields' sizes, the occasions' kinds spelt as the book spells
    // them, and only the occasions that will be written (for Skip none).
    ContactRecord record;
    Action action = Action::Add;
    qint64 existingNameId = 0; // AddToExisting and Skip: the person in the book
    bool duplicateInFile = false; // AddToExisting and Skip: the person came earlier in the same file
    QStringList fieldsAdded; // AddToExisting: the fields' names as the window shows them
    QStringList fieldsReplaced; // AddToExisting: the fields given a new value, the old one kept in the notes
    qint64 possibleDuplicateOf = 0; // Add: someone of the same name told apart by the details
    int occasionsAdded = 0; // the occasions written for this person
    QStringList warnings; // "first name cut to 35 characters", the reader's notices
};

// The result of a whole file, counted the same in the preview and after the import.
struct ImportSummary {
    // What the file is made of, for the lines that could not be read: vCard cards or CSV rows.
    enum class Items { Cards, Rows };
    Items items = Items::Cards;
    int added = 0;
    int addedTo = 0; // people already in the book who were given fields or occasions
    int skipped = 0; // people already in the book with nothing new
    int occasions = 0;
    QList<ReadProblem> problems; // cards or rows that could not be read
    QStringList warnings; // "line 12, Ann Smith: first name cut to 35 characters"

    // "12 people added, 3 already in the book skipped, 24 occasions added, 1 card could not be
    // read: line 240." Parts that count nothing are left out; "No people found in the file." when
    // the file held nobody.
    QString text() const;
};

// Brings the people of a file into the book. The first pass decides what each person becomes and
// writes nothing; the second writes them all in one transaction, or nothing at all.
class BookImport {
public:
    explicit BookImport(Database &db, ImportSummary::Items items = ImportSummary::Items::Cards);

    struct Preview {
        QList<ImportEntry> entries; // the first `keep` people of the file, for the window to show
        int total = 0; // the people in the whole file
        ImportSummary summary; // what the import will do
    };
    // Reads the whole file; false when cancelled. Raises the engine's errors when the book cannot
    // be read.
    bool preview(ContactReader &reader, int keep, Preview &result, const ImportProgress &progress = {});

    // Reads the file again and writes it in one transaction. Cancelled or failed (`error` set, the
    // engine's text), nothing is written and false is returned.
    bool apply(ContactReader &reader, ImportSummary &summary, QString &error, const ImportProgress &progress = {});

private:
    Database &m_db;
    ImportSummary::Items m_items;
};

} // namespace mv::interchange
