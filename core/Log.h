#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// One logging category per area, named by calling it: `lcUi()`. A failure that the user is
// not told about (a step whose errors are ignored) is still written here, for whoever
// maintains the program; warnings are shown by default, debug output is off.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcRecords)
Q_DECLARE_LOGGING_CATEGORY(lcMainMenu)
Q_DECLARE_LOGGING_CATEGORY(lcAddressBook)
Q_DECLARE_LOGGING_CATEGORY(lcReminders)
Q_DECLARE_LOGGING_CATEGORY(lcToDoList)
Q_DECLARE_LOGGING_CATEGORY(lcBinding)
Q_DECLARE_LOGGING_CATEGORY(lcMaintenance)

namespace mv {

// Writes a failure that a step ignores, with the error's number and description, to the
// area's log: "ignored" means no message box, never invisible to a maintainer.
void logIgnored(const QLoggingCategory &category, const char *step, const std::exception &error);
// The same for a failure that is not an exception (a file that is missing, a device that
// refuses): `reason` says what went wrong.
void logIgnored(const QLoggingCategory &category, const char *step, const QString &reason);

// Runs a step whose failures the user is not told about; they go to the area's log:
//     mv::ignoringErrors(lcUi(), "Saving a grid's column widths", [&] { ... });
template<class Step> void ignoringErrors(const QLoggingCategory &category, const char *step, Step &&run)
{
    try {
        run();
    } catch (const std::exception &error) {
        logIgnored(category, step, error);
    }
}

} // namespace mv
