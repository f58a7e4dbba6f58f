#include "core/Log.h"

#include "core/ErrorReport.h"

Q_LOGGING_CATEGORY(lcEngine, "memvora.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCore, "memvora.core", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "memvora.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRecords, "memvora.records", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMainMenu, "memvora.mainmenu", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAddressBook, "memvora.addressbook", QtWarningMsg)

namespace mv {

void logIgnored(LogArea category, const char *step, const std::exception &error)
{
    const ErrorReport::Failure failure = ErrorReport::describe(error);
    qCWarning(category).noquote() << step
                                  << "failed, ignored:" << ErrorReport::text(failure.number, failure.description);
}

} // namespace mv
