#pragma once

#include <QHash>
#include <QMainWindow>
#include <QStringList>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolBar;

namespace mv {

class DataCombo;
class DataControl;
class DataGrid;
class DropDown;

// The editor of the people in the address book (TblNameAddress): one person at a time, with
// the person's occasions in the grid below. It keeps a mode word ("", "AddMode", "EditMode",
// "No Record") that decides which commands are offered and how leaving a record is checked.
class FrmNameAddress : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString AddMode = QStringLiteral("AddMode");
    static inline const QString EditMode = QStringLiteral("EditMode");
    static inline const QString NoRecord = QStringLiteral("No Record");

    explicit FrmNameAddress(QWidget *parent = nullptr);
    ~FrmNameAddress() override;

    const QString &mode() const { return m_mode; }

    // The commands. Menu items, pop-up items and toolbar tools all run these.
    void newRecord();
    void saveRecord();
    void undoRecord();
    void deleteRecord();
    void goFirst();
    void goLast();
    void goNext();
    void goPrevious();
    void refreshRecords();
    void quickSort(bool ascending);
    void find();
    void print(bool preview);
    void dial();
    void sendMail();
    void cut();
    void copy();
    void paste();
    void runToolbarKey(const QString &key);
    // Enables the commands that depend on the mode word.
    void refreshCommands();

    // The dialer's entries for the current person: a label, a tab and the number, for each of
    // the home, mobile and work telephone numbers the person has.
    QStringList dialerEntries() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildFrames();
    QWidget *buildNameFrame();
    QWidget *buildDetailsFrame();
    QWidget *buildGridFrame();
    QLineEdit *textBox(int index);
    QLabel *label(int index, const QString &caption, QWidget *buddy);
    void setTabOrderChain();
    void connectFieldEvents();

    void load();
    void loadFailed(int number, const QString &description);
    void setMode(const QString &mode);
    void enableEntries(bool enable);
    bool namesEmpty() const;
    bool firstNameBlank() const;
    QWidget *focusedControl() const;

    // The leave-record check of the names data control.
    void checkLeavingRecord(int &action, bool &save);
    void discardOrStay(const QString &question, int &action, bool &save);
    void discardChanges();
    void showEmptyBook();
    void noteFieldChange(QWidget *control);

    // Occasions of the current person.
    void loadOccasions();
    void showOccasionsOf(qint64 nameId);
    void clearOccasions();
    enum class RowFault { None, Date, Occasion };
    RowFault occasionRowFault() const;
    QString occasionRowProblem() const;
    bool refusedForBlankFirstName();
    void checkOccasionRow(bool &cancel);
    void checkDateCell(int column, const QVariant &oldValue, bool &cancel);
    void noteGridChange();

    void addLookupValue(DataControl *lookup, const QString &letter, const QString &value, bool &accept);
    void showPopupMenu(const QPoint &globalPosition);
    void closeRecordsets();

    QString m_mode;
    bool m_loading = false;

    DataControl *m_names = nullptr;
    DataControl *m_prefixes = nullptr;
    DataControl *m_relationships = nullptr;
    DataControl *m_occasionKinds = nullptr;
    DataControl *m_occasions = nullptr;

    QGroupBox *m_frameName = nullptr;
    QGroupBox *m_frameDetails = nullptr;
    QGroupBox *m_frameGrid = nullptr;
    QTabWidget *m_tabs = nullptr;
    DataCombo *m_prefix = nullptr;
    DataCombo *m_relationship = nullptr;
    QCheckBox *m_includeInLabels = nullptr;
    QLineEdit *m_nameId = nullptr;
    QHash<int, QWidget *> m_textBoxes; // txtFields by index
    DataGrid *m_grid = nullptr;
    DropDown *m_occasionList = nullptr;

    QToolBar *m_toolbar = nullptr;
    QMenu *m_popup = nullptr;
    QHash<QString, QAction *> m_actions; // by object name: menu items, tools and pop-up items
};

} // namespace mv
