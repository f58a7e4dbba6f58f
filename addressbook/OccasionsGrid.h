#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace mv {

class DataControl;
class DataGrid;
class DropDown;

// The occasions of the person a name editor shows (TblSpecOccDetails), in the grid under the
// person: which person's rows it shows, the checks of a date cell and of a row before it is
// stored, storing and dropping the row being typed. A day and month typed without a year make
// a date whose year is unknown (core/engine/YearlessDate.h).
//
// A row is only ever stored for the person it was typed for: the grid remembers whose rows
// it shows, and a row still pending when the grid is asked to show another person's is
// dropped, never stored under the other person.
class OccasionsGrid : public QObject {
    Q_OBJECT
public:
    // `occasions` is the grid's data control, `kinds` the list of occasion kinds for the
    // drop-down of the occasion column; `window` is the editor that holds the grid.
    OccasionsGrid(DataGrid *grid, DataControl *occasions, DataControl *kinds, QWidget *window);

    DataGrid *grid() const { return m_grid; }
    DropDown *kindList() const { return m_kinds; }

    // Called before a row is stored while its person may not be written yet: writes the
    // person and answers whether the row may go on (false: refused, the user has been told).
    void setWriteOwnerFirst(std::function<bool()> write) { m_writeOwnerFirst = std::move(write); }

    // Shows the rows of one person (also of a new person not written yet).
    void showOccasionsOf(qint64 nameId);
    // With nobody in the book there is nobody whose occasions could show.
    void clear();
    qint64 owner() const { return m_owner; }

    // Takes the value of a cell still being typed in.
    void commitCellEdit();
    bool hasPendingRow() const;
    // What Save and the check before leaving a person say of the pending row; empty when it
    // may be stored.
    QString pendingRowProblem() const;
    // Stores the pending row for its person; false when the row check refused it.
    bool storePendingRow();
    void dropPendingRow();

Q_SIGNALS:
    // The user changed a cell.
    void changed();

private:
    enum class RowFault { None, Date, Occasion };
    RowFault pendingRowFault() const;
    void checkDateCell(int column, const QVariant &oldValue, bool &cancel);
    void checkRow(bool &cancel);

    DataGrid *m_grid;
    DataControl *m_occasions;
    DropDown *m_kinds;
    qint64 m_owner = 0;
    std::function<bool()> m_writeOwnerFirst;
};

} // namespace mv
