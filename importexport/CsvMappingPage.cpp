/*
 * Builds a three-column table that shows, for each column of a CsvColumnMapping, the header name,
 * an example value and a combo box of all import targets. show fills it anew each time it is
 * called and keeps only a pointer to the mapping it was given. Every combo change writes the
 * chosen target straight into that mapping by column index, so the mapping must stay alive as long
 * as the combos can still change.
 */
#include "importexport/CsvMappingPage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mv {

using interchange::CsvTarget;

namespace {
// Table column indices, used both for setItem and for the header's resize modes; their order
// matches the header labels.
enum Column { ColumnName, Example, Target };
}

CsvMappingPage::CsvMappingPage(QWidget *parent) : QWidget(parent), m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("pageMapping"));
    auto *intro = new QLabel(QStringLiteral("Choose where each column of the file goes in the address book. "
                                            "Columns set to \"%1\" are left out.")
                                 .arg(interchange::csvTargetLabel(CsvTarget::Ignore)),
                             this);
    intro->setWordWrap(true);
    m_table->setObjectName(QStringLiteral("grdMapping"));
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Column in the file"), QStringLiteral("Example"), QStringLiteral("Import into")});
    m_table->verticalHeader()->setVisible(false);
    // Nothing can be selected or edited, so the combo boxes are the only controls that react.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(ColumnName, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(Example, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(Target, QHeaderView::ResizeToContents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(intro);
    layout->addWidget(m_table, 1);
}

void CsvMappingPage::show(interchange::CsvColumnMapping *mapping, const QStringList &example)
{
    m_mapping = mapping;
    m_table->clearContents();
    m_table->setRowCount(mapping->columnCount());
    const QList<CsvTarget> targets = interchange::csvTargets();
    int rowHeight = 0;
    for (int column = 0; column < mapping->columnCount(); ++column) {
        // value() gives an empty name for a column past the end of the header.
        m_table->setItem(column, ColumnName, new QTableWidgetItem(mapping->header().value(column)));
        // An example row shorter than the header leaves later cells empty; simplified collapses
        // line breaks and runs of spaces for the cell, and the tooltip keeps the text unchanged.
        auto *exampleItem = new QTableWidgetItem(example.value(column).simplified());
        exampleItem->setToolTip(example.value(column));
        m_table->setItem(column, Example, exampleItem);
        auto *choice = new QComboBox(m_table);
        choice->setObjectName(QStringLiteral("cmbTarget_%1").arg(column));
        // Each item carries the target's integer value, which the lambda converts back to a
        // CsvTarget.
        for (const CsvTarget target : targets)
            choice->addItem(interchange::csvTargetLabel(target), int(target));
        // The preselected target is found by its position in the same list the items were added
        // from.
        choice->setCurrentIndex(int(targets.indexOf(mapping->target(column))));
        // The handler is connected only after the initial index is set, so preselecting does not
        // call setTarget.
        connect(choice, &QComboBox::currentIndexChanged, this, [this, column, choice] {
            if (m_mapping)
                m_mapping->setTarget(column, CsvTarget(choice->currentData().toInt()));
        });
        m_table->setCellWidget(column, Target, choice);
        // The tallest combo's size hint sets the row height, so no combo is cut off.
        rowHeight = qMax(rowHeight, choice->sizeHint().height());
    }
    // Every row as high as its list of choices, the same for all.
    if (rowHeight > 0)
        m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
}

} // namespace mv
