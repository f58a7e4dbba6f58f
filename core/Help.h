#pragma once

#include <QList>
#include <QString>

class QApplication;
class QWidget;

namespace mv {

class FrmHelp;
class HelpFile;

// The topic numbers of Memvora.hlp that the programs open. Several windows and messages
// share a page where they are about the same thing.
namespace HelpTopic {
constexpr int MainMenu = 1000;          // main menu window, about window
constexpr int Welcome = 1001;           // first page of the contents
constexpr int NameEditor = 1002;        // name and address editor, its tip
constexpr int AddressBook = 1003;       // address book view, its tip
constexpr int ToDoList = 1004;          // appointments and to-do list
constexpr int TodaysReminders = 1005;   // reminder window for today, Reminder program
constexpr int MonthReminders = 1006;    // reminder window for the current month
constexpr int NextMonthReminders = 1007;
constexpr int Printouts = 1008;
constexpr int Utilities = 1009;         // maintenance window and the repair question
constexpr int DamagedDataBase = 1009;
constexpr int Options = 1010;
constexpr int OpeningDataBase = 1011;   // work group file and other opening failures
constexpr int TechnicalSupport = 1012;
constexpr int Greetings = 1042;
constexpr int Dialer = 1058;
constexpr int SendMail = 1061;          // e-mail launcher failure
constexpr int OpenWebSite = 1062;       // web launcher failure
constexpr int OutOfMemory = 1063;
constexpr int DialerProgram = 1069;     // telephony refused the call

// Every topic a window or message of the programs opens.
QList<int> used();
} // namespace HelpTopic

// The help of the three programs: the help file in the program directory shown in one help
// window, the F1 key in every window and message box, and the Help menu commands.
namespace Help {

// Sets the help file of the program and makes F1 work everywhere: in a window F1 opens the
// topic of the window (or of the nearest window above it that has one), in a message box the
// topic of the message. Call once at start-up; calling again only changes the help file.
void install(QApplication &app, const QString &helpFilePath);
QString helpFilePath();

// The help topic of a window, kept on the window itself.
void setTopic(QWidget *window, int topic);
// The topic of a widget: its own, else that of the nearest widget or window above it; 0 if none.
int topic(const QWidget *widget);

// Opens a page in the help window; false (after telling the user) when the help file cannot
// be used. A topic that the file lacks shows the contents with a note.
bool showTopic(int topic);
// Help menu: the contents of the help file.
void contents(QWidget *window = nullptr);
// Help menu: the search of the help file, with an empty key to type into.
void search(QWidget *window = nullptr);
// Help menu: the technical support page.
void technicalSupport(QWidget *window = nullptr);
// The "Help" tool and Help buttons: F1 to the given window, or to the active window.
void contextHelp(QWidget *window = nullptr);

// The help window once it has been opened, and the help file once it has been read.
FrmHelp *window();
const HelpFile *file();

} // namespace Help

} // namespace mv
