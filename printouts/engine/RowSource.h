#pragma once

#include <QStringList>
#include <QVariant>

#include <memory>

namespace mv {

class Database;
struct ReportTemplate;

// The rows a report prints, one at a time: from the data base, or from a data file beside
// the template.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual const QStringList &columns() const = 0;
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;

    // The column of that name (case ignored), or -1.
    int columnIndex(const QString &name) const;

    // Opens the template's source, sorted as the template says.
    static std::unique_ptr<RowSource> open(const ReportTemplate &report, const QString &templateFolder, Database &db);
};

} // namespace mv
