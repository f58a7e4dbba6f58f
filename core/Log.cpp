/*
 * Defines the area logging categories, each showing warnings and above by default, and writes
 * ignored failures to them. Both `logIgnored` forms print the step, then "failed, ignored:", then
 * either the common "Error: N - description" text of the caught exception or the given reason.
 */
#include "core/Log.h"

#include "core/ErrorReport.h"

Q_LOGGING_CATEGORY(lcEngine, "memvora.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCore, "memvora.core", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "memvora.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRecords, "memvora.records", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMainMenu, "memvora.mainmenu", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAddressBook, "memvora.addressbook", QtWarningMsg)
Q_LOGGING_CATEGORY(lcReminders, "memvora.reminders", QtWarningMsg)
Q_LOGGING_CATEGORY(lcToDoList, "memvora.todolist", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBinding, "memvora.binding", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMaintenance, "memvora.maintenance", QtWarningMsg)

namespace mv {

void logIgnored(const QLoggingCategory &category, const char *step, const std::exception &error)
{
    const ErrorReport::Failure failure = ErrorReport::describe(error);
    // `noquote` keeps the texts free of the quotes the debug stream would add around them.
    qCWarning(category).noquote() << step
                                  << "failed, ignored:" << ErrorReport::text(failure.number, failure.description);
}

void logIgnored(const QLoggingCategory &category, const char *step, const QString &reason)
{
    qCWarning(category).noquote() << step << "failed, ignored:" << reason;
}

} // namespace mv
