#include "core/TodaysListsLoader.h"

#include "core/Connection.h"
#include "core/Log.h"
#include "core/ReminderSets.h"
#include "core/engine/Recordset.h"

#include <system_error>

namespace mv {

TodaysListsLoader::~TodaysListsLoader() { finish(); }

void TodaysListsLoader::start()
{
    Connection::instance().setProgram(Connection::Program::Reminder);
    try {
        m_thread = std::thread([this] { load(); });
    } catch (const std::system_error &error) {
        // No thread to be had: the start-up opens everything itself, one step after another.
        qCWarning(lcReminders) << "Opening today's reminders ahead of the window failed to start:" << error.what();
    }
}

TodaysListsLoader::Reached TodaysListsLoader::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_reached;
}

void TodaysListsLoader::load() noexcept
{
    try {
        Connection &connection = Connection::instance();
        connection.openQuietly();
        m_reached = Reached::DataBaseOpen;
        connection.openStandingRecordsets();
        connection.settings()->moveFirst(); // raises when there is no settings row
        m_reached = Reached::SettingsRead;
        ReminderSets::open(ReminderSets::Period::Today);
        m_reached = Reached::ListsOpen;
    } catch (...) {
        // Met again by the start-up on the main thread, which tells the user.
    }
}

} // namespace mv
