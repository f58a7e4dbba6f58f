/*
 * Reads the rows of a saved query, a table or a view through one prepared statement, a row at a
 * time. The constructor turns the source into a statement text, kept in m_sourceStatement, wraps
 * it as a subquery, prepares it and takes the column names from it. sortBy prepares the same
 * source again with an ORDER BY, so it belongs between construction and the first next(); next()
 * and value() then read the current row.
 */
#include "core/engine/RowReader.h"

#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/Sqlite.h"

namespace mv {

struct RowReader::Prepared {
    sql::Statement statement;
};

RowReader::RowReader(Database &db, const QString &source) : m_db(db)
{
    const QString name = source.trimmed();
    // A saved query of this name wins over a table or view of the same name.
    if (db.queryDefNames().contains(name, Qt::CaseInsensitive)) {
        m_sourceStatement = engine::translateStatement(db.queryDef(name).sql());
    } else {
        const QVariant kind =
            sql::scalar(db.handle(),
                        QStringLiteral("SELECT type FROM sqlite_master WHERE type IN ('table','view') AND name=?1 "
                                       "COLLATE NOCASE"),
                        {name});
        if (!kind.isValid() || name.isEmpty())
            throw EngineError::standard(Err::ObjectNotFound, name);
        m_sourceStatement = QStringLiteral("SELECT * FROM ") + sql::quoteId(name);
    }
    prepare(QStringLiteral("SELECT * FROM (") + m_sourceStatement + QLatin1Char(')'));
    for (int i = 0; i < m_statement->statement.columnCount(); ++i)
        m_columns << m_statement->statement.columnName(i);
}

RowReader::~RowReader() = default;

void RowReader::prepare(const QString &statement)
{
    auto prepared = std::make_unique<Prepared>();
    prepared->statement = sql::Statement(m_db.handle(), statement);
    if (prepared->statement.parameterCount() > 0)
        throw EngineError::standard(Err::TooFewParameters, QString::number(prepared->statement.parameterCount()));
    // Assigned only after the checks, so a sortBy that fails leaves the earlier statement in
    // place.
    m_statement = std::move(prepared);
}

int RowReader::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void RowReader::sortBy(const QList<SortKey> &keys)
{
    if (keys.isEmpty())
        return;
    QStringList terms;
    for (const SortKey &key : keys) {
        const int column = columnIndex(key.field);
        if (column < 0)
            throw EngineError::standard(Err::ItemNotFound, key.field);
        const QString id = sql::quoteId(m_columns[column]);
        // The term (col < 0) is 0 for today and later and 1 for past days, so 0, 1, 2 sort before
        // -364 ... -1; the DESC below applies only to the column term.
        if (key.upcomingFirst)
            terms << QStringLiteral("(%1 < 0)").arg(id);
        terms << id + QStringLiteral(" COLLATE mv_fold") + (key.descending ? QStringLiteral(" DESC") : QString());
    }
    prepare(QStringLiteral("SELECT * FROM (") + m_sourceStatement + QStringLiteral(") ORDER BY ")
            + terms.join(QStringLiteral(", ")));
}

bool RowReader::next() { return m_statement->statement.step(); }

QVariant RowReader::value(int column) const { return m_statement->statement.column(column); }

} // namespace mv
