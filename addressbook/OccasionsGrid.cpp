/*
 * Binds a data grid to the occasion rows of one person and decides what of them may be stored. The
 * constructor sets up the four columns, the occasion drop-down and the grid's signals.
 * showOccasionsOf points the data control at one person's rows and remembers that person in
 * m_owner, which storePendingRow and checkRow write into the hidden NameID column. Two checks run
 * inside the grid's own update signals: checkDateCell turns a day and month without a year into a
 * yearless date or refuses the cell, and checkRow writes the person first and then refuses a row
 * without a valid date or occasion. pendingRowProblem gives the same verdict as text, for Save and
 * for leaving a person.
 */
#include "addressbook/OccasionsGrid.h"

#include "core/ErrorReport.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/engine/FieldType.h"
#include "core/engine/YearlessDate.h"
#include "ui/binding/DataControl.h"
#include "ui/binding/DataGrid.h"
#include "ui/binding/DropDown.h"

#include <QHeaderView>

namespace mv {

namespace {

// showOccasionsOf appends the NameID as a number, so NameID 42 gives "... WHERE NameID = 42".
const QString kOccasionsOf = QStringLiteral("SELECT * FROM TblSpecOccDetails WHERE NameID = ");

// The positions follow the order of the addColumn calls in the constructor.
enum Column { NameIdColumn = 0, DateColumn = 1, OccasionColumn = 2, NotesColumn = 3 };

// Said of a row without a valid date by every check of a row: Save, leaving the person, storing it.
const QString kInvalidDate = QStringLiteral("Date to Remember is Invalid - Cannot save changes");

// A value that is null, invalid, or text of blanks alone counts as blank, so a cell holding "   "
// is empty for every row check.
bool isBlank(const QVariant &value)
{
    return value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty();
}

// A value that is already a QDate is checked directly; any other value counts only when the text
// date parser accepts it.
bool isDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid();
    return FieldTypes::parseDate(value.toString()).isValid();
}

} // namespace

OccasionsGrid::OccasionsGrid(DataGrid *grid, DataControl *occasions, DataControl *kinds, QWidget *window)
    : QObject(window),
      m_grid(grid),
      m_occasions(occasions)
{
    // Find searches the occasions when the grid has the focus; quick sort refuses it.
    m_grid->setProperty("tag", QStringLiteral("TblSpecOccDetails"));
    m_grid->addColumn(QStringLiteral("NameID"), QStringLiteral("NameID"));
    m_grid->addColumn(QStringLiteral("Date to remember"), QStringLiteral("DateToRemember"));
    m_grid->addColumn(QStringLiteral("Occasion"), QStringLiteral("Occasion"));
    m_grid->addColumn(QStringLiteral("Notes / Plans"), QStringLiteral("Notes"));
    // NameID is never typed: it is filled from m_owner before a row is stored.
    m_grid->column(NameIdColumn).setVisible(false);
    // The format shows the month name and day only, so a date whose year is unknown reads the same
    // as any other.
    m_grid->column(DateColumn).setNumberFormat(QStringLiteral("MMMM d"));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumHeight(120);

    m_kinds = new DropDown(window);
    m_kinds->setObjectName(QStringLiteral("CmbOccasion"));
    m_kinds->setListSource(kinds);
    // The drop-down is attached again on every columnInit, not only once here.
    connect(m_grid, &DataGrid::columnInit, this, [this] { m_grid->column(OccasionColumn).setDropDown(m_kinds); });
    m_grid->setDataControl(m_occasions);

    connect(m_grid, &DataGrid::change, this, &OccasionsGrid::changed);
    // Direct connections make the checks run inside the grid's call, so the grid reads the cancel
    // flag they set before it goes on; a queued call would come too late.
    connect(m_grid, &DataGrid::beforeColumnUpdate, this, &OccasionsGrid::checkDateCell, Qt::DirectConnection);
    connect(m_grid, &DataGrid::beforeUpdate, this, &OccasionsGrid::checkRow, Qt::DirectConnection);
    connect(m_grid, &DataGrid::writeFailed, this, [](int number, const QString &description) {
        ErrorReport::show(number, description, QStringLiteral("Update Error"));
    });
}

void OccasionsGrid::showOccasionsOf(qint64 nameId)
{
    if (hasPendingRow()) {
        // Whoever moves the editor settles a pending row first; one still here was typed for
        // m_owner and must not reach anybody else.
        qCWarning(lcAddressBook) << "an occasion row typed for person" << m_owner << "was dropped on showing person"
                                 << nameId;
        // The row is cancelled before m_owner changes, so it cannot be stored under the person
        // shown next.
        m_grid->cancelUpdate();
    }
    m_owner = nameId;
    m_occasions->setRecordSource(kOccasionsOf + QString::number(nameId));
    m_occasions->refresh();
}

void OccasionsGrid::clear()
{
    // Errors while emptying are logged and swallowed, so m_owner is still reset afterwards.
    ignoringErrors(lcAddressBook(), "empty the occasions grid", [this] {
        m_grid->cancelUpdate();
        m_occasions->close();
    });
    m_owner = 0;
}

void OccasionsGrid::commitCellEdit() { m_grid->commitCellEdit(); }

bool OccasionsGrid::hasPendingRow() const { return m_grid->dataChanged(); }

OccasionsGrid::RowFault OccasionsGrid::pendingRowFault() const
{
    // The date is checked before the occasion, so a row with both faults reports the date.
    const QVariant date = m_grid->column(DateColumn).value();
    if (isBlank(date) || !isDate(date))
        return RowFault::Date;
    if (isBlank(m_grid->column(OccasionColumn).value()))
        return RowFault::Occasion;
    return RowFault::None;
}

QString OccasionsGrid::pendingRowProblem() const
{
    switch (pendingRowFault()) {
    case RowFault::Date: return kInvalidDate;
    case RowFault::Occasion: return QStringLiteral("Special Occasion cannot be blank - Cannot save changes");
    case RowFault::None: break;
    }
    return {};
}

bool OccasionsGrid::storePendingRow()
{
    // The owner is written into NameID just before updateRow, which runs checkRow through
    // beforeUpdate; a refusal there makes this return false.
    m_grid->column(NameIdColumn).setValue(m_owner);
    return m_grid->updateRow();
}

void OccasionsGrid::dropPendingRow()
{
    ignoringErrors(lcAddressBook(), "drop the pending occasion row", [this] {
        // With nothing changed there is nothing to cancel, so dropping is then a no-op.
        if (m_grid->dataChanged())
            m_grid->cancelUpdate();
    });
}

void OccasionsGrid::checkDateCell(int column, const QVariant &, bool &cancel)
{
    ignoringErrors(lcAddressBook(), "check a date cell", [&] {
        // The signal comes for every column; only the date cell has a check.
        if (column != DateColumn)
            return;
        const QVariant typed = m_grid->column(DateColumn).value();
        if (isDate(typed))
            return;
        // A day and month without a year ("3/14", "Mar 14", "--03-14") is a date whose year is
        // unknown: the cell holds it as the stored date, shown and edited without the year.
        if (const QDate yearless = YearlessDate::parse(typed.toString()); yearless.isValid()) {
            // The yearless date replaces the typed text, so the cell holds a QDate that isDate
            // accepts from then on.
            m_grid->column(DateColumn).setValue(yearless);
            return;
        }
        Messages::beep();
        Messages::show(QStringLiteral("Invalid date entered"), Msg::OkOnly | Msg::Information,
                       QStringLiteral("Date entry error"));
        cancel = true; // the cell holds its old value again
    });
}

void OccasionsGrid::checkRow(bool &cancel)
{
    try {
        // The person the row belongs to is written first, so that the row can refer to it.
        if (m_writeOwnerFirst && !m_writeOwnerFirst()) {
            // Refusing here keeps the row back; the person-writing callback has already told the
            // user why.
            cancel = true;
            return;
        }
        // Only a blank NameID is filled, so a row that already carries an id keeps it.
        if (isBlank(m_grid->column(NameIdColumn).value()))
            m_grid->column(NameIdColumn).setValue(m_owner);
        QString problem;
        switch (pendingRowFault()) {
        case RowFault::Date: problem = kInvalidDate; break;
        // The wording differs from pendingRowProblem's for the same fault.
        case RowFault::Occasion: problem = QStringLiteral("Occasion cannot be blank"); break;
        case RowFault::None: break;
        }
        if (!problem.isEmpty()) {
            Messages::beep();
            Messages::show(problem, Msg::OkOnly | Msg::Exclamation, QStringLiteral("Update error"));
            cancel = true;
            // Besides refusing the update, the row's edits are cancelled.
            m_grid->cancelUpdate();
        }
    } catch (const std::exception &error) {
        cancel = true;
        ErrorReport::show(error, QStringLiteral("Update Error"));
    }
}

} // namespace mv
