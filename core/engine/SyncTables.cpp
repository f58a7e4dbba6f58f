#include "core/engine/SyncTables.h"

#include "core/engine/Sqlite.h"

namespace mv::SyncTables {

namespace {

// IF NOT EXISTS: a file whose version mark was set back may have them already; the step then
// leaves them as they are.
// Replacing the item's row gives it the next Seq: AUTOINCREMENT never hands out one twice.
// An occasion notes its person only while the person is there: when the person is deleted,
// the cascade that deletes the occasions must not turn the person's tombstone back into a change.
const char *const kDefinitions = R"sql(CREATE TABLE IF NOT EXISTS MvSyncChanges (
    Seq     INTEGER PRIMARY KEY AUTOINCREMENT,
    Kind    TEXT NOT NULL,
    ItemID  INTEGER NOT NULL,
    Deleted BOOLEAN NOT NULL DEFAULT 0,
    UNIQUE (Kind, ItemID)
);
CREATE TABLE IF NOT EXISTS MvSyncItems (
    Kind   TEXT NOT NULL,
    ItemID INTEGER NOT NULL,
    Href   TEXT NOT NULL UNIQUE,
    ETag   TEXT,
    Body   TEXT NOT NULL,
    PRIMARY KEY (Kind, ItemID)
);
CREATE TABLE IF NOT EXISTS MvSyncSettings (
    Name  TEXT PRIMARY KEY,
    Value TEXT
);
CREATE TABLE IF NOT EXISTS MvSyncConflicts (
    ConflictID  INTEGER PRIMARY KEY AUTOINCREMENT,
    Kind        TEXT NOT NULL,
    ItemID      INTEGER NOT NULL,
    ItemName    TEXT,
    Field       TEXT NOT NULL,
    LocalValue  TEXT,
    ServerValue TEXT,
    NotedOn     DATE NOT NULL,
    Dismissed   BOOLEAN NOT NULL DEFAULT 0
);
CREATE TRIGGER IF NOT EXISTS MvSyncPersonAdded AFTER INSERT ON TblNameAddress BEGIN
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted) VALUES ('person', NEW.NameID, 0);
END;
CREATE TRIGGER IF NOT EXISTS MvSyncPersonChanged AFTER UPDATE ON TblNameAddress BEGIN
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted) VALUES ('person', OLD.NameID, 1);
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted) VALUES ('person', NEW.NameID, 0);
END;
CREATE TRIGGER IF NOT EXISTS MvSyncPersonDeleted AFTER DELETE ON TblNameAddress BEGIN
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted) VALUES ('person', OLD.NameID, 1);
END;
CREATE TRIGGER IF NOT EXISTS MvSyncOccasionAdded AFTER INSERT ON TblSpecOccDetails BEGIN
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted)
        SELECT 'person', NEW.NameID, 0 WHERE EXISTS (SELECT 1 FROM TblNameAddress WHERE NameID = NEW.NameID);
END;
CREATE TRIGGER IF NOT EXISTS MvSyncOccasionChanged AFTER UPDATE ON TblSpecOccDetails BEGIN
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted)
        SELECT 'person', OLD.NameID, 0 WHERE EXISTS (SELECT 1 FROM TblNameAddress WHERE NameID = OLD.NameID);
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted)
        SELECT 'person', NEW.NameID, 0 WHERE EXISTS (SELECT 1 FROM TblNameAddress WHERE NameID = NEW.NameID);
END;
CREATE TRIGGER IF NOT EXISTS MvSyncOccasionDeleted AFTER DELETE ON TblSpecOccDetails BEGIN
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted)
        SELECT 'person', OLD.NameID, 0 WHERE EXISTS (SELECT 1 FROM TblNameAddress WHERE NameID = OLD.NameID);
END;
CREATE TRIGGER IF NOT EXISTS MvSyncToDoAdded AFTER INSERT ON TblToDoList BEGIN
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted) VALUES ('todo', NEW.ToDoID, 0);
END;
CREATE TRIGGER IF NOT EXISTS MvSyncToDoChanged AFTER UPDATE ON TblToDoList BEGIN
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted) VALUES ('todo', OLD.ToDoID, 1);
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted) VALUES ('todo', NEW.ToDoID, 0);
END;
CREATE TRIGGER IF NOT EXISTS MvSyncToDoDeleted AFTER DELETE ON TblToDoList BEGIN
    INSERT OR REPLACE INTO MvSyncChanges (Kind, ItemID, Deleted) VALUES ('todo', OLD.ToDoID, 1);
END;
)sql";

} // namespace

QString deliveredDefinitions() { return QString::fromLatin1(kDefinitions); }

void upgrade(sqlite3 *db)
{
    sql::exec(db, deliveredDefinitions());
    // Only the rows not noted yet: an insert that is ignored would still use up a Seq.
    sql::exec(db,
              QStringLiteral("INSERT INTO MvSyncChanges (Kind, ItemID) SELECT 'person', NameID FROM TblNameAddress "
                             "WHERE NameID NOT IN (SELECT ItemID FROM MvSyncChanges WHERE Kind = 'person') "
                             "ORDER BY NameID"));
    sql::exec(db,
              QStringLiteral("INSERT INTO MvSyncChanges (Kind, ItemID) SELECT 'todo', ToDoID FROM TblToDoList "
                             "WHERE ToDoID NOT IN (SELECT ItemID FROM MvSyncChanges WHERE Kind = 'todo') "
                             "ORDER BY ToDoID"));
}

} // namespace mv::SyncTables
