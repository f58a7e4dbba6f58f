#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace mv {

class DataControl;
class Recordset;

// What the find dialog and its callers share for the whole run of the program.
struct FindState {
    Recordset *recordset = nullptr; // the record set searched, while the dialog is shown
    DataControl *control = nullptr; // the data control bound to it, when there is one: moves go through it
    QString field; // the field searched
    QString lastValue; // the text last searched for, shown again next time
    bool criteriaChanged = false;
    bool occasionSearch = false; // the editor searches occasions: bring it to the person found
    DataControl *namesControl = nullptr; // the editor's names, positioned after an occasion search

    static FindState &instance();
};

// The modal dialog that searches one field of a record set and moves to the next match.
class FrmFind : public QDialog {
    Q_OBJECT
public:
    // Stores the record set, its data control (may be null) and the field, then shows the
    // dialog modally; returns when it closes.
    static void open(Recordset *recordset, DataControl *control, const QString &field, QWidget *parent = nullptr);

    // Loads from the find state: caption, match kinds of the field, the last text. Takes the
    // help topic of `parent`'s window. Going, it lets go of the record set and the field.
    explicit FrmFind(QWidget *parent = nullptr);
    ~FrmFind() override;

    // The search routine behind both buttons: method "FindFirst" or "FindNext".
    void search(const QString &method);

private:
    void load();
    void textChanged();
    void findClicked(const QString &method);

    QLineEdit *m_txtFindWhat;
    QComboBox *m_cmbSearch;
    QComboBox *m_cmbMatch;
    QPushButton *m_cmdFindFirst;
    QPushButton *m_cmdFindNext;
    QPushButton *m_cmdClose;
};

} // namespace mv
