/*
 * Gives the report its rows through one interface, from either of two kinds of source. open picks
 * a data file, resolved against the template's folder, when the template names sourceFile, and
 * otherwise a database reader sorted as the template says. Both kinds of source begin before the
 * first row, so next() must return true before value() is read. columnIndex is shared by both and
 * matches names without case.
 */
#include "printouts/engine/RowSource.h"

#include "core/engine/RowReader.h"
#include "printouts/engine/DataFile.h"
#include "printouts/engine/ReportTemplate.h"

#include <QDir>

namespace mv {

namespace {

class DataBaseRows : public RowSource {
public:
    DataBaseRows(Database &db, const ReportTemplate &report) : m_reader(db, report.source)
    {
        // If any sort key names a column that does not exist, sorting is skipped entirely; the
        // unknown name is left for ReportContext's check of the template's fields.
        for (const RowReader::SortKey &key : report.sort)
            if (m_reader.columnIndex(key.field) < 0)
                return; // reported with the template's other unknown fields
        m_reader.sortBy(report.sort);
    }
    const QStringList &columns() const override { return m_reader.columns(); }
    bool next() override { return m_reader.next(); }
    QVariant value(int column) const override { return m_reader.value(column); }

private:
    RowReader m_reader;
};

// The program's own tables, kept in the order of the file. A value written as a whole number
// is a number, so that selections can compare it.
class FileRows : public RowSource {
public:
    explicit FileRows(const QString &path) : m_data(DataFile::read(path)) {}
    const QStringList &columns() const override { return m_data.columns(); }
    // m_row starts at -1, so the first next() reaches row 0; it returns false after the last row.
    bool next() override { return ++m_row < m_data.rows().size(); }
    QVariant value(int column) const override
    {
        const QStringList &row = m_data.rows().at(m_row);
        // A short row gives null for its missing cells, as does a negative column.
        if (column < 0 || column >= row.size())
            return {};
        bool number = false;
        // "007" becomes the number 7, while "7.5" or "Main St" stays text.
        const qlonglong asNumber = row[column].toLongLong(&number);
        return number ? QVariant(asNumber) : QVariant(row[column]);
    }

private:
    DataFile m_data;
    qsizetype m_row = -1;
};

} // namespace

int RowSource::columnIndex(const QString &name) const
{
    const QStringList &names = columns();
    // This is a linear scan, and the first name that matches wins.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::unique_ptr<RowSource> RowSource::open(const ReportTemplate &report, const QString &templateFolder, Database &db)
{
    // QDir::filePath resolves a relative name against the template's folder and leaves an absolute
    // one as it is.
    if (!report.sourceFile.isEmpty())
        return std::make_unique<FileRows>(QDir(templateFolder).filePath(report.sourceFile));
    return std::make_unique<DataBaseRows>(db, report);
}

} // namespace mv
