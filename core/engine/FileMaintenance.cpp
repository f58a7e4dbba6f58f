#include "core/engine/FileMaintenance.h"

#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileCheck.h"
#include "core/engine/FileLock.h"
#include "core/engine/FileOps.h"
#include "core/engine/SchemaCheck.h"
#include "core/engine/Sqlite.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace mv::FileMaintenance {

namespace {

// An SQLite connection that closes itself.
class Handle {
public:
    Handle(const QString &path, int flags)
    {
        const int rc = sql::open(QFile::encodeName(path), flags, &m_db);
        if (rc != SQLITE_OK) {
            const EngineError error = sql::errorFrom(m_db, rc, path);
            sql::closeConnection(m_db);
            m_db = nullptr;
            throw error;
        }
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, 10000);
        engine::registerFunctions(m_db);
    }
    ~Handle() { sql::closeConnection(m_db); }
    sqlite3 *get() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

QString tempBeside(const QString &path, const QString &suffix) { return path + suffix; }

int fileVersion(sqlite3 *db)
{
    return std::max(sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), FileCheck::kFirstVersion);
}

QString notMemvoraSchema(const QString &path, const QStringList &differences)
{
    return QStringLiteral("'%1' is not a Memvora database: %2.").arg(path, differences.first());
}

void requireFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw EngineError::standard(Err::FileNotFound, path);
}

// A writer killed in the middle of a save leaves its journal behind. SQLite puts the file
// back as it was before that save when a connection that may write reads it; a read-only
// connection cannot, and could not read the file at all.
void rollBackLeftoverJournal(const QString &path)
{
    if (!QFileInfo::exists(path + QStringLiteral("-journal")))
        return;
    Handle db(path, SQLITE_OPEN_READWRITE);
    sql::scalar(db.get(), QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

void buildFresh(const QString &path, const SchemaScript &schema, bool withSeed)
{
    QFile::remove(path);
    Handle db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    makePrivate(path);
    sql::exec(db.get(), QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN;"));
    sql::exec(db.get(), schema.definitions);
    if (withSeed)
        sql::exec(db.get(), schema.seedRows);
    sql::exec(db.get(),
              FileCheck::markStatements(FileCheck::Kind::DataBase, schema.version) + QStringLiteral("COMMIT;"));
}

QStringList userTables(sqlite3 *db)
{
    QStringList tables;
    sql::Statement st(db,
                      QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                                     "AND name NOT IN ('MvSavedQueries', 'MvQueryParameters') ORDER BY rowid"));
    while (st.step())
        tables << st.column(0).toString();
    return tables;
}

QStringList columnsOf(sqlite3 *db, const QString &schemaName, const QString &table)
{
    QStringList columns;
    sql::Statement st(db, QStringLiteral("SELECT name FROM pragma_table_info(?1, ?2)"));
    st.bind(1, table);
    st.bind(2, schemaName);
    while (st.step())
        columns << st.column(0).toString();
    return columns;
}

struct CopyResult {
    int copied = 0;
    bool readAll = true;
    bool tableReadable = true;
};

// Copies every row of one table that can still be read from the damaged file. A damaged
// page ends a scan; the scan then starts again at the first row id past that page, found by
// widening the step until a start works and narrowing down to the first one that does, so
// no readable row beyond the page is passed over.
CopyResult salvageTable(sqlite3 *target, sqlite3 *damaged, const QString &table)
{
    CopyResult result;
    QStringList columns;
    try {
        const QStringList fresh = columnsOf(target, QStringLiteral("main"), table);
        const QStringList old = columnsOf(damaged, QStringLiteral("main"), table);
        for (const QString &c : fresh)
            if (old.contains(c, Qt::CaseInsensitive))
                columns << sql::quoteId(c);
    } catch (const EngineError &) {
        result.tableReadable = false;
        result.readAll = false;
        return result;
    }
    if (columns.isEmpty()) {
        result.tableReadable = false;
        result.readAll = false;
        return result;
    }
    const QString list = columns.join(QLatin1String(", "));
    sql::Statement insert(
        target,
        QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) VALUES (%3)")
            .arg(sql::quoteId(table), list, QStringLiteral("?,").repeated(columns.size()).chopped(1)));
    const QString read =
        QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ?1 ORDER BY rowid").arg(list, sql::quoteId(table));
    // A start works when the seek and the first row it reaches can be read.
    const auto canStartAt = [&](qint64 from) {
        try {
            sql::Statement probe(damaged, read + QStringLiteral(" LIMIT 1"));
            probe.bind(1, from);
            probe.step();
            return true;
        } catch (const EngineError &) {
            return false;
        }
    };
    constexpr qint64 last = std::numeric_limits<qint64>::max();
    qint64 next = std::numeric_limits<qint64>::min();
    bool readAny = false;
    for (;;) {
        bool writing = false;
        try {
            sql::Statement scan(damaged, read);
            scan.bind(1, next);
            bool more = true;
            while (more && scan.step()) {
                const qint64 rowid = sqlite3_column_int64(scan.handle(), 0);
                writing = true;
                for (int i = 0; i < columns.size(); ++i)
                    insert.bind(i + 1, scan.column(i + 1));
                insert.step();
                insert.reset();
                writing = false;
                ++result.copied;
                readAny = true;
                more = rowid < last;
                next = more ? rowid + 1 : last;
            }
            break;
        } catch (const EngineError &) {
            // Only the damaged file's pages are passed over; a full disk under the new file is not.
            if (writing)
                throw;
            result.readAll = false;
        }
        qint64 failing = next, working = 0;
        bool found = false;
        for (qint64 jump = 1;; jump = jump > last / 2 ? last : jump * 2) {
            const qint64 probe = failing > last - jump ? last : failing + jump;
            if (canStartAt(probe)) {
                working = probe;
                found = true;
                break;
            }
            failing = probe;
            if (probe == last)
                break;
        }
        if (!found)
            break;
        while (working - failing > 1) {
            const qint64 middle = failing + (working - failing) / 2;
            (canStartAt(middle) ? working : failing) = middle;
        }
        next = working;
    }
    result.tableReadable = result.readAll || readAny;
    return result;
}

QStringList integrityProblems(sqlite3 *db)
{
    QStringList problems;
    try {
        sql::Statement st(db, QStringLiteral("PRAGMA integrity_check(200)"));
        while (st.step()) {
            const QString line = st.column(0).toString();
            if (line != QLatin1String("ok"))
                problems << line;
        }
    } catch (const EngineError &error) {
        // Some damage stops the check itself; what it found so far, and that it stopped.
        problems << QStringLiteral("check stopped: ") + error.description();
    }
    return problems;
}

bool hasOrphans(sqlite3 *db)
{
    sql::Statement fk(db, QStringLiteral("PRAGMA foreign_key_check"));
    return fk.step();
}

// Reads every row of every table, each column of it. When that works, whatever the check
// found lies in the indexes, which can be made again from the rows.
bool everyRowReadable(sqlite3 *db)
{
    try {
        QStringList tables;
        {
            sql::Statement st(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND rootpage > 0"));
            while (st.step())
                tables << st.column(0).toString();
        }
        for (const QString &table : tables) {
            sql::Statement scan(db, QStringLiteral("SELECT * FROM %1 NOT INDEXED").arg(sql::quoteId(table)));
            while (scan.step()) {}
        }
        return true;
    } catch (const EngineError &) {
        return false;
    }
}

// The highest id each table has ever given, as far as the damaged file still tells it.
QList<std::pair<QString, qint64>> lastIdsGiven(sqlite3 *damaged)
{
    QList<std::pair<QString, qint64>> ids;
    try {
        sql::Statement st(damaged, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        while (st.step())
            ids.append({st.column(0).toString(), st.column(1).toLongLong()});
    } catch (const EngineError &) {}
    return ids;
}

void keepLastIdsGiven(sqlite3 *target, const QList<std::pair<QString, qint64>> &ids)
{
    for (const auto &[table, seq] : ids) {
        sql::Statement raise(target,
                             QStringLiteral("UPDATE main.sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"));
        raise.bind(1, table);
        raise.bind(2, seq);
        raise.step();
        if (sqlite3_changes(target) > 0)
            continue;
        sql::Statement add(target,
                           QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE "
                                          "EXISTS (SELECT 1 FROM main.sqlite_master WHERE type = 'table' "
                                          "AND name = ?1)"));
        add.bind(1, table);
        add.bind(2, seq);
        add.step();
    }
}

// How many rows a damaged file's table held, as far as that can be read: counted when the
// table can still be walked, else the cells of its leaf pages that can be reached; -1 when
// neither works.
int rowsHeld(sqlite3 *damaged, const QString &table)
{
    for (const QString &query :
         {QStringLiteral("SELECT count(*) FROM %1").arg(sql::quoteId(table)),
          QStringLiteral("SELECT coalesce(sum(ncell), 0) FROM dbstat WHERE name = ?1 AND pagetype = 'leaf'")}) {
        try {
            sql::Statement count(damaged, query);
            if (query.contains(QLatin1String("?1")))
                count.bind(1, table);
            if (count.step())
                return count.column(0).toInt();
        } catch (const EngineError &) {}
    }
    return -1;
}

// Makes the indexes of a file whose rows are sound again, in a copy that takes the file's
// name once it checks clean. REINDEX mends an index whose pages can still be walked; an index
// whose pages are beyond that is dropped from the schema without touching them, the file
// vacuumed (which leaves the unreferenced pages behind) and the index created anew. The
// statements that create them are Memvora's own (`schema`): the file only names its indexes,
// and a name Memvora does not know is not rebuilt (the rows then go to a fresh file).
bool rebuildIndexes(const QString &path, const SchemaScript &schema)
{
    const QString work = tempBeside(path, QStringLiteral(".reindexing"));
    QFile::remove(work);
    if (!QFile::copy(path, work))
        return false;
    makePrivate(work);
    bool sound = false;
    try {
        {
            Handle db(work, SQLITE_OPEN_READWRITE);
            sql::exec(db.get(), QStringLiteral("PRAGMA journal_mode=DELETE"));
            try {
                sql::exec(db.get(), QStringLiteral("REINDEX"));
                sound = integrityProblems(db.get()).isEmpty() && !hasOrphans(db.get());
            } catch (const EngineError &) {}
        }
        if (!sound) {
            const QHash<QString, QString> ours = SchemaCheck::indexDefinitions(schema);
            QStringList definitions;
            {
                Handle db(work, SQLITE_OPEN_READWRITE);
                sql::Statement st(
                    db.get(), QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"));
                while (st.step()) {
                    const QString name = st.column(0).toString().toLower();
                    if (!ours.contains(name))
                        throw EngineError::standard(Err::UnrecognizedFormat, path);
                    definitions << ours.value(name);
                }
                st = sql::Statement();
                // Removing a schema row is the one way to drop an index whose pages cannot be
                // walked: DROP INDEX would free them. Defensive mode forbids writing the schema
                // table, so it is lifted for this one statement, whose text is Memvora's own.
                sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
                sql::exec(db.get(),
                          QStringLiteral("PRAGMA writable_schema=ON; BEGIN; "
                                         "DELETE FROM sqlite_master WHERE type='index' AND sql IS NOT NULL; "
                                         "COMMIT; PRAGMA writable_schema=OFF;"));
                sql::guard(db.get());
            }
            Handle db(work, SQLITE_OPEN_READWRITE); // reads the schema without those indexes
            sql::exec(db.get(), QStringLiteral("VACUUM"));
            sql::exec(db.get(), QStringLiteral("BEGIN"));
            for (const QString &definition : definitions) {
                sql::Statement create(db.get(), definition);
                create.step();
            }
            sql::exec(db.get(), QStringLiteral("COMMIT"));
            sound = integrityProblems(db.get()).isEmpty() && !hasOrphans(db.get());
        }
    } catch (const EngineError &) {
        sound = false;
    }
    if (!sound) {
        QFile::remove(work);
        QFile::remove(work + QStringLiteral("-journal"));
        return false;
    }
    replaceFile(work, path);
    return true;
}

// The number of rows of every table, in the order of the schema.
QList<qint64> rowCounts(sqlite3 *db)
{
    QList<qint64> counts;
    QStringList tables;
    sql::Statement list(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    while (list.step())
        tables << list.column(0).toString();
    for (const QString &table : tables)
        counts << sql::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(sql::quoteId(table))).toLongLong();
    return counts;
}

} // namespace

void createDatabase(const QString &path, const SchemaScript &schema)
{
    if (QFileInfo::exists(path))
        throw EngineError(3204, QStringLiteral("Database '%1' already exists.").arg(path));
    const QString temp = tempBeside(path, QStringLiteral(".creating"));
    buildFresh(temp, schema, true);
    replaceFile(temp, path);
}

void compactDatabase(const QString &source, const QString &destination)
{
    requireFile(source);
    if (QFileInfo::exists(destination))
        throw EngineError(3204, QStringLiteral("Database '%1' already exists.").arg(destination));
    FileLock lock(source, FileLock::Mode::Exclusive);
    rollBackLeftoverJournal(source);
    Handle db(source, SQLITE_OPEN_READONLY);
    // The copy of everyone's addresses is the owner's alone from its first byte: SQLite would
    // create it readable by all and the permissions could only be narrowed afterwards.
    const int fd = ::open(QFile::encodeName(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw errno == EEXIST ? EngineError(3204, QStringLiteral("Database '%1' already exists.").arg(destination))
                              : EngineError::standard(Err::CannotOpenFile, destination);
    ::close(fd);
    try {
        const QList<qint64> before = rowCounts(db.get());
        sql::Statement vacuum(db.get(), QStringLiteral("VACUUM INTO ?1"));
        vacuum.bind(1, destination);
        vacuum.step();
        // The copy must hold every row before it may take the data base's place. Counting
        // reads each table's smallest index, a fraction of the file a full check would read.
        Handle check(destination, SQLITE_OPEN_READONLY);
        if (rowCounts(check.get()) != before)
            throw EngineError::standard(Err::DataBaseCorrupt, destination);
    } catch (const EngineError &error) {
        QFile::remove(destination);
        if (error.number() == Err::SyntaxError || error.number() == 3000)
            throw EngineError::standard(Err::DataBaseCorrupt, source);
        // The statement does not know which file it was writing: the message names it.
        if (error.number() == Err::DiskFull)
            throw EngineError::standard(Err::DiskFull, destination);
        throw;
    }
    syncFile(destination);
}

void backupDatabase(const QString &source, const QString &destination)
{
    requireFile(source);
    rollBackLeftoverJournal(source);
    Handle from(source, SQLITE_OPEN_READONLY);
    const QString temp = tempBeside(destination, QStringLiteral(".partial"));
    QFile::remove(temp);
    try {
        Handle to(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        makePrivate(temp);
        sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup)
            throw sql::errorFrom(to.get(), sqlite3_errcode(to.get()), destination);
        int rc;
        do {
            rc = sqlite3_backup_step(backup, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(50);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        // Writing fails at the copy; anything else is the data base that could not be read.
        const bool writing = (rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_IOERR;
        if (rc != SQLITE_DONE)
            throw sql::errorFrom(to.get(), rc, writing ? destination : source);
        sql::exec(to.get(), QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    replaceFile(temp, destination);
}

RepairReport repairDatabase(const QString &path, const SchemaScript &schema)
{
    requireFile(path);
    FileLock lock(path, FileLock::Mode::Exclusive);
    const WriterHold noOtherWriter(path);
    RepairReport report;

    // First the cheap cases: a sound file, or one whose only damage is in its indexes.
    bool indexesOnly = false;
    bool foreign = false;
    try {
        Handle db(path, SQLITE_OPEN_READWRITE);
        // Another program's file is not damaged, only not Memvora's: it is left exactly as it is.
        foreign = FileCheck::examine(db.get(), FileCheck::Kind::DataBase) == FileCheck::Verdict::Foreign;
        if (foreign)
            throw EngineError::standard(Err::UnrecognizedFormat, path);
        if (sql::scalar(db.get(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")).toInt() == 0)
            throw EngineError::standard(Err::UnrecognizedFormat, path);
        const QStringList problems = integrityProblems(db.get());
        QStringList differences;
        try {
            differences = SchemaCheck::differences(db.get(), schema, fileVersion(db.get()));
        } catch (const EngineError &) {
            differences << QStringLiteral("the schema cannot be read");
        }
        // A sound file whose tables are not Memvora's is somebody else's work, not damage: it is
        // left as it is. A damaged one is rebuilt from Memvora's own schema, never its own.
        if (problems.isEmpty() && !differences.isEmpty()) {
            foreign = true;
            qCWarning(sql::log()).noquote()
                << path << "is not repaired, its schema is not Memvora's:" << differences.join(QStringLiteral("; "));
            throw EngineError(Err::UnrecognizedFormat, notMemvoraSchema(path, differences));
        }
        if (problems.isEmpty() && !hasOrphans(db.get()))
            return report;
        // Occasions without their person go with the rebuild, which leaves them out.
        indexesOnly = !problems.isEmpty() && differences.isEmpty() && everyRowReadable(db.get());
    } catch (const EngineError &) {
        if (foreign)
            throw;
    }
    report.wasDamaged = true;
    if (indexesOnly && rebuildIndexes(path, schema))
        return report;
    report.rebuilt = true;

    // Otherwise: a fresh file with the delivered tables, and every row that can be read.
    const QString fresh = tempBeside(path, QStringLiteral(".repairing"));
    buildFresh(fresh, schema, false);
    try {
        Handle target(fresh, SQLITE_OPEN_READWRITE);
        sql::exec(target.get(), QStringLiteral("PRAGMA foreign_keys=OFF"));
        // A damaged file often fails the checks made while its schema is read; relaxed, the
        // tables it names can still be read row by row.
        std::unique_ptr<Handle> damaged;
        try {
            damaged = std::make_unique<Handle>(path, SQLITE_OPEN_READONLY);
            // Relaxed reading needs writable_schema, which defensive mode refuses. The connection
            // is read-only, its schema stays untrusted, and it runs only Memvora's own statements
            // on the tables of Memvora's schema, so it is lifted here alone.
            sqlite3_db_config(damaged->get(), SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
            sql::exec(damaged->get(), QStringLiteral("PRAGMA writable_schema=ON"));
            sql::scalar(damaged->get(), QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (const EngineError &) {
            damaged.reset();
        }
        sql::exec(target.get(), QStringLiteral("BEGIN"));
        for (const QString &table : userTables(target.get())) {
            CopyResult copied;
            if (damaged)
                copied = salvageTable(target.get(), damaged->get(), table);
            else
                copied.tableReadable = false;
            report.rowsRecovered += copied.copied;
            if (!copied.readAll)
                ++report.tablesWithLosses;
            // A pick list that could not be read at all gets the delivered rows back.
            if (!copied.tableReadable && schema.seedTables.contains(table, Qt::CaseInsensitive)) {
                const QString count = QStringLiteral("SELECT count(*) FROM main.%1").arg(sql::quoteId(table));
                if (sql::scalar(target.get(), count).toInt() == 0) {
                    for (const QString &statement : schema.seedRows.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                        if (statement.contains(QLatin1String("INTO ") + table + QLatin1Char(' ')))
                            sql::exec(target.get(), statement);
                }
            }
        }
        for (const char *table : {"TblNameAddress", "TblSpecOccDetails", "TblToDoList"})
            report.book << TableRecovery {QLatin1String(table), 0,
                                          damaged ? rowsHeld(damaged->get(), QLatin1String(table)) : -1};
        const QList<std::pair<QString, qint64>> nextIds =
            damaged ? lastIdsGiven(damaged->get()) : QList<std::pair<QString, qint64>>();
        damaged.reset();
        // Occasions whose person could not be read have nobody to belong to.
        sql::exec(target.get(),
                  QStringLiteral("DELETE FROM main.TblSpecOccDetails WHERE NameID NOT IN "
                                 "(SELECT NameID FROM main.TblNameAddress)"));
        for (TableRecovery &table : report.book) {
            table.recovered =
                sql::scalar(target.get(), QStringLiteral("SELECT count(*) FROM main.%1").arg(sql::quoteId(table.table)))
                    .toInt();
            if (table.held >= 0)
                table.held = std::max(table.held, table.recovered);
        }
        // An id the damaged file ever gave is not given again, though its row may be lost.
        keepLastIdsGiven(target.get(), nextIds);
        sql::exec(target.get(), QStringLiteral("COMMIT"));
        if (!integrityProblems(target.get()).isEmpty())
            throw EngineError::standard(Err::DataBaseCorrupt, path);
    } catch (...) {
        // The damaged file stays as it was, with nothing half-made beside it.
        QFile::remove(fresh);
        QFile::remove(fresh + QStringLiteral("-journal"));
        throw;
    }
    const QFileInfo info(path);
    report.keptOriginal = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
        + QStringLiteral(" (damaged %1).")
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")))
        + info.suffix();
    keepAside(path, report.keptOriginal);
    replaceFile(fresh, path);
    QFile::remove(path + QStringLiteral("-journal"));
    return report;
}

WriterHold::WriterHold(const QString &path)
{
    const int rc = sql::open(QFile::encodeName(path), SQLITE_OPEN_READWRITE, &m_db);
    if (rc != SQLITE_OK) {
        const EngineError error = sql::errorFrom(m_db, rc, path);
        sql::closeConnection(m_db);
        throw error;
    }
    sqlite3_busy_timeout(m_db, 5000);
    const int begun = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (begun == SQLITE_BUSY) {
        sql::closeConnection(m_db);
        m_db = nullptr;
        throw EngineError::standard(Err::ExclusiveUse, path);
    }
    // A file whose header cannot be read has no writer to keep out.
    if (begun != SQLITE_OK) {
        sql::closeConnection(m_db);
        m_db = nullptr;
    }
}

WriterHold::~WriterHold()
{
    if (m_db)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sql::closeConnection(m_db);
}

int schemaVersion(const QString &path)
{
    try {
        Handle db(path, SQLITE_OPEN_READONLY);
        return sql::scalar(db.get(), QStringLiteral("PRAGMA user_version")).toInt();
    } catch (const EngineError &) {
        return 0;
    }
}

} // namespace mv::FileMaintenance
