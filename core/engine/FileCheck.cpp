#include "core/engine/FileCheck.h"

#include "core/engine/EngineError.h"
#include "core/engine/Sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace mv::FileCheck {

namespace {

// The tables every Memvora file has had since the first build; an unmarked file holding all
// of them was made by Memvora before the mark existed.
QStringList tablesOf(Kind kind)
{
    if (kind == Kind::Workgroup)
        return {QStringLiteral("MvAccounts")};
    return {QStringLiteral("TblNameAddress"),  QStringLiteral("TblSpecOccDetails"), QStringLiteral("TblToDoList"),
            QStringLiteral("TblLkpOccPreRel"), QStringLiteral("TblPersonalInfo"),   QStringLiteral("TblFormOptions"),
            QStringLiteral("TblSSgridOptions")};
}

std::int32_t markIn(sqlite3 *db)
{
    return std::int32_t(sql::scalar(db, QStringLiteral("PRAGMA application_id")).toLongLong());
}

} // namespace

QString markStatements(Kind kind, int version)
{
    return QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2;").arg(markOf(kind)).arg(version);
}

Verdict examine(sqlite3 *db, Kind kind)
{
    const std::int32_t mark = markIn(db);
    if (mark == markOf(kind))
        return Verdict::Marked;
    if (mark != 0)
        return Verdict::Foreign;
    QStringList present;
    sql::Statement st(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    while (st.step())
        present << st.column(0).toString();
    qsizetype ours = 0;
    for (const QString &table : tablesOf(kind))
        ours += present.contains(table, Qt::CaseInsensitive) ? 1 : 0;
    if (ours == tablesOf(kind).size())
        return Verdict::EarlierBuild;
    // Somebody else's tables only; a file with some of ours is ours, damaged, and may be repaired.
    if (ours == 0 && !present.isEmpty())
        return Verdict::Foreign;
    return Verdict::Unmarked;
}

void stamp(sqlite3 *db, Kind kind)
{
    sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if (markIn(db) == 0) {
            const int version = sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt();
            sql::exec(db, markStatements(kind, version > 0 ? version : kFirstVersion));
        }
        sql::exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

bool isMemvoraFile(const QString &path, Kind kind)
{
    if (!QFileInfo(path).isFile())
        return false;
    sqlite3 *db = nullptr;
    // Read-only and without a journal of its own: the check never changes the file.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool ours = false;
    if (rc == SQLITE_OK) {
        try {
            const Verdict verdict = examine(db, kind);
            ours = verdict == Verdict::Marked || verdict == Verdict::EarlierBuild;
        } catch (const EngineError &) {
            ours = false;
        }
    }
    sql::closeConnection(db);
    return ours;
}

} // namespace mv::FileCheck
