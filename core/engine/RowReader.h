#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace mv {

class Database;

// Reads the rows of a table, a view or a saved query one at a time, without holding them:
// what printing a large address book needs. The record sets of the windows keep their rows;
// this reader keeps one.
class RowReader {
public:
    struct SortKey {
        QString field;
        bool descending = false;
        // Day counts from today: the days to come first (0, 1, 2, ...), then the days already
        // past (-364, ..., -1), as a list of what falls due reads.
        bool upcomingFirst = false;
    };

    // Raises the engine's errors: 3078 for a source that is neither table, view nor saved
    // query, 3061 for a saved query that needs parameters.
    RowReader(Database &db, const QString &source);
    ~RowReader();

    const QStringList &columns() const { return m_columns; }
    // The column of that name (case ignored), or -1.
    int columnIndex(const QString &name) const;
    // Orders the rows; texts are compared with case and accents ignored. Must come before the
    // first next(); every field must be one of columns().
    void sortBy(const QList<SortKey> &keys);
    bool next();
    QVariant value(int column) const;

private:
    void prepare(const QString &statement);

    Database &m_db;
    QString m_sourceStatement;
    QStringList m_columns;
    struct Prepared;
    std::unique_ptr<Prepared> m_statement;
};

} // namespace mv
