#pragma once

#include "ui/records/RecordWindow.h"

#include <QHash>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolBar;

namespace mv {

class DataCombo;
class DataControl;
class OccasionsGrid;

// The editor of the people in the address book (TblNameAddress): one person at a time, with
// the person's occasions in the grid below. The record protocol (mode word, commands, the
// check before leaving a person, closing) is the record-window base's; this window adds the
// person's boxes, the occasions, the lookup lists, and its own commands.
class FrmNameAddress : public RecordWindow {
    Q_OBJECT
public:
    explicit FrmNameAddress(QWidget *parent = nullptr);
    ~FrmNameAddress() override;

    void refreshRecords();
    void quickSort(bool ascending);
    void find();
    void print(bool preview);
    void dial();
    void sendMail();
    void cut();
    void copy();
    void paste();

    // The dialer's entries for the current person: a label, a tab and the number, for each of
    // the home, mobile and work telephone numbers the person has.
    QStringList dialerEntries() const;

protected:
    void commitInput() override;
    bool hasPendingRows() const override;
    QString saveRefusal(bool needsWrite) const override;
    QString leaveQuestion(bool needsWrite) const override;
    bool writeRecord() override;
    void discardChanges() override;
    void afterNewRecord() override;
    void enableEntries(bool enable) override;
    void showEmpty() override;
    void unloadWindow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addCommands();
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
    bool firstNameBlank() const;
    QWidget *focusedControl() const;
    void noteGridChange();
    // Writes a new person before its first occasion row; false when refused or failed (the
    // user has been told).
    bool writeNewPersonFirst();
    bool writePerson();
    void loadOccasions();
    void showOccasionsOfCurrent();

    void addLookupValue(DataControl *lookup, const QString &letter, const QString &value, bool &accept);

    bool m_loading = false;

    DataControl *m_names = nullptr;
    DataControl *m_prefixes = nullptr;
    DataControl *m_relationships = nullptr;
    DataControl *m_occasionKinds = nullptr;
    DataControl *m_occasions = nullptr;
    OccasionsGrid *m_occasionsGrid = nullptr;

    QGroupBox *m_frameName = nullptr;
    QGroupBox *m_frameDetails = nullptr;
    QGroupBox *m_frameGrid = nullptr;
    QTabWidget *m_tabs = nullptr;
    DataCombo *m_prefix = nullptr;
    DataCombo *m_relationship = nullptr;
    QCheckBox *m_includeInLabels = nullptr;
    QLineEdit *m_nameId = nullptr;
    QHash<int, QWidget *> m_textBoxes; // txtFields by index
    QToolBar *m_toolbar = nullptr;
};

} // namespace mv
