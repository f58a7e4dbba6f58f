#pragma once

#include "core/engine/CleanClose.h"
#include "core/engine/FieldType.h"
#include "core/engine/FileLock.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

struct sqlite3;

namespace mv {

class Recordset;
class QueryDef;

enum class RecordsetType { Dynaset = 2, Snapshot = 4 };

// Options of Database::execute.
constexpr int FailOnError = 128;

// An open data base file. Holds the shared lock on the file for as long as it is open.
class Database {
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    enum class Access { ReadWrite, ReadOnly };

    // Opens an existing file shared; raises the engine's errors for a missing, foreign or damaged
    // file. Used by Workspace and by the maintainers' tool. ReadOnly is for a look at the file:
    // it leaves the journal mode as it is and refuses every change, so no byte of the file changes
    // (but for the mark that a file of an earlier build is given on any open).
    static std::unique_ptr<Database> open(const QString &path, Access access = Access::ReadWrite);

    // `source` is a table name, a saved query name or an SQL statement.
    std::unique_ptr<Recordset> openRecordset(const QString &source, RecordsetType type = RecordsetType::Dynaset);
    QueryDef queryDef(const QString &name);
    // Runs an action statement. With FailOnError a failure leaves the data as it was.
    void execute(const QString &statement, int options = 0);
    int recordsAffected() const { return m_recordsAffected; }

    QStringList tableNames() const;
    QStringList queryDefNames() const;
    QList<FieldInfo> tableFields(const QString &table) const;
    bool hasTable(const QString &name) const;

    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString &path() const { return m_path; }
    // Reads the file's pages straight from the system's file cache instead of copying each one:
    // for a connection that reads many scattered rows once and ends, as a listing does.
    void readThroughMemoryMap();
    // Whether opening read every page of the file to check it (CleanClose says when).
    bool checkedWhole() const { return m_cleanness.checkWhole; }
    sqlite3 *handle() const;

private:
    Database(QString path, sqlite3 *db, FileLock lock);

    QString m_path;
    sqlite3 *m_db = nullptr;
    FileLock m_lock;
    CleanClose::Verdict m_cleanness; // how the file was found when it was opened
    int m_recordsAffected = 0;
};

// A saved query of the data base, with its named parameters.
class QueryDef {
public:
    QueryDef(Database *db, QString name, QString sql);

    const QString &name() const { return m_name; }
    const QString &sql() const { return m_sql; }
    QStringList parameterNames() const;
    void setParameter(const QString &name, const QVariant &value);
    QVariant parameter(const QString &name) const;
    std::unique_ptr<Recordset> openRecordset(RecordsetType type = RecordsetType::Dynaset);

private:
    Database *m_db;
    QString m_name;
    QString m_sql;
    QVariantMap m_parameters;
};

namespace engine {
// Work that the data file's own statements need from the running program.
void registerFunctions(sqlite3 *db);
void configure(sqlite3 *db);
// Rewrites the few idioms of the statements Memvora has always used ("DELETE * FROM",
// double-quoted texts, #dates#) into SQLite's dialect.
QString translateStatement(const QString &statement);
} // namespace engine

} // namespace mv
