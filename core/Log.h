#pragma once

#include <QLoggingCategory>

#include <exception>

// One logging category per area. A failure that the user is not told about (a step whose
// errors are ignored) is still written here, for whoever maintains the program; warnings
// are shown by default, debug output is off.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcRecords)
Q_DECLARE_LOGGING_CATEGORY(lcMainMenu)
Q_DECLARE_LOGGING_CATEGORY(lcAddressBook)

namespace mv {

// An area's category, as the declarations above name it: lcEngine, lcUi, ...
using LogArea = const QLoggingCategory &(*)();

// Writes a failure that a step ignores, with the error's number and description, to the
// area's log: "ignored" means no message box, never invisible to a maintainer.
void logIgnored(LogArea category, const char *step, const std::exception &error);

// Runs a step whose failures the user is not told about; they go to the area's log.
template<class Step> void ignoringErrors(LogArea category, const char *step, Step &&run)
{
    try {
        run();
    } catch (const std::exception &error) {
        logIgnored(category, step, error);
    }
}

} // namespace mv
