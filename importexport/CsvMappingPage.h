#pragma once

#include "interchange/formats/CsvColumnMapping.h"

#include <QStringList>
#include <QWidget>

class QTableWidget;

namespace mv {

// The page where the user says where each column of a CSV file goes: one row per column of the
// header, an example from the file's first row, and a list of the book's fields to choose from,
// set to what the automatic matching found. Each choice goes straight into the mapping.
class CsvMappingPage : public QWidget {
    Q_OBJECT
public:
    explicit CsvMappingPage(QWidget *parent = nullptr);

    // Shows `mapping`'s columns with `example` (the first row's values, possibly fewer); the
    // mapping must outlive the page's use of it.
    void show(interchange::CsvColumnMapping *mapping, const QStringList &example);
    QTableWidget *table() const { return m_table; }

private:
    QTableWidget *m_table;
    interchange::CsvColumnMapping *m_mapping = nullptr;
};

} // namespace mv
