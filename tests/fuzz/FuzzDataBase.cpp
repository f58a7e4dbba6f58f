#include "tests/fuzz/FuzzDataBase.h"

#include "core/engine/EngineError.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace fuzz {

namespace {

// About a million virtual machine steps per input: far more than any statement of
// Memvora's needs over the fuzz data base, and still well inside libFuzzer's -timeout.
constexpr int stepsPerTick = 1000;
constexpr int ticksPerInput = 1000;
int g_ticksLeft = ticksPerInput;

int progress(void *) { return --g_ticksLeft < 0 ? 1 : 0; }

// Pragmas that take an argument only to say what to report; the engine itself reads
// pragma_table_info(?1) when it opens a record set.
bool reportsOnly(const char *pragma)
{
    static const QByteArrayList reports {"table_info",        "table_xinfo",     "index_list",
                                         "index_info",        "index_xinfo",     "foreign_key_list",
                                         "foreign_key_check", "integrity_check", "quick_check"};
    return reports.contains(QByteArray(pragma).toLower());
}

int authorize(void *, int action, const char *name, const char *value, const char *, const char *)
{
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH: return SQLITE_DENY;
    // Reading a setting is harmless; changing one (journal mode, writable schema, ...) would
    // change how every later input runs, and the file on disk beyond its rows.
    case SQLITE_PRAGMA: return !value || reportsOnly(name) ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_OK;
    }
}

void fence(sqlite3 *db)
{
    sqlite3_set_authorizer(db, authorize, nullptr);
    // VACUUM INTO attaches its target internally, past the authorizer: no attached file at all.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_progress_handler(db, stepsPerTick, progress, nullptr);
}

[[noreturn]] void giveUp(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz data base: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

FuzzDataBase::FuzzDataBase(const QStringList &seed)
{
    try {
        auto db = mv::Database::open(m_dir.dataBase());
        for (const QString &statement : seed)
            db->execute(statement, mv::FailOnError);
        db->close();
    } catch (const mv::EngineError &error) {
        giveUp("cannot seed the data base:", error.description());
    }
    QFile file(m_dir.dataBase());
    if (!file.open(QIODevice::ReadOnly))
        giveUp("cannot read", m_dir.dataBase());
    m_pristine = file.readAll();
    open();
}

void FuzzDataBase::open()
{
    try {
        m_db = mv::Database::open(m_dir.dataBase());
    } catch (const mv::EngineError &error) {
        giveUp("cannot open the data base:", error.description());
    }
    fence(m_db->handle());
    m_counterAtOpen = fileChangeCounter();
    m_changesAtOpen = sqlite3_total_changes64(m_db->handle());
}

void FuzzDataBase::startInput() { g_ticksLeft = ticksPerInput; }

quint32 FuzzDataBase::fileChangeCounter() const
{
    // Bytes 24 to 27 of the header: SQLite counts every committed write of a file whose
    // journal is a separate file there, as Memvora's data base always is.
    QFile file(m_dir.dataBase());
    if (!file.open(QIODevice::ReadOnly))
        giveUp("cannot read", m_dir.dataBase());
    const QByteArray header = file.read(28);
    if (header.size() < 28)
        return 0;
    const auto *b = reinterpret_cast<const unsigned char *>(header.constData()) + 24;
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

bool FuzzDataBase::changed() const
{
    sqlite3 *db = m_db->handle();
    return !sqlite3_get_autocommit(db) || sqlite3_total_changes64(db) != m_changesAtOpen
        || fileChangeCounter() != m_counterAtOpen || hasTemporaryObjects();
}

bool FuzzDataBase::hasTemporaryObjects() const
{
    // A temporary table, view or trigger lives in the connection, not the file, and would
    // change how later inputs run.
    sqlite3_stmt *st = nullptr;
    bool any = true;
    if (sqlite3_prepare_v2(m_db->handle(), "SELECT 1 FROM sqlite_temp_schema LIMIT 1", -1, &st, nullptr) == SQLITE_OK)
        any = sqlite3_step(st) != SQLITE_DONE;
    sqlite3_finalize(st);
    return any;
}

void FuzzDataBase::restore()
{
    m_db.reset();
    QFile::remove(m_dir.dataBase() + QStringLiteral("-journal"));
    QFile file(m_dir.dataBase());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_pristine) != m_pristine.size())
        giveUp("cannot restore", m_dir.dataBase());
    file.close();
    open();
}

QString textOf(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace fuzz
