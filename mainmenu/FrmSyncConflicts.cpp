/*
 * Shows the open sync conflicts of the data base in a read-only table and lets the user dismiss
 * them one at a time. The constructor reads the conflicts once into m_conflicts and fills one grid
 * row per entry in list order, so a row number is also an index into the list. dismissSelected
 * keeps the two aligned by removing the same index from both, and only after the data base has
 * accepted the dismissal.
 */
#include "mainmenu/FrmSyncConflicts.h"

#include "core/ErrorReport.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mv {

FrmSyncConflicts::FrmSyncConflicts(Database &db, QWidget *parent)
    : QDialog(parent),
      m_db(db),
      m_conflicts(sync::SyncConflicts::open(db))
{
    setObjectName(QStringLiteral("FrmSyncConflicts"));
    setWindowTitle(QStringLiteral("Sync conflicts"));
    auto *intro = new QLabel(QStringLiteral("These fields were changed here and on the server both. Memvora kept "
                                            "the value they have here and sent it to the server; the server's "
                                            "value is also in the person's notes."),
                             this);
    intro->setWordWrap(true);

    // Five columns and one row per conflict read above; the rows are filled in the order of the
    // list.
    m_grid = new QTableWidget(int(m_conflicts.size()), 5, this);
    m_grid->setObjectName(QStringLiteral("grdConflicts"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Person"), QStringLiteral("Field"), QStringLiteral("Kept here"),
                                       QStringLiteral("Was on the server"), QStringLiteral("Noted on")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < m_conflicts.size(); ++row) {
        const sync::SyncConflict &c = m_conflicts.at(row);
        // The noting time is shown in the short date-time format of the user's locale.
        const QStringList cells = {c.itemName, c.field, c.localValue, c.serverValue,
                                   QLocale().toString(c.notedOn, QLocale::ShortFormat)};
        for (int column = 0; column < cells.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    m_grid->resizeColumnsToContents();
    // Selecting the first row gives Dismiss a current row to act on straight away.
    if (!m_conflicts.isEmpty())
        m_grid->selectRow(0);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_cmdDismiss = buttons->addButton(QStringLiteral("&Dismiss"), QDialogButtonBox::ActionRole);
    m_cmdDismiss->setObjectName(QStringLiteral("cmdDismiss"));
    // Dismiss has nothing to act on while the list is empty, both here and after the last
    // dismissal.
    m_cmdDismiss->setEnabled(!m_conflicts.isEmpty());
    connect(m_cmdDismiss, &QPushButton::clicked, this, &FrmSyncConflicts::dismissSelected);
    // The box's Close button rejects, so the dialog ends through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    resize(620, 320);
}

void FrmSyncConflicts::dismissSelected()
{
    const int row = m_grid->currentRow();
    // currentRow is -1 when no row is current; the upper bound also keeps the index inside the
    // list.
    if (row < 0 || row >= m_conflicts.size())
        return;
    // The list and the grid change only after the data base has dismissed the conflict; on failure
    // both stay as they are.
    try {
        sync::SyncConflicts::dismiss(m_db, m_conflicts.at(row).id);
    } catch (const std::exception &error) {
        ErrorReport::show(error, QStringLiteral("Sync conflicts error"));
        return;
    }
    m_conflicts.removeAt(row);
    m_grid->removeRow(row);
    m_cmdDismiss->setEnabled(!m_conflicts.isEmpty());
}

} // namespace mv
