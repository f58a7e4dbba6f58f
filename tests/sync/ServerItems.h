#pragma once

// What a collection of the sync tests' server holds, as another program sees it.

#include "sync/DavClient.h"
#include "sync/DavXml.h"

#include <QBuffer>

// The items in the collection at `url` (their ETags listed); -1 when it is not there.
inline int itemsOnServer(const QString &user, const QString &password, const QUrl &url)
{
    mv::sync::DavClient client(user, password);
    const mv::sync::DavReply reply = client.propfind(url, 1, mv::sync::DavBodies::etags());
    if (reply.status != 207)
        return -1;
    QBuffer body;
    body.setData(reply.body);
    body.open(QIODevice::ReadOnly);
    int items = 0;
    QString token, error;
    mv::sync::readMultistatus(
        body, [&](const mv::sync::DavResponse &r) { items += !r.href.endsWith(QLatin1Char('/')); }, token, error);
    return items;
}
