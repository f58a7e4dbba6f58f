#pragma once

#include <QMutex>

namespace mv::sync {

class DavClient;

// Cancels, from the windows' thread, what a client does on a thread of its own: the request on
// the wire at once, and a client that comes into use after the cancel as soon as it does.
class ClientCanceller {
public:
    // The client now in use on the other thread; null once it is done with.
    void use(DavClient *client);
    void cancel();
    // Ready for another run.
    void reset();

private:
    QMutex m_mutex; // guards the two below, shared by the two threads
    DavClient *m_client = nullptr;
    bool m_cancelled = false;
};

} // namespace mv::sync
