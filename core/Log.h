#pragma once

#include <QLoggingCategory>

// One logging category per area. A failure that the user is not told about (a step whose
// errors are ignored) is still written here, for whoever maintains the program; warnings
// are shown by default, debug output is off.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcRecords)
Q_DECLARE_LOGGING_CATEGORY(lcMainMenu)
Q_DECLARE_LOGGING_CATEGORY(lcAddressBook)
