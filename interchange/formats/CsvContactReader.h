#pragma once

#include "interchange/formats/ContactRecord.h"
#include "interchange/formats/CsvColumnMapping.h"
#include "interchange/formats/CsvRecordReader.h"

#include <QIODevice>

#include <memory>
#include <optional>

namespace mv::interchange {

// The people of a CSV file, one row at a time, through a column mapping. The header row is
// skipped. A row that does not fit the header (fewer or more cells), a date that is not a date,
// text that is not UTF-8: the row is still read, with a notice for the summary. Blank rows are
// passed over.
//
// Dates are read in ISO form (1980-03-14, 19800314), without a year (--03-14, --0314, 03-14), with
// a month's name (March 14, 1980) or as day, month and year in either order (14/03/1980,
// 3/14/80, 14.03.1980). When both day and month could be the month (04/03/1980), the order the
// file's earlier dates showed decides (a 14/03 shows day first); before the file has shown one,
// a date with dots is day first and any other follows the user's locale. Two-digit years 00 to 29
// are this century's, 30 to 99 the last one's. A year of 1604, the placeholder some phones write,
// is a year nobody knows.
class CsvContactReader : public ContactReader {
public:
    CsvContactReader(std::unique_ptr<QIODevice> device, CsvColumnMapping mapping);

    Result next(ContactRecord &record, ReadProblem &problem) override;
    qint64 position() const override;
    qint64 size() const override;

    // A date as the files write it; nullopt when `text` is not one. `dayFirst` is the order for
    // a date whose day and month could be swapped; it is set when the date itself shows the order.
    static std::optional<PartialDate> parseDate(const QString &text, std::optional<bool> &dayFirst);

private:
    void fill(const CsvRecordReader::Record &row, ContactRecord &record);
    CsvTarget effectiveTarget(int column, const QStringList &cells) const;

    std::unique_ptr<QIODevice> m_device;
    CsvColumnMapping m_mapping;
    CsvRecordReader m_rows;
    bool m_headerRead = false;
    bool m_ended = false;
    std::optional<bool> m_dayFirst;
};

} // namespace mv::interchange
