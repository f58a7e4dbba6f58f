/*
 * Holds each number once: DamagedDataBase shares 1009 with Utilities, which stands for both.
 */
#include "core/HelpTopics.h"

namespace mv {

QList<int> HelpTopic::used()
{
    return {MainMenu,           NameEditor, AddressBook, ToDoList,    TodaysReminders, MonthReminders,
            NextMonthReminders, Printouts,  Utilities,   Options,     OpeningDataBase, TechnicalSupport,
            Greetings,          Dialer,     SendMail,    OpenWebSite, OutOfMemory,     DialerProgram};
}

} // namespace mv
