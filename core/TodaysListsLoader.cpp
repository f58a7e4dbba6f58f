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
    if (!m_thread.joinable())
        return m_reached;
    // The user's account is checked here, on the thread that waits, while the lists are still
    // being read: its password hash is the slowest step of opening. When it does not pass, what
    // was read goes unseen, and the start-up opens again and tells the user why.
    const bool admitted = accountPasses();
    m_thread.join();
    if (!admitted && m_reached != Reached::Nothing) {
        ReminderSets::close();
        Connection::instance().closeDataBase();
        m_reached = Reached::Nothing;
    }
    return m_reached;
}

bool TodaysListsLoader::accountPasses() noexcept
{
    try {
        Connection::instance().checkAccount();
        return true;
    } catch (...) {
        return false;
    }
}

void TodaysListsLoader::load() noexcept
{
    try {
        Connection &connection = Connection::instance();
        connection.openFileQuietly();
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
