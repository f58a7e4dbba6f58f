#pragma once

#include <QDialog>
#include <QList>

#include <chrono>

class QCheckBox;
class QGroupBox;
class QSpinBox;
class QTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace mv {

class ModemSearch;
class SyncOptionsTab;

// The options: the user's settings row on six tabs, and the sync account on a seventh. Everything is read when the
// window loads and written in one edit of the row on Apply, OK or the close box; Cancel writes nothing. A change to a
// setting that counts only from the next start (sort order, reminders at start-up, tool tips, preloading) ends the save
// with a notice to restart Memvora.
class FrmOptions : public QDialog {
    Q_OBJECT
public:
    explicit FrmOptions(QWidget *parent = nullptr);
    ~FrmOptions() override;

    // Some setting was changed since the last save.
    bool isChanged() const { return m_changed; }
    // A changed setting counts only after a restart.
    bool needsRestart() const { return m_restart; }
    // The Com button selected last.
    int selectedPort() const { return m_selectedPort; }
    bool isSearching() const;

    // The commands of the buttons.
    void apply();
    void cancel();
    void autoDetectModem();

    // Writes every setting from the controls; false after reporting a failure.
    bool saveOptions();

    // Test seam: a shorter wait on each port during the modem search.
    void setModemAnswerWait(std::chrono::milliseconds wait);

    // Cancel: the Escape key closes without saving, as the Cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *personalTab();
    QWidget *remindersTab();
    QGroupBox *duringTheDayFrame(QWidget *tab);
    QWidget *viewTab();
    QWidget *dialerTab();
    QWidget *mailTab();
    QWidget *generalTab();
    QLineEdit *textBox(int index, const QString &field, int maxLength);
    QCheckBox *checkBox(const char *name, const QString &caption, bool needsRestart);
    QRadioButton *optionButton(const char *name, const QString &caption, bool needsRestart);

    bool loadOptions();
    void openSettings();
    void showSettings();
    void markChanged(bool needsRestart);
    void clearFlags();

    QTabWidget *m_tabOptions;
    QList<QLineEdit *> m_txtFields;
    QCheckBox *m_chkShowReminders;
    QCheckBox *m_chkStartAtLogin;
    // The resident reminder's settings (MvResidentSettings).
    QCheckBox *m_chkRemindDuringDay;
    QSpinBox *m_txtLeadMinutes;
    QSpinBox *m_txtSnoozeMinutes;
    QTimeEdit *m_txtMorningTime;
    QRadioButton *m_optFirstName;
    QRadioButton *m_optLastName;
    QRadioButton *m_optFormView;
    QRadioButton *m_optTabularView;
    QCheckBox *m_chkUseWin95Dialer;
    QList<QRadioButton *> m_optComPort; // Com1 to Com4 at 0 to 3
    QPushButton *m_cmdAutoDetect;
    QRadioButton *m_optMAPI;
    QRadioButton *m_optWebDial;
    QCheckBox *m_chkShowToolTips;
    QCheckBox *m_chkPlaySounds;
    QCheckBox *m_chkPreLoadForms;
    SyncOptionsTab *m_syncTab;
    QPushButton *m_cmdOK;
    QPushButton *m_cmdCancel;
    QPushButton *m_cmdApply;
    QPushButton *m_cmdHelp;
    ModemSearch *m_commFindPort;

    bool m_changed = false;
    bool m_restart = false;
    int m_selectedPort = 1;
};

} // namespace mv
