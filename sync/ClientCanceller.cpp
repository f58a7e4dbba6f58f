#include "sync/ClientCanceller.h"

#include "sync/DavClient.h"

#include <QMutexLocker>

namespace mv::sync {

void ClientCanceller::use(DavClient *client)
{
    QMutexLocker lock(&m_mutex);
    m_client = client;
    // A cancel that came before the client did (while the data base was opened).
    if (client && m_cancelled)
        client->cancel();
}

void ClientCanceller::cancel()
{
    QMutexLocker lock(&m_mutex);
    m_cancelled = true;
    if (m_client)
        m_client->cancel();
}

void ClientCanceller::reset()
{
    QMutexLocker lock(&m_mutex);
    m_cancelled = false;
}

} // namespace mv::sync
