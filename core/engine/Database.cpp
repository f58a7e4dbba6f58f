#include "core/engine/Database.h"

#include "core/engine/CleanClose.h"
#include "core/engine/Clock.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileCheck.h"
#include "core/engine/Recordset.h"
#include "core/engine/SavedQueries.h"
#include "core/engine/SchemaUpgrade.h"
#include "core/engine/Sqlite.h"
#include "core/engine/TextFolding.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace mv {

namespace engine {

namespace {
void todayFunction(sqlite3_context *context, int, sqlite3_value **)
{
    const QByteArray today = Clock::today().toString(Qt::ISODate).toUtf8();
    sqlite3_result_text(context, today.constData(), int(today.size()), SQLITE_TRANSIENT);
}

int foldedCollation(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return TextFolding::compare(QString::fromUtf8(static_cast<const char *>(a), lengthA),
                                QString::fromUtf8(static_cast<const char *>(b), lengthB));
}
} // namespace

void registerFunctions(sqlite3 *db)
{
    // "Today" of the saved queries comes from the program's clock, which tests pin. It has no
    // side effects, so the views that read it (MvOccurrences) may call it from a file's schema.
    sqlite3_create_function(db, "mv_today", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, todayFunction, nullptr,
                            nullptr);
    // Names in the order a person reads them: "Émile" beside "Emile", not after "Zoe".
    sqlite3_create_collation(db, "mv_fold", SQLITE_UTF8, nullptr, foldedCollation);
}

void configure(sqlite3 *db)
{
    sqlite3_busy_timeout(db, 10000);
    sql::exec(db, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;"));
    registerFunctions(db);
}

namespace {

bool isAsciiBlank(QChar c) { return c == QLatin1Char(' ') || (c.unicode() >= '\t' && c.unicode() <= '\r'); }

bool isAsciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// True when the statement translated so far ends with the Like operator, so the literal that
// follows is a pattern. It looks back over the blanks before the literal and one word only:
// looking at all that was translated would make a long statement take quadratic time.
bool followsLike(const QString &soFar)
{
    qsizetype end = soFar.size();
    while (end > 0 && isAsciiBlank(soFar[end - 1]))
        --end;
    static constexpr char16_t like[] = u"LIKE";
    if (end < 4)
        return false;
    for (int k = 0; k < 4; ++k) {
        const char16_t u = soFar[end - 4 + k].unicode();
        if ((u >= 'a' && u <= 'z' ? u - ('a' - 'A') : u) != like[k])
            return false;
    }
    return end == 4 || !isAsciiWordChar(soFar[end - 5]);
}

// A Like pattern written with * and ? becomes SQLite's % and _, with SQLite's own wildcards
// kept as plain characters.
QString likePattern(const QString &quotedLiteral)
{
    QString pattern;
    for (const QChar c : quotedLiteral.mid(1, quotedLiteral.size() - 2)) {
        if (c == QLatin1Char('*'))
            pattern += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('_');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\') + c;
        else
            pattern += c;
    }
    return QLatin1Char('\'') + pattern + QStringLiteral("' ESCAPE '\\'");
}

// The statement from the faulty place on, short enough for a message box.
QString excerpt(const QString &statement, qsizetype from)
{
    constexpr qsizetype shown = 80;
    const QString rest = statement.mid(from);
    return rest.size() > shown ? rest.left(shown) + QStringLiteral("...") : rest;
}

// A literal left open would run to the end of the statement (and a Like pattern or a double-quoted
// text would even be closed for it), so what follows it would never be checked.
[[noreturn]] void unterminatedLiteral(const QString &statement, qsizetype from)
{
    if (statement[from] == QLatin1Char('['))
        throw EngineError::standard(Err::SyntaxError, excerpt(statement, from));
    throw EngineError(Err::SyntaxError,
                      QStringLiteral("Syntax error in string in query expression '%1'.").arg(excerpt(statement, from)));
}

} // namespace

QString translateStatement(const QString &statement)
{
    QString out;
    out.reserve(statement.size());
    const qsizetype n = statement.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = statement[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (statement[j] != close)
                    continue;
                if (close == QLatin1Char('\'') && j + 1 < n && statement[j + 1] == close) {
                    ++j;
                    continue;
                }
                break;
            }
            if (j >= n)
                unterminatedLiteral(statement, i);
            const QString literal = statement.mid(i, j - i + 1);
            out += (c == QLatin1Char('\'') && followsLike(out)) ? likePattern(literal) : literal;
            i = j;
        } else if (c == QLatin1Char('"')) {
            // A text between double quotes is a literal here, never a name.
            QString literal;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (statement[j] == QLatin1Char('"')) {
                    if (j + 1 < n && statement[j + 1] == QLatin1Char('"')) {
                        literal += QLatin1Char('"');
                        ++j;
                        continue;
                    }
                    break;
                }
                literal += statement[j];
            }
            if (j >= n)
                unterminatedLiteral(statement, i);
            literal.replace(QLatin1Char('\''), QLatin1String("''"));
            const QString quoted = QLatin1Char('\'') + literal + QLatin1Char('\'');
            out += followsLike(out) ? likePattern(quoted) : quoted;
            i = j;
        } else if (c == QLatin1Char('#')) {
            // # only ever opens a date; left as it is, SQLite would take "#name" for a parameter.
            const qsizetype end = statement.indexOf(QLatin1Char('#'), i + 1);
            const QDate d = end > 0 ? FieldTypes::parseDate(statement.mid(i + 1, end - i - 1)) : QDate();
            if (!d.isValid())
                throw EngineError(
                    Err::SyntaxError,
                    QStringLiteral("Syntax error in date in query expression '%1'.").arg(excerpt(statement, i)));
            out += QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\'');
            i = end;
        } else {
            out += c;
        }
    }
    static const QRegularExpression deleteStar(QStringLiteral("^\\s*DELETE\\s+\\*\\s+FROM\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    out.replace(deleteStar, QStringLiteral("DELETE FROM"));
    return out;
}

} // namespace engine

namespace {

// A file made before Memvora marked its files is marked the first time it is opened. It is
// still recognised by its tables when that cannot be done (a read-only file, a long lock).
void stampEarlierBuild(sqlite3 *db, const QString &path)
{
    try {
        FileCheck::stamp(db, FileCheck::Kind::DataBase);
    } catch (const EngineError &error) {
        qCWarning(sql::log()).noquote() << "marking" << path << "failed, ignored:" << error.what();
    }
}

// A record set only reads: an action statement, even one behind WITH or in a saved query, runs
// through execute alone, where a failure leaves the data as it was. Statements that return no
// rows (BEGIN, ATTACH) are no source of rows either.
void refuseActionStatement(const sql::Statement &st)
{
    if (st.columnCount() == 0 || !sqlite3_stmt_readonly(st.handle()))
        throw EngineError::standard(Err::InvalidOperation);
}

// A parameter nobody gave a value would be taken for Null and match or change rows unasked.
void refuseUnboundParameters(const sql::Statement &st)
{
    if (st.parameterCount() == 0)
        return;
    const QString name = st.parameterName(1);
    throw EngineError::standard(Err::TooFewParameters, name.isEmpty() ? QString::number(st.parameterCount()) : name);
}

} // namespace

Database::Database(QString path, sqlite3 *db, FileLock lock)
    : m_path(std::move(path)),
      m_db(db),
      m_lock(std::move(lock))
{}

Database::~Database() { close(); }

std::unique_ptr<Database> Database::open(const QString &path, Access access)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw EngineError::standard(Err::FileNotFound, QDir::toNativeSeparators(path));
    FileLock lock(path, FileLock::Mode::Shared);
    sqlite3 *db = nullptr;
    const int rc = sql::open(QFile::encodeName(path), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &db);
    if (rc != SQLITE_OK) {
        const EngineError error = sql::errorFrom(db, rc, path);
        sql::takeDamageSeen(db);
        sql::closeConnection(db);
        throw error;
    }
    sqlite3_extended_result_codes(db, 1);
    // Before anything is written to the file, even the journal mode.
    const CleanClose::Verdict cleanness = CleanClose::atOpen(path, lock);
    try {
        // SQLite opens any SQLite file, and an empty file as a new data base: only a file that
        // is Memvora's is taken, before anything (even the journal mode) is written to it.
        sqlite3_busy_timeout(db, 10000);
        const FileCheck::Verdict verdict = FileCheck::examine(db, FileCheck::Kind::DataBase);
        if (verdict != FileCheck::Verdict::Marked && verdict != FileCheck::Verdict::EarlierBuild)
            throw EngineError::standard(Err::UnrecognizedFormat, path);
        SchemaUpgrade::refuseNewer(db, path);
        if (access == Access::ReadWrite) {
            engine::configure(db);
        } else {
            // The journal mode is written in the file's header: a look at the file leaves it as it is.
            sql::exec(db, QStringLiteral("PRAGMA foreign_keys=ON;"));
            engine::registerFunctions(db);
        }
        // Reading every page costs more than the rest of opening together: it is done when the
        // file is not as a program that closed it cleanly left it.
        if (cleanness.checkWhole) {
            const QString check = sql::scalar(db, QStringLiteral("PRAGMA quick_check(1)")).toString();
            if (check != QLatin1String("ok"))
                throw EngineError::standard(Err::DataBaseCorrupt, path);
        }
        // A look at a file changes no byte of it: an earlier build's file is marked, and an
        // older file brought up to this version, by the first program that opens it to work on
        // it; until then its saved queries keep the parameter types its version shipped with.
        if (access == Access::ReadWrite) {
            if (verdict == FileCheck::Verdict::EarlierBuild)
                stampEarlierBuild(db, path);
            SchemaUpgrade::upgrade(db, path);
        } else {
            sql::exec(db, QStringLiteral("PRAGMA query_only=ON"));
        }
    } catch (const EngineError &error) {
        sql::takeDamageSeen(db);
        sql::closeConnection(db);
        if (error.number() == Err::SyntaxError || error.number() == 3000)
            throw EngineError::standard(Err::DataBaseCorrupt, path);
        if (error.number() == Err::UnrecognizedFormat || error.number() == Err::DataBaseCorrupt)
            throw EngineError::standard(error.number(), path);
        throw;
    }
    auto opened = std::unique_ptr<Database>(new Database(path, db, std::move(lock)));
    opened->m_cleanness = cleanness;
    CleanClose::opened(opened->m_cleanness, path);
    return opened;
}

void Database::readThroughMemoryMap()
{
    if (m_db)
        sql::exec(m_db, QStringLiteral("PRAGMA mmap_size=1073741824"));
}

sqlite3 *Database::handle() const
{
    if (!m_db)
        throw EngineError::standard(Err::ObjectInvalid);
    return m_db;
}

void Database::close()
{
    if (m_db) {
        CleanClose::atClose(m_db, m_path, m_lock, m_cleanness);
        sql::closeConnection(m_db);
        m_db = nullptr;
    }
    m_lock.release();
}

bool Database::hasTable(const QString &name) const
{
    return sql::scalar(handle(),
                       QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1 "
                                      "COLLATE NOCASE"),
                       {name})
               .toInt()
        > 0;
}

QStringList Database::tableNames() const
{
    QStringList names;
    sql::Statement st(handle(),
                      QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                                     "'sqlite_%' AND name NOT LIKE 'Mv%' ORDER BY name"));
    while (st.step())
        names << st.column(0).toString();
    return names;
}

QStringList Database::queryDefNames() const
{
    QStringList names;
    if (!hasTable(QStringLiteral("MvSavedQueries")))
        return names;
    sql::Statement st(handle(), QStringLiteral("SELECT Name FROM MvSavedQueries ORDER BY Name"));
    while (st.step())
        names << st.column(0).toString();
    return names;
}

QList<FieldInfo> Database::tableFields(const QString &table) const
{
    QList<FieldInfo> fields;
    sql::Statement st(handle(), QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"));
    st.bind(1, table);
    while (st.step())
        fields << FieldTypes::fromDeclared(st.column(0).toString(), st.column(1).toString());
    if (fields.isEmpty())
        throw EngineError::standard(Err::ObjectNotFound, table);
    return fields;
}

std::unique_ptr<Recordset> Database::openRecordset(const QString &source, RecordsetType type)
{
    const QString trimmed = source.trimmed();
    static const QRegularExpression plainName(QStringLiteral("^\\[?([A-Za-z_][A-Za-z0-9_ ]*)\\]?$"));
    if (const auto m = plainName.match(trimmed); m.hasMatch()) {
        const QString name = m.captured(1);
        const QString table = sql::scalar(handle(),
                                          QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                         "AND name=?1 COLLATE NOCASE"),
                                          {name})
                                  .toString();
        if (!table.isEmpty()) {
            // In the order the rows were added, whatever index SQLite would rather scan.
            Recordset::Source s {QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(sql::quoteId(table)), {}, table};
            return std::make_unique<Recordset>(this, s, type);
        }
        if (queryDefNames().contains(name, Qt::CaseInsensitive))
            return queryDef(name).openRecordset(type);
        // "SELECT FirstName FROM TblNameAddress" is made of words too, yet is a statement.
        static const QRegularExpression statement(QStringLiteral("^(SELECT|WITH|VALUES)\\s"),
                                                  QRegularExpression::CaseInsensitiveOption);
        if (!statement.match(trimmed).hasMatch())
            throw EngineError::standard(Err::ObjectNotFound, name);
    }
    const QString text = engine::translateStatement(trimmed);
    const sql::Statement st(handle(), text);
    refuseActionStatement(st);
    refuseUnboundParameters(st);
    Recordset::Source s {text, {}, {}};
    return std::make_unique<Recordset>(this, s, type);
}

QueryDef Database::queryDef(const QString &name)
{
    const QVariant sqlText = hasTable(QStringLiteral("MvSavedQueries"))
        ? sql::scalar(handle(), QStringLiteral("SELECT SqlText FROM MvSavedQueries WHERE Name=?1 COLLATE NOCASE"),
                      {name})
        : QVariant();
    if (!sqlText.isValid())
        throw EngineError::standard(Err::ItemNotFound, name);
    return QueryDef(this, name, sqlText.toString());
}

void Database::execute(const QString &statement, int options)
{
    sqlite3 *db = handle();
    const QString text = engine::translateStatement(statement);
    const bool atomic = options & FailOnError;
    if (atomic)
        sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        sql::Statement st(db, text);
        refuseUnboundParameters(st);
        while (st.step()) {}
        m_recordsAffected = sqlite3_changes(db);
        if (atomic)
            sql::exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        if (atomic)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

QueryDef::QueryDef(Database *db, QString name, QString sql) : m_db(db), m_name(std::move(name)), m_sql(std::move(sql))
{}

QStringList QueryDef::parameterNames() const
{
    sql::Statement st(m_db->handle(), m_sql);
    QStringList names;
    for (int i = 1; i <= st.parameterCount(); ++i)
        names << st.parameterName(i);
    return names;
}

void QueryDef::setParameter(const QString &name, const QVariant &value)
{
    const QStringList names = parameterNames();
    const auto it = std::find_if(names.begin(), names.end(),
                                 [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    if (it == names.end())
        throw EngineError::standard(Err::ItemNotFound, name);
    m_parameters.insert(*it, SavedQueries::bindable(m_db->handle(), m_name, *it, value));
}

QVariant QueryDef::parameter(const QString &name) const { return m_parameters.value(name); }

std::unique_ptr<Recordset> QueryDef::openRecordset(RecordsetType type)
{
    refuseActionStatement(sql::Statement(m_db->handle(), m_sql));
    for (const QString &name : parameterNames())
        if (!m_parameters.contains(name))
            throw EngineError(3061, QStringLiteral("Too few parameters. Expected %1.").arg(name));
    Recordset::Source s {m_sql, m_parameters, {}};
    return std::make_unique<Recordset>(m_db, s, type);
}

} // namespace mv
