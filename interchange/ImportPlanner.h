#pragma once

#include "interchange/BookImport.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

struct sqlite3;

namespace mv {
class Database;
}

namespace mv::interchange {

// Whether the book keeps the UIDs of imported cards: a file an earlier build made, opened where
// it could not be brought up to date, has no place for them.
bool hasCardUids(sqlite3 *db);
// Whether a card's UID is kept with the person it became.
bool keepsUid(const ContactRecord &record);

// What one person of a file becomes, with what the writer needs beside what the window shows.
struct PlannedPerson {
    ImportEntry entry;
    QList<int> fieldIndexes; // AddToExisting: the fields to fill in, indexes of contactFields()
    QList<int> replacedIndexes; // AddToExisting: the fields given a new value, the old one kept in the notes
    QList<QDate> occasionDates; // the dates of entry.record.occasions as the book stores them
    qint64 target = 0; // AddToExisting and Skip: the person, in the book or earlier in the file
};

// Decides, person by person, what a file's people become in the book: new, or a duplicate of
// someone in the book or earlier in the file, who is given what they lack. Of the same name, a
// card is that person when every field it gives is empty in the book or the same (and no
// occasion falls on another day); else when it gives the same birthday, and then its new e-mail
// address or numbers replace the old ones, which are kept in the notes; else when it shares an
// e-mail address or a number. A namesake told apart by the details is added, and marked as a
// possible duplicate. A card whose UID an earlier import met is the person it became then,
// whatever the names say now. Of namesakes a card could each be, it is the one whose UID it carries
// when Memvora exported it; the UID alone decides nothing, since another book's export gives
// the same UIDs to its own people.
//
// Both passes of an import run the same planner, so the preview and the import decide alike.
// It reads the book and writes nothing; what it has decided is kept in memory as the file goes
// on, so that a person met twice in one file is found the second time although the preview
// wrote nothing.
class ImportPlanner {
public:
    // Reads the columns' sizes, the occasion kinds and the names of the people in the book.
    // Raises the engine's errors.
    explicit ImportPlanner(Database &db);
    ~ImportPlanner();

    // The person cut to the columns' sizes and matched against the book; nothing when the record
    // has no name at all, with the problem to report.
    bool plan(ContactRecord record, PlannedPerson &planned, ReadProblem &problem);
    // What was decided is now the person `nameId`: written in the book (the new row for Add), or
    // only remembered, as in the preview (where a person added has a number of its own).
    void settle(const PlannedPerson &planned, qint64 nameId, bool written);

private:
    struct Known;

    void giveFirstName(ContactRecord &record) const;
    void cutToSize(ContactRecord &record, QStringList &warnings) const;
    void prepareOccasions(ContactRecord &record, QList<QDate> &dates, QStringList &warnings) const;
    // How a card is found to be a person of its name, weakest first.
    enum class Match { None, Reached, SameBirthday, Fits, Uid };
    struct Found {
        qint64 target = 0; // the person in the book or earlier in the file that the card is, or 0
        Match match = Match::None;
        qint64 namesake = 0; // someone of the same name, when there is one
    };
    Found findDuplicate(const ContactRecord &record, quint64 key);
    // The person of the book whose UID a card exported by Memvora carries; 0 for none.
    qint64 personOfUid(const QString &uid);
    static bool fitsWith(const Known &known, const ContactRecord &record);
    static bool sameBirthday(const Known &known, const ContactRecord &record);
    Known &load(qint64 nameId);
    // The same kind (case ignored) on the same day of the year.
    static quint64 occasionKey(const QString &kind, int month, int day);
    static quint64 occasionKey(const ContactOccasion &occasion);

    QList<int> m_fieldSizes; // per contactFields(); 0 for no limit
    int m_occasionSize = 0;
    int m_occasionNotesSize = 0;
    QHash<QString, QString> m_occasionKinds; // case-folded description -> the book's spelling
    QMultiHash<quint64, qint64> m_byName; // the hash of nameKey -> people
    QHash<qint64, Known> m_known; // the people met, as far as matching needs
    qint64 m_lastInBook = 0; // the highest NameID before the file: the people after it came from the file
    QList<qint64> m_bookIds; // every person of the book, for their UIDs
    QHash<QString, qint64> m_byUid; // made when the first card with a UID is met
    QHash<QString, qint64> m_byCardUid; // the cards of earlier imports, by their UIDs (MvCardUids)
    struct Statements;
    std::unique_ptr<Statements> m_statements;
};

} // namespace mv::interchange
