#include "core/engine/FileCheck.h"

#include "core/engine/EngineError.h"
#include "core/engine/SchemaCheck.h"
#include "core/engine/Sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <algorithm>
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
    const int rc = sql::open(QFile::encodeName(path), SQLITE_OPEN_READONLY, &db);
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

Examination examineFile(const QString &path, bool wholeFile, const SchemaScript &reference)
{
    Examination result;
    if (QFileInfo(path).isDir()) {
        result.suitability = Suitability::NotMemvora;
        return result;
    }
    {
        QFile probe(path);
        if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly))
            return result;
    }
    // The header alone tells a file of ours whose pages further on are damaged (a backup cut
    // short) from one that is not ours at all: SQLite reads its schema before any statement.
    bool headerSaysOurs = false;
    {
        QFile file(path);
        const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(100) : QByteArray();
        const auto bigEndian = [&header](int offset) {
            return std::int32_t(quint32(quint8(header[offset])) << 24 | quint32(quint8(header[offset + 1])) << 16
                                | quint32(quint8(header[offset + 2])) << 8 | quint32(quint8(header[offset + 3])));
        };
        result.contentSize = QFileInfo(path).size();
        if (header.size() == 100 && header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
            // The page count at 28 holds while the change counter at 24 equals the one at 92.
            const int storedPageSize = quint8(header[16]) << 8 | quint8(header[17]);
            const int pageSize = storedPageSize == 1 ? 65536 : storedPageSize; // 1 stands for 65536
            const qint64 pages = quint32(bigEndian(28));
            if (pages > 0 && bigEndian(24) == bigEndian(92))
                result.contentSize = std::min(result.contentSize, pages * pageSize);
            if (bigEndian(68) == kDataBaseMark) {
                headerSaysOurs = true;
                result.version = bigEndian(60);
            }
        }
    }
    sqlite3 *db = nullptr;
    // Read-only, and the file taken as it is: a journal lying beside a chosen file is not
    // played into it.
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?immutable=1";
    const int rc = sql::open(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &db);
    result.suitability = Suitability::NotMemvora;
    if (rc != SQLITE_OK && headerSaysOurs)
        result.suitability = Suitability::Damaged;
    if (rc == SQLITE_OK) {
        try {
            const Verdict verdict = examine(db, Kind::DataBase);
            if (verdict == Verdict::Marked || verdict == Verdict::EarlierBuild) {
                result.version = sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt();
                if (result.version > kDataBaseVersion) {
                    result.suitability = Suitability::NewerSchema;
                } else {
                    result.suitability = Suitability::Sound;
                    const QStringList differences =
                        SchemaCheck::differences(db, reference, std::max(result.version, kFirstVersion));
                    if (!differences.isEmpty()) {
                        result.suitability = Suitability::ForeignSchema;
                        result.difference = differences.first();
                        qCWarning(sql::log()).noquote() << path << "is not Memvora's:" << differences.join(u"; ");
                    } else if (wholeFile) {
                        // The check visits every page, most of them more than once: read through
                        // the mapped file and a cache that holds them, it takes some 40% less time.
                        sql::exec(db, QStringLiteral("PRAGMA mmap_size=268435456; PRAGMA cache_size=-131072;"));
                        sql::Statement check(db, QStringLiteral("PRAGMA integrity_check(1)"));
                        if (!check.step() || check.column(0).toString() != QLatin1String("ok"))
                            result.suitability = Suitability::Damaged;
                    }
                }
            }
        } catch (const EngineError &) {
            // A file that fails while its mark and tables are read is not a data base at all;
            // one that fails in the middle of the check is a damaged one.
            if (result.suitability == Suitability::Sound || headerSaysOurs)
                result.suitability =
                    result.version > kDataBaseVersion ? Suitability::NewerSchema : Suitability::Damaged;
        }
    }
    sqlite3_close_v2(db);
    return result;
}

} // namespace mv::FileCheck
