#pragma once

#include "ui/ReportRunner.h"

#include <QDate>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QGroupBox;
class QLabel;
class QTimer;
class QMenu;
class QToolBar;

namespace mv {

class CommandTable;
class DataControl;
class DataGrid;

// The reminder list: the due appointments and to-do items above, the due occasions of the
// people in the address book below. The caller opens the two record sets into the program
// state and sets the report options; the window shows them, lets the user tick tasks as
// completed, print, mail, dial and send a greeting, and on closing deletes the completed tasks
// and closes the record sets. The same window serves Memvora and the Reminder program.
class FrmReminder : public QMainWindow {
    Q_OBJECT
public:
    // LoadLater builds the window only, for a caller that reads the lists meanwhile and then
    // calls loadLists(); LoadNow shows the lists already opened.
    enum class Lists { LoadNow, LoadLater };

    explicit FrmReminder(QWidget *parent = nullptr, Lists lists = Lists::LoadNow);
    ~FrmReminder() override;

    // Shows the lists opened into the program state. False, once the window has told why and
    // marked itself as failed to load, when it cannot; such a window is never shown.
    bool loadLists();

    DataGrid *toDoGrid() const { return m_toDoGrid; }
    DataGrid *occasionGrid() const { return m_occasionGrid; }

    // The commands, each the one handler of its menu item, pop-up item and tool.
    void print(ReportRunner::Output output);
    void sendMail();
    void dial();
    void sendGreeting();
    void runToolbarKey(const QString &key);

    // The addresses of the listed people, in list order, separated by ";".
    QStringList mailAddresses() const;
    // The dialer's entries of a list (name, tab, number) for each row with a number; the
    // current row of the list stays where it is.
    QStringList dialerEntries(const DataGrid *source) const;
    // The grid that has the keyboard focus, or null.
    DataGrid *focusedGrid() const;

Q_SIGNALS:
    // The window has closed: completed tasks are purged and the record sets are closed.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool build();
    void addCommands();
    void buildMenus();
    void buildToolbar();
    void buildFrames();
    void setUpToDoGrid();
    void setUpOccasionGrid();
    void placeFrames();
    void storeTicks();
    void reportLoadFailure(const std::exception &error);
    void showToday();
    void followTheDay();

    std::unique_ptr<CommandTable> m_commands;
    QToolBar *m_toolbar = nullptr;
    QMenu *m_popup = nullptr;
    QWidget *m_central = nullptr;
    QLabel *m_todaysDate = nullptr;
    QGroupBox *m_toDoFrame = nullptr;
    QGroupBox *m_occasionFrame = nullptr;
    DataControl *m_toDoControl = nullptr;
    DataControl *m_occasionControl = nullptr;
    DataGrid *m_toDoGrid = nullptr;
    DataGrid *m_occasionGrid = nullptr;
    QDate m_shownDay; // the day the date and the lists are of
    QTimer *m_dayTimer = nullptr; // looks for a new day: the window may stay open past midnight
    bool m_closed = false;
    bool m_soundDue = false; // the reminder sound, played once the window has first painted
};

} // namespace mv
