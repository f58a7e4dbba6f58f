#include "core/Log.h"

Q_LOGGING_CATEGORY(lcEngine, "memvora.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCore, "memvora.core", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "memvora.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRecords, "memvora.records", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMainMenu, "memvora.mainmenu", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAddressBook, "memvora.addressbook", QtWarningMsg)
