/*
 * Lays out a caption, a read-only table of the people an import preview kept, a box of problems
 * and warnings, and a bold summary line, top to bottom. The constructor builds and styles the
 * widgets once. show() refills all of them from a BookImport::Preview and takes every cell, notice
 * line and summary sentence from ImportTexts. show() can be called again for another preview,
 * since it clears the table and sets its row count afresh each time.
 */
#include "importexport/ImportPreviewPage.h"

#include "importexport/ImportTexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mv {

using interchange::ImportEntry;

namespace {
// The enumerators double as indexes into the table's columns and into each row's list of texts, so
// their order must match the header labels set below; ColumnCount is the number of columns.
enum Column { Name, Email, Phone, Occasions, Action, ColumnCount };
}

ImportPreviewPage::ImportPreviewPage(QWidget *parent)
    : QWidget(parent),
      m_shown(new QLabel(this)),
      m_table(new QTableWidget(this)),
      m_noticesLabel(new QLabel(QStringLiteral("Problems and warnings:"), this)),
      m_notices(new QPlainTextEdit(this)),
      m_summary(new QLabel(this))
{
    setObjectName(QStringLiteral("pagePreview"));
    m_shown->setObjectName(QStringLiteral("lblShown"));
    m_shown->setWordWrap(true);
    m_table->setObjectName(QStringLiteral("grdPreview"));
    m_table->setColumnCount(ColumnCount);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("E-mail"), QStringLiteral("Phone"),
                                        QStringLiteral("Occasions"), QStringLiteral("Action")});
    m_table->verticalHeader()->setVisible(false);
    // Cells cannot be edited and a click selects a whole row, since the table only reports what
    // the import will do.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each cell stays on one line and is cut at the right with an ellipsis; the tooltip set in
    // show() keeps the full text.
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    // The action says the most; it takes the room left over, and a tip holds what does not fit.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_noticesLabel->setObjectName(QStringLiteral("lblNotices"));
    m_notices->setObjectName(QStringLiteral("txtNotices"));
    m_notices->setReadOnly(true);
    // Caps the box at 90 pixels, so a long list of notices scrolls inside it instead of taking
    // height from the table.
    m_notices->setMaximumHeight(90);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    QFont bold = m_summary->font();
    bold.setBold(true);
    m_summary->setFont(bold);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shown);
    // Only the table has a stretch factor, so it takes any extra height while the labels and the
    // notices box keep their own.
    layout->addWidget(m_table, 1);
    layout->addWidget(m_noticesLabel);
    layout->addWidget(m_notices);
    layout->addWidget(m_summary);
}

void ImportPreviewPage::show(const interchange::BookImport::Preview &preview)
{
    const QLocale locale;
    const int shown = int(preview.entries.size());
    // The caption gives both counts only when the preview kept fewer people than the file holds:
    // 100 kept of 250 gives "The first 100 of the 250 people in the file:".
    m_shown->setText(shown < preview.total ? QStringLiteral("The first %1 of the %2 people in the file:")
                                                 .arg(locale.toString(shown), locale.toString(preview.total))
                                           : QStringLiteral("The people in the file:"));
    // clearContents deletes the old items but keeps the headers; setRowCount then fits the new
    // entries, and zero entries leave an empty table.
    m_table->clearContents();
    m_table->setRowCount(shown);
    for (int row = 0; row < shown; ++row) {
        const ImportEntry &entry = preview.entries[row];
        const QStringList texts = {ImportTexts::personName(entry.record), entry.record.emailAddress.trimmed(),
                                   ImportTexts::phone(entry.record), ImportTexts::occasions(entry.record),
                                   ImportTexts::action(entry)};
        for (int column = 0; column < ColumnCount; ++column) {
            // The table takes ownership of each item.
            auto *item = new QTableWidgetItem(texts[column]);
            item->setToolTip(texts[column]);
            m_table->setItem(row, column, item);
        }
    }
    // Columns as wide as their texts, within reason, so that the action keeps its room; a tip
    // holds a text cut short.
    m_table->resizeColumnsToContents();
    // Caps are counted in average character widths: 30 for name, e-mail and phone, and 46 for
    // occasions. With 7-pixel characters, a name column is at most 210 pixels. The Action column
    // is left out of the loop because it stretches.
    const int character = fontMetrics().averageCharWidth();
    for (int column = 0; column < Action; ++column) {
        // A birthday and an anniversary side by side take more than a name.
        const int widest = character * (column == Occasions ? 46 : 30);
        // qMin only narrows a column, so a column with short texts keeps its content width.
        m_table->setColumnWidth(column, qMin(m_table->columnWidth(column), widest));
    }

    const QStringList notices = ImportTexts::notices(preview.summary);
    m_notices->setPlainText(notices.join(QLatin1Char('\n')));
    // An empty list hides both the label and the box.
    m_noticesLabel->setVisible(!notices.isEmpty());
    m_notices->setVisible(!notices.isEmpty());
    m_summary->setText(ImportTexts::willHappen(preview.summary));
}

} // namespace mv
