#pragma once

#include <thread>

namespace mv {

// Opens what the Reminder program shows at its start (the data base, the standing record sets
// and today's two lists) on a thread of its own, while the main thread puts up the splash
// window and then checks the user's account: the start-up waits for the slower of the two
// instead of their sum. Nothing is told to the user from that thread. The start-up takes over
// what it opened and does again on the main thread whatever failed, where the failure is met
// again and told as ever.
class TodaysListsLoader {
public:
    enum class Reached { Nothing, DataBaseOpen, SettingsRead, ListsOpen };

    TodaysListsLoader() = default;
    TodaysListsLoader(const TodaysListsLoader &) = delete;
    TodaysListsLoader &operator=(const TodaysListsLoader &) = delete;
    ~TodaysListsLoader();

    // Opens them as the Reminder program (whose texts the connection's messages use). From here
    // until finish() nothing may touch the connection or the program state.
    void start();
    // Checks the user's account in the work group file, waits for the loading and tells how far
    // it got: Nothing, with the data base closed, when the account does not pass.
    Reached finish();

private:
    void load() noexcept;
    static bool accountPasses() noexcept;

    std::thread m_thread;
    Reached m_reached = Reached::Nothing;
};

} // namespace mv
