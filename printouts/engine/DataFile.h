#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mv {

// A table of the program's own data (a CSV file with a header row) that a report reads.
class DataFile {
public:
    static DataFile read(const QString &path);
    const QStringList &columns() const { return m_columns; }
    const QList<QStringList> &rows() const { return m_rows; }

private:
    QStringList m_columns;
    QList<QStringList> m_rows;
};

} // namespace mv
