#pragma once

#include "ui/records/RecordWindow.h"

class QLabel;
class QToolBar;

namespace mv {

class DataControl;
class ToDoForm;
class ToDoGrid;

// The appointments and to-do list (TblToDoList), ordered by follow-up date, in one of two
// views of the same record set: one entry at a time in the form view, all entries in the grid
// of the tabular view. The record protocol (mode word, commands, the check before leaving an
// entry, closing) is the record-window base's; this window adds the two views and the switch
// between them, the follow-up date that every entry needs, and its own commands.
class FrmToDoList : public RecordWindow {
    Q_OBJECT
public:
    explicit FrmToDoList(QWidget *parent = nullptr);
    ~FrmToDoList() override;

    bool isFormView() const { return m_formView; }
    // Shows the form view or the tabular view; what was typed and not saved goes along.
    void switchView(bool formView);

    void saveRecord() override;
    void refreshRecords();
    void quickSort(bool ascending);
    void find();
    void print(bool preview);
    void cut();
    void copy();
    void paste();

protected:
    void commitInput() override;
    QString saveRefusal(bool needsWrite) const override;
    QString leaveQuestion(bool needsWrite) const override;
    bool writeRecord() override;
    void afterNewRecord() override;
    bool settleChangesOnClose() override;
    void unloadWindow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addCommands();
    void buildMenus();
    void buildArea();
    void connectEvents();
    void load();
    void layoutView();

    // What the view on screen shows for a field (as typed, or as stored).
    QVariant shownValue(const QString &field) const;
    bool followUpDateValid() const;
    // An entry date that is no date becomes today's.
    void fillEntryDate();

    void noteFormChange(QWidget *box);
    void noteGridChange();
    void noteArrival();
    // The field of the focused control: the grid's current column, else the control's tag.
    QString focusedField() const;

    DataControl *m_records = nullptr;
    ToDoForm *m_form = nullptr;
    ToDoGrid *m_grid = nullptr;
    QWidget *m_area = nullptr;
    QLabel *m_todaysDate = nullptr;
    QToolBar *m_toolbar = nullptr;
    bool m_formView = true;
    // Set while Save writes: only Save moves to the entry written.
    bool m_saving = false;
};

} // namespace mv
