#pragma once

#include <QList>

namespace mv {

// The topic numbers of Memvora.hlp that the programs open. Several windows and messages
// share a page where they are about the same thing.
namespace HelpTopic {
constexpr int MainMenu = 1000; // main menu window, about window
constexpr int Welcome = 1001; // first page of the contents
constexpr int NameEditor = 1002; // name and address editor, its tip
constexpr int AddressBook = 1003; // address book view, its tip
constexpr int ToDoList = 1004; // appointments and to-do list
constexpr int TodaysReminders = 1005; // reminder window for today, Reminder program
constexpr int MonthReminders = 1006; // reminder window for the current month
constexpr int NextMonthReminders = 1007;
constexpr int Printouts = 1008;
constexpr int Utilities = 1009; // maintenance window and the repair question
constexpr int DamagedDataBase = 1009;
constexpr int Options = 1010;
constexpr int OpeningDataBase = 1011; // work group file and other opening failures
constexpr int TechnicalSupport = 1012;
constexpr int Greetings = 1042;
constexpr int Dialer = 1058;
constexpr int SendMail = 1061; // e-mail launcher failure
constexpr int OpenWebSite = 1062; // web launcher failure
constexpr int OutOfMemory = 1063;
constexpr int DialerProgram = 1069; // telephony refused the call

// Every topic a window or message of the programs opens.
QList<int> used();
} // namespace HelpTopic

} // namespace mv
