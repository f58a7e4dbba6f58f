#pragma once

#include "core/WaitCursor.h"
#include "ui/records/CommandTable.h"
#include "ui/records/RecordMode.h"

#include <QMainWindow>
#include <QString>

#include <exception>
#include <optional>

class QMenu;
class QToolBar;

namespace mv {

class DataControl;

// What a record window says about itself.
struct RecordWindowTraits {
    QString objectName; // "FrmNameAddress"
    QString caption; // "Enter Name/Address details"
    int helpTopic = 0;
    QString loadErrorTitle; // title of the report when loading fails
    // The program-wide flag that says the window is shown; cleared when it only hides.
    bool *shownFlag = nullptr;
    // Whether the delete question's default answer is No.
    bool deleteDefaultsToNo = false;
    // What Delete asks before a record goes.
    QString deleteQuestion = QStringLiteral("Are you sure you want to delete this record and associated details?");
    // Whether the window may be loaded in advance, and then only hides when the user closes it.
    bool loadsInAdvance = true;
    // Whether a grid over the window's own records moves them by bookmark: such a move is the
    // user leaving a record, and is checked like any other.
    bool gridMovesRecords = false;
};

// The machinery every record window shares: one record at a time from a data control, the
// mode word, one command table that fills menus, toolbar and pop-up menu, the command-state
// refresh, New, Save, Undo and Delete, the moves with a beep at either end, the check before
// the current record is left, closing (a window loaded in advance only hides) and the
// handling of a failed load by error number.
//
// A window says what differs through the protected hooks: what makes its record unsavable,
// how it writes the record and whatever belongs to it, how it drops changes, what follows a
// move. Writing goes through one routine, writeRecord(), whatever asked for it: Save, the
// check before leaving a record, or a grid storing a row.
class RecordWindow : public QMainWindow {
    Q_OBJECT
public:
    ~RecordWindow() override;

    // The mode word as the window has always shown it: "", "AddMode", "EditMode", "No Record".
    QString mode() const { return modeWord(m_mode); }
    RecordMode recordMode() const { return m_mode; }
    // True when loading failed so badly that the window must not be shown (a damaged file).
    bool loadFailed() const { return m_loadFailed; }

    // The commands; menu items, pop-up items and toolbar tools run these.
    virtual void newRecord();
    virtual void saveRecord();
    virtual void undoRecord();
    virtual void deleteRecord();
    void goFirst();
    void goLast();
    void goNext();
    void goPrevious();
    // Enables the commands that depend on the mode word.
    void refreshCommands();
    // Shows the records as the data base has them now, after something else changed them (a
    // sync): the window's own Refresh. A record being added or changed here is left alone.
    void showChangesMadeElsewhere();

protected:
    RecordWindow(const RecordWindowTraits &traits, QWidget *parent = nullptr);

    const RecordWindowTraits &traits() const { return m_traits; }
    // Stops this window's handlers hearing from its children; a window's destructor calls it
    // first, as going away moves the focus and may still hand a cell being typed in to a grid.
    void detachHandlers();
    CommandTable &commands() { return m_commands; }
    // The data control of the window's records; its check before leaving a record is this
    // window's.
    void setRecords(DataControl *records);
    DataControl *records() const { return m_records; }
    bool recordsEmpty() const;

    void setMode(RecordMode mode);
    // Changes the mode word without refreshing the commands (in the middle of a step).
    void setModeQuietly(RecordMode mode) { m_mode = mode; }

    // ---- what a window says about its record -----------------------------------------------
    // Takes whatever is still being typed (a grid cell) into the record.
    virtual void commitInput() {}
    // Whether something belonging to the record is unsaved beside the bound controls (a
    // grid's pending row).
    virtual bool hasPendingRows() const { return false; }
    // Why the record cannot be written, as Save says it (empty: it can). `needsWrite` says
    // whether the record itself has changes to write.
    virtual QString saveRefusal(bool needsWrite) const = 0;
    // The same reason as the question before leaving the record asks it.
    virtual QString leaveQuestion(bool needsWrite) const = 0;
    // Writes the record and then whatever belongs to it; false when a check refused (the
    // user has been told). Engine errors reach the caller, who reports them under its title.
    virtual bool writeRecord() = 0;
    // Drops every unsaved change: edits are replaced by the stored values, a new record is
    // given up. Each step goes ahead even when an earlier one failed.
    virtual void discardChanges();
    // After New started a record (the counter of the new record can be read).
    virtual void afterNewRecord() {}
    // After the window has been emptied of records or filled again.
    virtual void enableEntries(bool enable);
    virtual void showEmpty();
    // Before the window closes or hides: unsaved changes are saved, or given up when the user
    // agrees; false keeps the window open. By default Save runs, and when the changes still
    // cannot be saved the user is asked whether to discard them.
    virtual bool settleChangesOnClose();
    // Closing for good: record sets closed, layout saved.
    virtual void unloadWindow() = 0;
    // The check the data control runs before it lets the window go: changes that can be
    // written are written, changes that cannot are given up when the user says Yes to
    // `leaveQuestion`; false keeps the window open (No, Cancel, or a write that failed and was
    // reported). A window whose close is this check returns it from settleChangesOnClose().
    bool settleByLeaveCheck();

    // ---- building the window ---------------------------------------------------------------
    // The File menu: the commands' states are brought up to date as it opens.
    void refreshCommandsOnOpen(QMenu *menu);
    // The Edit menu: as it opens, the commands' states and then Cut, Copy and Paste for the
    // control that has the focus; once it has closed, those three follow their commands again.
    void enableClipboardItemsOnOpen(QMenu *edit);

    // ---- field events --------------------------------------------------------------------
    // A bound control the user changed turns a record being browsed into one being edited; a
    // new record stays new, and an empty table has nobody to edit.
    void noteFieldChange(QWidget *control);
    // Selects the whole text of a text box, a memo or a lookup combo once the focus has settled
    // in it, so that typing replaces it (for a window's FocusIn handling).
    static void selectWholeText(QObject *box);

    // ---- load ----------------------------------------------------------------------------
    // The busy pointer of a load, held in `busy`: the arrow with the hourglass while the window
    // is loaded in advance (and the splash window may repaint), the hourglass otherwise.
    static void showLoadingPointer(std::optional<WaitCursor> &busy);
    // The last step of a load: with an empty table and tips on, the tip shows at once (with the
    // window's help topic), or is left to the main window while the window is loaded in
    // advance. Failures are logged.
    void offerTipWhenEmpty(const QString &tip);
    // Reports a failed load by its error number: lack of memory and a damaged data base have
    // their own boxes (the latter ends the program at once), error 20 and any failure while
    // loading in advance say nothing, anything else is the window's load error report.
    void reportLoadFailure(const std::exception &error);

    // ---- menus and toolbar -------------------------------------------------------------------
    // A menu on the menu bar (parent null) or a submenu, named for menu and item alike.
    QMenu *addMenu(QMenu *parent, const char *name, const QString &title);
    // The Edit menu's items follow the mode and the focused control while the menu is open,
    // and their commands again once it has closed (the keys stay live).
    void followEditMenu(QMenu *edit, QAction *cut, QAction *copy, QAction *paste);
    // The commands every record window shares with the main window: Exit, the help menu's
    // three items and About, under their menu item names; none stands on the toolbar.
    void addProgramCommands();
    // The window's toolbar of command tools, under its name.
    QToolBar *addCommandToolbar(const char *name, const QList<int> &groupStarts);

    // ---- pop-up menu ---------------------------------------------------------------------
    QMenu *popupMenu() const { return m_popup; }
    // The pop-up menu opens when the right button is released over these widgets.
    void offerPopupMenuOn(QWidget *widget);
    void showPopupMenu(const QPoint &globalPosition);

    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkLeavingRecord(int &action, bool &save);
    bool askDiscardOrStay(const QString &question, int &action, bool &save);
    void routeEditKeys(QWidget *now);

    RecordWindowTraits m_traits;
    CommandTable m_commands;
    DataControl *m_records = nullptr;
    RecordMode m_mode = RecordMode::Browse;
    bool m_loadFailed = false;
    QMenu *m_popup = nullptr;
};

} // namespace mv
