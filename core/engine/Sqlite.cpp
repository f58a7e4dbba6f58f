/*
 * Wraps the SQLite C API for the engine. open applies guard to each new connection, and errorFrom
 * turns SQLite result codes into engine errors. errorFrom also marks a connection that met a
 * corrupt or non-database file in a set shared across threads under a mutex; takeDamageSeen reads
 * and clears that mark, and closeConnection clears it before closing. Statement owns one prepared
 * statement, is move-only and finalizes it on destruction; it binds QVariants, steps and reads
 * columns back as QVariants. exec and scalar are one-shot helpers built on these.
 */
#include "core/engine/Sqlite.h"

#include <QMutex>
#include <QSet>

namespace mv::sql {

namespace {

// The connections that met a damaged page. Connections are used from one thread at a time,
// but the engine may run in several threads (tests, the maintainers' tool).
QMutex &damageMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<sqlite3 *> &damageSeen()
{
    static QSet<sqlite3 *> connections;
    return connections;
}

} // namespace

bool takeDamageSeen(sqlite3 *db)
{
    const QMutexLocker locker(&damageMutex());
    // remove returns whether the connection was in the set, so the mark is reported once; later
    // calls return false until damage is seen again.
    return damageSeen().remove(db);
}

void guard(sqlite3 *db)
{
    // Defensive mode turns off the features that let statements corrupt the file directly, trusted
    // schema off keeps views and triggers from calling functions not marked innocuous, and
    // extension loading is turned off.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
}

int open(const QByteArray &name, int flags, sqlite3 **db)
{
    *db = nullptr;
    // sqlite3_open_v2 may hand back a connection even when it fails, so the caller still closes
    // *db on failure.
    const int rc = sqlite3_open_v2(name.constData(), db, flags, nullptr);
    if (rc == SQLITE_OK)
        guard(*db);
    return rc;
}

void closeConnection(sqlite3 *db)
{
    if (!db)
        return;
    // The next connection may be given the same address: it must not inherit this one's damage.
    takeDamageSeen(db);
    sqlite3_close_v2(db);
}

EngineError errorFrom(sqlite3 *db, int rc, const QString &given)
{
    // The low byte of an extended code is its primary code; for example SQLITE_IOERR_WRITE masks
    // to SQLITE_IOERR.
    const int primary = rc & 0xff;
    // A failure met by a statement names the connection's own file, never an empty name.
    QString subject = given;
    if (subject.isEmpty() && db)
        if (const char *file = sqlite3_db_filename(db, "main"); file && *file)
            subject = QString::fromUtf8(file);
    if (db && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)) {
        const QMutexLocker locker(&damageMutex());
        damageSeen().insert(db);
    }
    // With a connection this is its last error message; without one, the generic text for the
    // code.
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    switch (primary) {
    case SQLITE_NOTADB: return EngineError::standard(Err::UnrecognizedFormat, subject);
    case SQLITE_CORRUPT: return EngineError::standard(Err::DataBaseCorrupt, subject);
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM: return EngineError::standard(Err::CannotOpenFile, subject);
    case SQLITE_FULL: return EngineError::standard(Err::DiskFull, subject);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return EngineError::standard(Err::RecordLocked);
    case SQLITE_NOMEM: return EngineError::standard(Err::OutOfMemory);
    case SQLITE_CONSTRAINT:
        // These cases match only extended codes; a bare SQLITE_CONSTRAINT falls to the default and
        // is reported as a syntax error with SQLite's message.
        switch (rc) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY: return EngineError::standard(Err::DuplicateValue);
        case SQLITE_CONSTRAINT_NOTNULL: return EngineError(Err::RequiredField, detail);
        case SQLITE_CONSTRAINT_FOREIGNKEY: return EngineError::standard(Err::RelatedRecordRequired);
        default: return EngineError(Err::SyntaxError, detail);
        }
    case SQLITE_IOERR:
        // A write refused by the system (a full disk, a quota, a file size limit) is told as such,
        // not as a file that could not be opened.
        if (rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_FSYNC || rc == SQLITE_IOERR_TRUNCATE)
            return EngineError::standard(Err::DiskFull, subject);
        return EngineError(Err::CannotOpenFile, EngineError::standardText(Err::CannotOpenFile, subject));
    // Any code not mapped above becomes error 3000, carrying SQLite's message or, when that is
    // empty, "Reserved error.".
    default: return EngineError(3000, detail.isEmpty() ? QStringLiteral("Reserved error.") : detail);
    }
}

Statement::Statement(sqlite3 *db, const QString &text) : m_db(db)
{
    const QByteArray utf8 = text.toUtf8();
    const char *tail = nullptr;
    // Only the first statement in the text is compiled; tail points just past it.
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        // A plain SQLITE_ERROR from preparing, such as bad syntax or an unknown table, carries
        // SQLite's own message; other codes go through errorFrom.
        if ((rc & 0xff) == SQLITE_ERROR)
            throw EngineError(Err::SyntaxError, QString::fromUtf8(sqlite3_errmsg(db)));
        throw errorFrom(db, rc);
    }
    // Blanks or a comment alone prepare to nothing; stepping that would report "not an error".
    if (!m_stmt)
        throw EngineError::standard(Err::InvalidStatement);
    // One statement at a time: a second one after the first would otherwise be dropped
    // without a word, and the caller would believe it had run.
    if (tail && *tail) {
        sqlite3_stmt *next = nullptr;
        // The rest's length runs from tail to the end of the buffer; it prepares to a statement
        // only if it holds more than blanks and comments.
        const int tailRc = sqlite3_prepare_v2(db, tail, int(utf8.constData() + utf8.size() - tail), &next, nullptr);
        sqlite3_finalize(next);
        if (tailRc != SQLITE_OK || next) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw EngineError::standard(Err::TextAfterStatement);
        }
    }
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

// The moved-from object keeps a null statement, so only one destructor finalizes it.
Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) { other.m_stmt = nullptr; }

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // An invalid or null QVariant is bound as SQL NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool: rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(m_stmt, index, value.toDouble()); break;
        case QMetaType::QDate: {
            const QByteArray s = value.toDate().toString(Qt::ISODate).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since the buffer is gone at the end of
            // this block.
            rc = sqlite3_bind_text(m_stmt, index, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray s = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw errorFrom(m_db, rc);
}

void Statement::bind(const QString &name, const QVariant &value)
{
    // Only the colon form is looked up: bind("Days") finds ":Days" but not "@Days" or "$Days".
    const QByteArray key = (QLatin1Char(':') + name).toUtf8();
    const int index = sqlite3_bind_parameter_index(m_stmt, key.constData());
    // An index of 0 means the statement has no such parameter.
    if (index == 0)
        throw EngineError::standard(Err::ItemNotFound, name);
    bind(index, value);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is read before the reset, so it carries the step's own code and message; the reset
    // then lets the statement run again.
    const EngineError error = errorFrom(m_db, sqlite3_extended_errcode(m_db));
    sqlite3_reset(m_stmt);
    throw error;
}

void Statement::reset() { sqlite3_reset(m_stmt); }
void Statement::clearBindings() { sqlite3_clear_bindings(m_stmt); }
int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

QVariant Statement::column(int index) const
{
    // The QVariant type follows the type stored in this row's cell, not the declared column type;
    // NULL gives an invalid QVariant.
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT: return sqlite3_column_double(m_stmt, index);
    case SQLITE_TEXT:
        // The byte count is passed, so text holding zero bytes is kept whole.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index)),
                                 sqlite3_column_bytes(m_stmt, index));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, index)),
                          sqlite3_column_bytes(m_stmt, index));
    default: return QVariant();
    }
}

// A null pointer becomes a null QString.
static QString fromC(const char *s) { return s ? QString::fromUtf8(s) : QString(); }

QString Statement::columnName(int index) const { return fromC(sqlite3_column_name(m_stmt, index)); }
QString Statement::columnDeclType(int index) const { return fromC(sqlite3_column_decltype(m_stmt, index)); }
QString Statement::columnTable(int index) const { return fromC(sqlite3_column_table_name(m_stmt, index)); }
QString Statement::columnOrigin(int index) const { return fromC(sqlite3_column_origin_name(m_stmt, index)); }
int Statement::parameterCount() const { return sqlite3_bind_parameter_count(m_stmt); }

QString Statement::parameterName(int index) const
{
    QString name = fromC(sqlite3_bind_parameter_name(m_stmt, index));
    // The prefix is dropped, so ":ReminderDays" gives "ReminderDays"; a numbered "?1" keeps its
    // text, and an unnamed parameter gives an empty name.
    if (!name.isEmpty() && (name[0] == QLatin1Char(':') || name[0] == QLatin1Char('@') || name[0] == QLatin1Char('$')))
        name.remove(0, 1);
    return name;
}

void exec(sqlite3 *db, const QString &text)
{
    char *message = nullptr;
    // Unlike Statement, sqlite3_exec runs every statement in the text in turn and stops at the
    // first one that fails.
    const int rc = sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString detail = fromC(message);
        sqlite3_free(message);
        if ((rc & 0xff) == SQLITE_ERROR)
            throw EngineError(Err::SyntaxError, detail);
        throw errorFrom(db, sqlite3_extended_errcode(db));
    }
}

QVariant scalar(sqlite3 *db, const QString &text, const QVariantList &params)
{
    Statement st(db, text);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    // Parameters are bound from index 1 in list order; the result is the first column of the first
    // row, or an invalid QVariant when there is no row.
    return st.step() ? st.column(0) : QVariant();
}

QString quoteId(const QString &name)
{
    QString q = name;
    // Embedded quotes are doubled, so a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

const QLoggingCategory &log()
{
    // Messages of this category show from warnings up by default; the info lines about upgrades
    // appear only when logging rules enable them.
    static const QLoggingCategory category("memvora.engine", QtWarningMsg);
    return category;
}

} // namespace mv::sql
