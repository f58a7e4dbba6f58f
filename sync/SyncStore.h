#pragma once

#include "interchange/formats/ContactRecord.h"
#include "interchange/formats/ICalendarWriter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct sqlite3;

namespace mv {
class Database;
}

namespace mv::sync {

// The sync's side of the data base: the people and to-dos it reads and writes, the change log
// the triggers fill, the last synced copy of each item, the account and the conflicts. One
// store looks after one kind of item ("person" or "todo"): its items, changes and conflicts.
// Every call raises the engine's errors.
class SyncStore {
public:
    explicit SyncStore(Database &db, const QString &kind = QStringLiteral("person"));

    QString setting(const QString &name) const;
    void setSetting(const QString &name, const QString &value);

    // People, with their occasions.
    bool readPerson(qint64 nameId, interchange::ContactRecord &record) const;
    qint64 addPerson(const interchange::ContactRecord &record);
    // Writes every field; occasions the record no longer has are deleted, new ones added, the
    // others keep their rows.
    void writePerson(qint64 nameId, const interchange::ContactRecord &record);
    void deletePerson(qint64 nameId);
    // Adds a line to the end of the person's notes.
    void appendNotesLine(qint64 nameId, const QString &line);

    // To-dos, by ToDoID. The entry date is the book's own and stays as it is; a to-do that
    // comes from the server is entered today.
    bool readToDo(qint64 toDoId, interchange::ToDoEntry &entry) const;
    qint64 addToDo(const interchange::ToDoEntry &entry);
    void writeToDo(qint64 toDoId, const interchange::ToDoEntry &entry);
    void deleteToDo(qint64 toDoId);
    void appendToDoNotesLine(qint64 toDoId, const QString &line);

    // The last synced copy of a card: where it lives on the server, its ETag, the server's text.
    struct Item {
        qint64 nameId = 0;
        QString href;
        QString etag;
        QByteArray body;
    };
    std::optional<Item> itemAt(const QString &href) const;
    std::optional<Item> itemOf(qint64 nameId) const;
    QHash<QString, QString> etagsByHref() const;
    void keepItem(const Item &item);
    void forgetItem(const QString &href);

    // A person changed since the last sync: Seq grows with each change.
    struct Change {
        qint64 seq = 0;
        qint64 nameId = 0;
        bool deleted = false;
    };
    QList<Change> changes() const; // of this store's kind
    QList<Change> personChanges() const { return changes(); }
    std::optional<Change> changeOf(qint64 nameId) const;
    // Clears the note of a change; with `seq`, only when nothing changed the person since.
    void clearChange(qint64 nameId, std::optional<qint64> seq = std::nullopt);

    // The items of this kind go to another collection: the copies of the old one are no base for
    // it (missing there, they would delete the items here), so every item is sent to it afresh.
    void startAfresh();

    void addConflict(qint64 nameId, const QString &personName, const QString &field, const QString &localValue,
                     const QString &serverValue);

    // One item applied with its sync state: all of it or nothing. Inside another transaction it
    // is part of that one (a batch of items written together, still each whole or not at all).
    class Transaction {
    public:
        explicit Transaction(SyncStore &store);
        ~Transaction();
        void commit();

    private:
        sqlite3 *m_db;
        bool m_owner;
        bool m_done = false;
    };

private:
    void writeOccasions(qint64 nameId, const QList<interchange::ContactOccasion> &occasions);
    void deleteRow(const QString &table, const QString &key, qint64 id);
    // Adds a line to the end of a row's notes column.
    void appendLine(const QString &table, const QString &column, const QString &key, qint64 id, const QString &line);

    sqlite3 *m_db;
    QString m_kind;
};

} // namespace mv::sync
