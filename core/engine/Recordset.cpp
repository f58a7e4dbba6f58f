#include "core/engine/Recordset.h"

#include "core/engine/EngineError.h"
#include "core/engine/Sqlite.h"

#include <QRegularExpression>

#include <algorithm>
#include <sqlite3.h>

namespace mv {

namespace {

void bindAll(sql::Statement &st, const QVariantMap &parameters)
{
    for (int i = 1; i <= st.parameterCount(); ++i) {
        const QString name = st.parameterName(i);
        for (auto it = parameters.begin(); it != parameters.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                st.bind(i, it.value());
    }
}

QVariant defaultFrom(const QVariant &declared)
{
    if (!declared.isValid() || declared.isNull())
        return {};
    QString text = declared.toString().trimmed();
    if (text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')) && text.size() >= 2)
        return text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return n;
    const double d = text.toDouble(&ok);
    if (ok)
        return d;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    return {};
}

// Two tables read side by side are a join however it is written, with JOIN or with a comma;
// a table read in a subquery of the condition only filters the rows of the one table.
bool readsOneTable(sqlite3 *db, const QString &text)
{
    sql::Statement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + text);
    int tables = 0;
    while (plan.step()) {
        const QString detail = plan.column(3).toString();
        if (plan.column(1).toInt() == 0
            && (detail.startsWith(QLatin1String("SCAN ")) || detail.startsWith(QLatin1String("SEARCH "))))
            ++tables;
    }
    return tables <= 1;
}

// The keys of a statement's ORDER BY clause, as plain names (or numbers): no table, brackets,
// quotes or direction.
QStringList orderKeys(const QString &text)
{
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    const auto m = orderBy.match(text);
    if (!m.hasMatch())
        return {};
    static const QRegularExpression direction(QStringLiteral("\\s+(ASC|DESC)\\s*;?\\s*$|;\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList keys;
    for (QString key : m.captured(1).split(QLatin1Char(','))) {
        key = key.trimmed().remove(direction).trimmed();
        if (const qsizetype dot = key.lastIndexOf(QLatin1Char('.')); dot >= 0)
            key = key.mid(dot + 1);
        key.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
        keys << key;
    }
    return keys;
}

// A "SELECT * FROM ..." of one table with its select list cut down to the row id: the same
// rows in the same order, which SQLite reads from an index alone where one holds the order
// (a dynaset ordered by an indexed field opens without reading a single row). Empty when the
// statement is of another shape, or its order names a column by number, which would then
// name another column.
QString rowidsOnly(const QString &text, const QString &table)
{
    static const QRegularExpression selectAll(QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = selectAll.match(text);
    if (!m.hasMatch())
        return {};
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    for (const QString &key : orderKeys(text))
        if (number.match(key).hasMatch())
            return {};
    return QStringLiteral("SELECT %1.rowid FROM").arg(sql::quoteId(table)) + text.mid(m.capturedEnd());
}

// Where the select list of a statement ends: at the FROM that stands outside quotes, brackets
// and parentheses. -1 when there is none.
qsizetype selectListEnd(const QString &text)
{
    const auto partOfName = [&](qsizetype i) {
        return i >= 0 && i < text.size() && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_'));
    };
    int depth = 0;
    QChar closing;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            closing = c;
        } else if (c == QLatin1Char('[')) {
            closing = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && text.mid(i, 4).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0
                   && !partOfName(i - 1) && !partOfName(i + 4)) {
            return i;
        }
    }
    return -1;
}

} // namespace

Recordset::Recordset(Database *db, Source source, RecordsetType type)
    : m_db(db),
      m_source(std::move(source)),
      m_type(type)
{
    open();
}

Recordset::~Recordset() = default;

void Recordset::close()
{
    m_fetch.reset();
    m_dataVersion.reset();
    m_criteria.reset();
    m_db = nullptr;
    m_rowids.clear();
    m_rows.clear();
    m_deleted.clear();
    m_editMode = EditMode::None;
}

void Recordset::checkOpen() const
{
    if (!m_db || !m_db->isOpen())
        throw EngineError::standard(Err::ObjectInvalid);
}

void Recordset::open()
{
    checkOpen();
    describe(m_source.sql);
    checkOrderKeys(m_source.sql);
    if (m_keyset)
        loadKeyset();
    else
        loadRows();
    m_pos = rowCount() > 0 ? 0 : -1;
    m_currentPos = -2;
    // The first row is read now, as a move reads the row it lands on: an edit of it is checked
    // against the row as it was when it became current, not as it is when the edit begins.
    if (m_pos == 0 && (isDeleted(0) || !land(0)))
        stepTo(0, +1);
}

// Learns the columns of the source and whether its rows can be written back: only a
// dynaset whose every column is a plain column of one table is kept as row ids.
void Recordset::describe(const QString &text)
{
    sqlite3 *db = m_db->handle();
    sql::Statement st(db, text);
    m_fetch.reset();
    m_criteria.reset();
    m_fields.clear();
    m_fieldIndex.clear();
    QString table = m_source.table;
    bool single = true;
    for (int i = 0; i < st.columnCount(); ++i) {
        FieldInfo f = FieldTypes::fromDeclared(st.columnName(i), st.columnDeclType(i));
        f.origin = st.columnOrigin(i);
        if (st.columnDeclType(i).isEmpty())
            f.size = 0;
        const QString t = st.columnTable(i);
        if (f.origin.isEmpty() || t.isEmpty() || (!table.isEmpty() && t.compare(table, Qt::CaseInsensitive) != 0))
            single = false;
        else if (table.isEmpty())
            table = t;
        m_fieldIndex.insert(f.name.toLower(), int(m_fields.size()));
        m_fields << f;
    }
    static const QRegularExpression notPlain(QStringLiteral("\\b(GROUP\\s+BY|DISTINCT|UNION|JOIN|HAVING)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    m_keyset = m_type == RecordsetType::Dynaset && single && !table.isEmpty()
        && (!m_source.table.isEmpty() || (!notPlain.match(text).hasMatch() && readsOneTable(db, text)));
    m_table = m_keyset ? table : QString();

    m_defaults = QVector<QVariant>(m_fields.size());
    m_counterField = -1;
    if (!m_keyset)
        return;
    sql::Statement info(db, QStringLiteral("SELECT name, dflt_value, pk FROM pragma_table_info(?1)"));
    info.bind(1, m_table);
    const bool autoIncrement = sql::scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name=?1"), {m_table})
                                   .toString()
                                   .contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    while (info.step()) {
        const QString column = info.column(0).toString();
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].origin.compare(column, Qt::CaseInsensitive) != 0)
                continue;
            m_defaults[i] = defaultFrom(info.column(1));
            if (info.column(2).toInt() == 1 && autoIncrement && m_fields[i].type == DataType::Long)
                m_counterField = i;
        }
    }
}

// The engine cannot order on a memo field; say so instead of quietly sorting.
void Recordset::checkOrderKeys(const QString &text) const
{
    for (const QString &key : orderKeys(text)) {
        const int index = fieldIndex(key);
        if (index >= 0 && m_fields[index].type == DataType::Memo)
            throw EngineError::standard(Err::MemoSortKey, m_fields[index].name);
    }
}

void Recordset::loadKeyset()
{
    sqlite3 *db = m_db->handle();
    // Each statement with the column that holds the row id (-1: its last).
    QList<std::pair<QString, int>> statements;
    if (!m_source.table.isEmpty()) {
        // SQLite reads the row ids from the smallest index that holds them, in the order of
        // that index's field; they are put back in the order the rows were added below,
        // which costs less than making SQLite walk the table itself.
        statements.append({QStringLiteral("SELECT rowid FROM %1").arg(sql::quoteId(m_table)), 0});
    } else {
        if (const QString lean = rowidsOnly(m_source.sql, m_table); !lean.isEmpty())
            statements.append({lean, 0});
        // The source as it stands with the row id after its columns, where an ORDER BY that
        // names a column by its number still finds the column it means.
        if (const qsizetype end = selectListEnd(m_source.sql); end > 0) {
            QString keysetSql = m_source.sql;
            keysetSql.insert(end, QStringLiteral(", %1.rowid ").arg(sql::quoteId(m_table)));
            statements.append({keysetSql, -1});
        }
    }
    for (const auto &[keysetSql, column] : statements) {
        std::vector<qint64> rowids;
        try {
            sql::Statement st(db, keysetSql);
            bindAll(st, m_source.parameters);
            const int rowidColumn = column >= 0 ? column : st.columnCount() - 1;
            while (st.step())
                rowids.push_back(sqlite3_column_int64(st.handle(), rowidColumn));
        } catch (const EngineError &) {
            continue;
        }
        if (!m_source.table.isEmpty())
            std::sort(rowids.begin(), rowids.end());
        m_rowids = std::move(rowids);
        m_deleted.assign(m_rowids.size(), 0);
        return;
    }
    // A source whose rows cannot be named by row id is held whole and read-only.
    m_keyset = false;
    m_table.clear();
    loadRows();
}

void Recordset::loadRows()
{
    sql::Statement st(m_db->handle(), m_source.sql);
    bindAll(st, m_source.parameters);
    m_rows.clear();
    const int n = st.columnCount();
    while (st.step()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = st.column(i);
        m_rows.push_back(std::move(row));
    }
    m_deleted.assign(m_rows.size(), 0);
    // A computed column takes the type of what it holds.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!st.columnDeclType(i).isEmpty())
            continue;
        for (const auto &row : m_rows) {
            if (!row[i].isNull() && row[i].isValid()) {
                m_fields[i].type = FieldTypes::fromValue(row[i]);
                break;
            }
        }
    }
}

qint64 Recordset::rowCount() const { return m_keyset ? qint64(m_rowids.size()) : qint64(m_rows.size()); }

bool Recordset::isDeleted(qint64 pos) const { return pos >= 0 && pos < qint64(m_deleted.size()) && m_deleted[pos]; }

QVector<QVariant> Recordset::fetchRow(qint64 rowid) const
{
    if (!m_fetch) {
        QStringList columns;
        for (const FieldInfo &f : m_fields)
            columns << sql::quoteId(f.origin);
        m_fetch = std::make_unique<sql::Statement>(m_db->handle(),
                                                   QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?1")
                                                       .arg(columns.join(QLatin1String(", ")), sql::quoteId(m_table)));
    }
    sql::Statement &st = *m_fetch;
    st.bind(1, rowid);
    QVector<QVariant> row;
    if (st.step()) {
        row.resize(m_fields.size());
        for (int i = 0; i < row.size(); ++i)
            row[i] = st.column(i);
    }
    // A statement left mid-way would hold a read lock and keep other programs from writing.
    st.reset();
    return row;
}

bool Recordset::land(qint64 pos)
{
    m_pos = pos;
    if (!m_keyset || pos < 0 || pos >= rowCount())
        return true;
    m_current = fetchRow(m_rowids[pos]);
    m_currentPos = pos;
    if (m_current.isEmpty()) {
        // Deleted by another program since the record set was opened.
        m_deleted[pos] = 1;
        return false;
    }
    return true;
}

void Recordset::stepTo(qint64 from, int direction)
{
    const qint64 n = rowCount();
    for (qint64 pos = from; pos >= 0 && pos < n; pos += direction)
        if (!isDeleted(pos) && land(pos))
            return;
    m_pos = direction > 0 ? n : -1;
}

bool Recordset::bof() const { return m_pos < 0 || rowCount() == 0; }
bool Recordset::eof() const { return m_pos >= rowCount() || rowCount() == 0; }

void Recordset::moveFirst()
{
    checkOpen();
    m_editMode = EditMode::None;
    if (recordCount() == 0)
        throw EngineError::standard(Err::NoCurrentRecord);
    stepTo(0, +1);
}

void Recordset::moveLast()
{
    checkOpen();
    m_editMode = EditMode::None;
    if (recordCount() == 0)
        throw EngineError::standard(Err::NoCurrentRecord);
    stepTo(rowCount() - 1, -1);
}

void Recordset::moveNext()
{
    checkOpen();
    if (eof())
        throw EngineError::standard(Err::NoCurrentRecord);
    m_editMode = EditMode::None;
    stepTo(m_pos + 1, +1);
}

void Recordset::movePrevious()
{
    checkOpen();
    if (bof())
        throw EngineError::standard(Err::NoCurrentRecord);
    m_editMode = EditMode::None;
    stepTo(m_pos - 1, -1);
}

int Recordset::recordCount() const { return int(rowCount() - std::count(m_deleted.begin(), m_deleted.end(), 1)); }

int Recordset::absolutePosition() const
{
    if (bof() || eof())
        return -1;
    return int(m_pos - std::count(m_deleted.begin(), m_deleted.begin() + m_pos, 1));
}

void Recordset::checkCurrent() const
{
    checkOpen();
    if (bof() || eof())
        throw EngineError::standard(Err::NoCurrentRecord);
    if (isDeleted(m_pos))
        throw EngineError::standard(Err::RecordDeleted);
}

const QVector<QVariant> &Recordset::currentRow() const
{
    checkCurrent();
    if (!m_keyset)
        return m_rows[m_pos];
    if (m_currentPos != m_pos) {
        m_current = fetchRow(m_rowids[m_pos]);
        m_currentPos = m_pos;
        if (m_current.isEmpty())
            throw EngineError::standard(Err::RecordDeleted);
    }
    return m_current;
}

const FieldInfo &Recordset::field(int index) const
{
    if (index < 0 || index >= m_fields.size())
        throw EngineError::standard(Err::ItemNotFound, QString::number(index));
    return m_fields[index];
}

int Recordset::fieldIndex(const QString &name) const { return m_fieldIndex.value(name.toLower(), -1); }

const FieldInfo &Recordset::field(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw EngineError::standard(Err::ItemNotFound, name);
    return m_fields[index];
}

QVariant Recordset::value(int index) const
{
    const FieldInfo &f = field(index);
    if (m_editMode != EditMode::None)
        return FieldTypes::fromStorage(f.type, m_buffer[index]);
    return FieldTypes::fromStorage(f.type, currentRow()[index]);
}

QVariant Recordset::value(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw EngineError::standard(Err::ItemNotFound, name);
    return value(index);
}

void Recordset::setValue(int index, const QVariant &value)
{
    const FieldInfo &f = field(index);
    if (m_editMode == EditMode::None)
        throw EngineError::standard(Err::UpdateWithoutEdit);
    if (index == m_counterField && m_editMode == EditMode::Add)
        throw EngineError(3164, QStringLiteral("The field cannot be updated."));
    m_buffer[index] = FieldTypes::toStorage(f, value);
    m_changed[index] = true;
}

void Recordset::setValue(const QString &name, const QVariant &value)
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw EngineError::standard(Err::ItemNotFound, name);
    setValue(index, value);
}

void Recordset::checkWritable() const
{
    checkOpen();
    if (!m_keyset)
        throw EngineError::standard(Err::ReadOnly);
}

// The counter of a new row is taken from the data base at once, so a window can show it
// and tie rows of other tables to it before the row is written; a cancelled row leaves a gap.
void Recordset::reserveCounter()
{
    sqlite3 *db = m_db->handle();
    sql::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const QString column = sql::quoteId(m_fields[m_counterField].origin);
        const QString table = sql::quoteId(m_table);
        const qlonglong next =
            sql::scalar(db,
                        QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name=?1), 0), "
                                       "coalesce((SELECT max(%1) FROM %2), 0)) + 1")
                            .arg(column, table),
                        {m_table})
                .toLongLong();
        if (sql::scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name=?1"), {m_table}).toInt()
            > 0) {
            sql::Statement up(db, QStringLiteral("UPDATE sqlite_sequence SET seq=?1 WHERE name=?2"));
            up.bind(1, next);
            up.bind(2, m_table);
            up.step();
        } else {
            sql::Statement ins(db, QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES (?1, ?2)"));
            ins.bind(1, m_table);
            ins.bind(2, next);
            ins.step();
        }
        sql::exec(db, QStringLiteral("COMMIT"));
        m_buffer[m_counterField] = next;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Recordset::addNew()
{
    checkWritable();
    m_buffer = m_defaults;
    m_changed = QVector<bool>(m_fields.size(), false);
    m_editMode = EditMode::Add;
    if (m_counterField >= 0) {
        try {
            reserveCounter();
        } catch (...) {
            m_editMode = EditMode::None;
            throw;
        }
    }
}

void Recordset::edit()
{
    checkWritable();
    checkCurrent();
    // The row as the window showed it, not as it is now: what another program changed since
    // is found at the update, field by field.
    m_buffer = currentRow();
    m_read = m_buffer;
    m_conflicts.clear();
    m_changed = QVector<bool>(m_fields.size(), false);
    m_editMode = EditMode::InProgress;
}

void Recordset::cancelUpdate()
{
    checkOpen();
    if (m_editMode == EditMode::None)
        throw EngineError::standard(Err::UpdateWithoutEdit);
    m_editMode = EditMode::None;
    m_conflicts.clear();
}

void Recordset::update()
{
    checkWritable();
    if (m_editMode == EditMode::None)
        throw EngineError::standard(Err::UpdateWithoutEdit);
    sqlite3 *db = m_db->handle();
    if (m_editMode == EditMode::Add) {
        QStringList columns, marks;
        QVariantList values;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!m_changed[i] && m_buffer[i].isNull() && i != m_counterField)
                continue;
            columns << sql::quoteId(m_fields[i].origin);
            values << m_buffer[i];
            marks << QStringLiteral("?%1").arg(values.size());
        }
        const QString text = columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(sql::quoteId(m_table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(sql::quoteId(m_table), columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        sql::Statement st(db, text);
        for (int i = 0; i < values.size(); ++i)
            st.bind(i + 1, values[i]);
        st.step();
        m_rowids.push_back(sqlite3_last_insert_rowid(db));
        m_deleted.push_back(0);
        m_lastModified = qint64(m_rowids.size()) - 1;
        if (m_pos >= qint64(m_rowids.size()) - 1)
            m_pos = qint64(m_rowids.size()); // stays at the end when it was there
    } else {
        QList<int> fields;
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_changed[i])
                fields << i;
        // A row that changes between the failed write and the look at it is written again.
        for (int attempt = 0; !fields.isEmpty() && !writeEdit(fields); ++attempt) {
            noteConflicts(fields);
            if (!m_conflicts.isEmpty() || attempt == 2)
                throw EngineError::standard(Err::WriteConflict);
        }
        m_conflicts.clear();
        m_lastModified = m_pos;
        m_currentPos = -2;
    }
    m_editMode = EditMode::None;
}

namespace {

// Values as the engine stores them are the same when they are of one kind and equal: text
// that differs only in case is another value, whatever the column's collation.
bool sameStored(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

bool Recordset::writeEdit(const QList<int> &fields)
{
    sqlite3 *db = m_db->handle();
    QStringList sets, checks;
    for (int n = 0; n < fields.size(); ++n) {
        const QString column = sql::quoteId(m_fields[fields[n]].origin);
        sets << QStringLiteral("%1=?%2").arg(column).arg(2 * n + 1);
        checks << QStringLiteral("%1 IS ?%2 COLLATE BINARY").arg(column).arg(2 * n + 2);
    }
    const int rowidMark = 2 * int(fields.size()) + 1;
    sql::Statement st(db,
                      QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?%3 AND %4")
                          .arg(sql::quoteId(m_table), sets.join(QLatin1String(", ")))
                          .arg(rowidMark)
                          .arg(checks.join(QLatin1String(" AND "))));
    for (int n = 0; n < fields.size(); ++n) {
        st.bind(2 * n + 1, m_buffer[fields[n]]);
        st.bind(2 * n + 2, m_read[fields[n]]);
    }
    st.bind(rowidMark, m_rowids[m_pos]);
    st.step();
    return sqlite3_changes(db) > 0;
}

// After a write that found the row changed: which of the edited fields another program
// changed, or that it deleted the row, in which case nothing can store the edit.
void Recordset::noteConflicts(const QList<int> &fields)
{
    m_stored = fetchRow(m_rowids[m_pos]);
    if (m_stored.isEmpty())
        throw EngineError::standard(Err::RecordDeleted);
    m_conflicts.clear();
    for (int i : fields) {
        if (sameStored(m_stored[i], m_read[i]))
            continue;
        if (sameStored(m_stored[i], m_buffer[i])) {
            m_read[i] = m_stored[i]; // both made the same change: nothing to settle
            continue;
        }
        const DataType type = m_fields[i].type;
        m_conflicts.append({m_fields[i].name, FieldTypes::fromStorage(type, m_read[i]),
                            FieldTypes::fromStorage(type, m_stored[i]), FieldTypes::fromStorage(type, m_buffer[i])});
    }
}

void Recordset::keepMine()
{
    for (const EditConflict &conflict : std::as_const(m_conflicts)) {
        const int i = fieldIndex(conflict.field);
        m_read[i] = m_stored[i];
    }
    m_conflicts.clear();
}

void Recordset::takeTheirs()
{
    for (const EditConflict &conflict : std::as_const(m_conflicts)) {
        const int i = fieldIndex(conflict.field);
        m_read[i] = m_stored[i];
        m_buffer[i] = m_stored[i];
        m_changed[i] = false;
    }
    m_conflicts.clear();
}

void Recordset::deleteRecord()
{
    checkWritable();
    checkCurrent();
    m_editMode = EditMode::None;
    sql::Statement st(m_db->handle(), QStringLiteral("DELETE FROM %1 WHERE rowid=?1").arg(sql::quoteId(m_table)));
    st.bind(1, m_rowids[m_pos]);
    st.step();
    m_deleted[m_pos] = 1;
    m_currentPos = -2;
}

Bookmark Recordset::bookmark() const
{
    checkCurrent();
    return m_pos;
}

void Recordset::setBookmark(Bookmark bookmark)
{
    checkOpen();
    if (bookmark < 0 || bookmark >= rowCount())
        throw EngineError(3159, QStringLiteral("Not a valid bookmark."));
    if (isDeleted(bookmark))
        throw EngineError::standard(Err::RecordDeleted);
    m_editMode = EditMode::None;
    if (!land(bookmark))
        throw EngineError::standard(Err::RecordDeleted);
}

Bookmark Recordset::lastModified() const
{
    if (m_lastModified < 0)
        throw EngineError(3159, QStringLiteral("Not a valid bookmark."));
    return m_lastModified;
}

QVector<Bookmark> Recordset::bookmarks() const
{
    checkOpen();
    QVector<Bookmark> result;
    const qint64 n = rowCount();
    result.reserve(n);
    for (qint64 pos = 0; pos < n; ++pos)
        if (!isDeleted(pos))
            result << pos;
    return result;
}

QVector<QVariant> Recordset::rowAt(Bookmark bookmark) const
{
    checkOpen();
    if (bookmark < 0 || bookmark >= rowCount())
        throw EngineError(3159, QStringLiteral("Not a valid bookmark."));
    if (isDeleted(bookmark))
        throw EngineError::standard(Err::RecordDeleted);
    QVector<QVariant> row = m_keyset ? fetchRow(m_rowids[bookmark]) : m_rows[bookmark];
    if (row.isEmpty()) // deleted by another program since the record set was opened
        throw EngineError::standard(Err::RecordDeleted);
    for (int i = 0; i < row.size(); ++i)
        row[i] = FieldTypes::fromStorage(m_fields[i].type, row[i]);
    return row;
}

void Recordset::requery()
{
    checkOpen();
    m_editMode = EditMode::None;
    m_rowids.clear();
    m_rows.clear();
    m_lastModified = -1;
    m_matchCache = {};
    open();
}

// How many times the file has changed as this connection last read it: free, but only as
// recent as the connection's last read. `fresh` reads the file's header first (one short read
// under the file's lock), so that what other programs wrote since counts too.
qint64 Recordset::dataVersion(bool fresh) const
{
    sqlite3 *db = m_db->handle();
    if (fresh) {
        if (!m_dataVersion)
            m_dataVersion = std::make_unique<sql::Statement>(db, QStringLiteral("PRAGMA data_version"));
        m_dataVersion->step();
        m_dataVersion->reset();
    }
    unsigned int version = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

// The rows of the base table that match, read in one pass over the fields the criterion
// names and kept until the data base changes.
const std::unordered_set<qint64> &Recordset::matchingRowids(const Criteria &criteria, bool fresh)
{
    sqlite3 *db = m_db->handle();
    const qint64 total = sqlite3_total_changes64(db);
    const qint64 version = dataVersion(fresh);
    if (m_matchCache.criteria == criteria.text() && m_matchCache.totalChanges == total
        && m_matchCache.dataVersion == version)
        return m_matchCache.rowids;

    std::unordered_set<qint64> matches;
    const auto simple = criteria.simpleLike();
    if (simple && FieldTypes::isText(m_fields[simple->field].type)) {
        // The common search ("[LastName] Like '*son*'") tests the stored text as it is; the
        // pattern answers for the bytes as it does for the decoded text of a snapshot.
        sql::Statement st(db,
                          QStringLiteral("SELECT rowid, %1 FROM %2")
                              .arg(sql::quoteId(m_fields[simple->field].origin), sql::quoteId(m_table)));
        sqlite3_stmt *raw = st.handle();
        while (st.step()) {
            if (sqlite3_column_type(raw, 1) == SQLITE_NULL)
                continue;
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(raw, 1));
            if (simple->pattern->matchesUtf8(text, sqlite3_column_bytes(raw, 1)) != simple->negated)
                matches.insert(sqlite3_column_int64(raw, 0));
        }
    } else {
        QStringList columns {QStringLiteral("rowid")};
        for (int index : criteria.fields())
            columns << sql::quoteId(m_fields[index].origin);
        sql::Statement st(
            db, QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1String(", ")), sql::quoteId(m_table)));
        QVector<QVariant> values(m_fields.size());
        const auto valueAt = [&](int index) { return values[index]; };
        while (st.step()) {
            for (int i = 0; i < criteria.fields().size(); ++i) {
                const int index = criteria.fields()[i];
                values[index] = FieldTypes::fromStorage(m_fields[index].type, st.column(i + 1));
            }
            if (criteria.matches(valueAt))
                matches.insert(sqlite3_column_int64(st.handle(), 0));
        }
    }
    // The version the scan itself read: a change it met must not set off a second scan.
    m_matchCache = {criteria.text(), total, dataVersion(false), std::move(matches)};
    return m_matchCache.rowids;
}

const Criteria &Recordset::parsed(const QString &text)
{
    if (!m_criteria || m_criteria->text() != text)
        m_criteria = std::make_unique<Criteria>(
            text, [this](const QString &name) { return fieldIndex(name); }, [this](int i) { return m_fields[i].type; });
    return *m_criteria;
}

void Recordset::find(const QString &text, qint64 from, int direction, bool fresh)
{
    checkOpen();
    const Criteria &criteria = parsed(text);
    m_editMode = EditMode::None;
    const qint64 n = rowCount();
    if (m_keyset) {
        const auto &matches = matchingRowids(criteria, fresh);
        for (qint64 pos = from; pos >= 0 && pos < n; pos += direction) {
            // The match was read a moment ago: the row is read when a field is asked for.
            if (!isDeleted(pos) && matches.count(m_rowids[pos])) {
                m_pos = pos;
                m_currentPos = -2;
                m_noMatch = false;
                return;
            }
        }
    } else {
        for (qint64 pos = from; pos >= 0 && pos < n; pos += direction) {
            if (isDeleted(pos))
                continue;
            const auto &row = m_rows[pos];
            if (criteria.matches(
                    [&](int index) { return FieldTypes::fromStorage(m_fields[index].type, row[index]); })) {
                m_pos = pos;
                m_noMatch = false;
                return;
            }
        }
    }
    // No match: the current record stays as it was, as callers expect.
    m_noMatch = true;
}

// A new search first looks whether another program changed the file; FindNext and
// FindPrevious go on from what this connection last read, as a search under way does.
void Recordset::findFirst(const QString &criteria) { find(criteria, 0, +1, true); }
void Recordset::findLast(const QString &criteria) { find(criteria, rowCount() - 1, -1, true); }

void Recordset::findNext(const QString &criteria) { find(criteria, bof() ? 0 : m_pos + 1, +1, false); }

void Recordset::findPrevious(const QString &criteria) { find(criteria, eof() ? rowCount() - 1 : m_pos - 1, -1, false); }

} // namespace mv
