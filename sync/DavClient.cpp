#include "sync/DavClient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace mv::sync {

namespace {

constexpr int kMaxRedirects = 5;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

DavClient::DavClient(const QString &user, const QString &password)
    : m_authorization("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64())
{}

DavClient::~DavClient() = default;

DavReply DavClient::send(const QByteArray &method, const QUrl &url, const QByteArray &body,
                         const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    DavReply result;
    QUrl target = url;
    QByteArray verb = method;
    // Redirects are followed here, not by Qt: the credentials go only to the same server, and a
    // loop ends with a message instead of a hang.
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        QNetworkRequest request(target);
        request.setRawHeader("Authorization", m_authorization);
        request.setRawHeader("User-Agent", "Memvora");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(kTimeoutMs);
        if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              verb == "PUT" ? QByteArrayLiteral("text/vcard; charset=utf-8")
                                            : QByteArrayLiteral("application/xml; charset=utf-8"));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = m_network.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply,
                                                                        [](QNetworkReply *r) { r->deleteLater(); });

        result = DavReply();
        result.url = target;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.etag = QString::fromUtf8(reply->rawHeader("ETag"));
        // A failure of the connection itself (not an HTTP status Qt names as an error), also one
        // met after the status line: an answer cut short is no answer.
        const bool transportFailed = reply->error() != QNetworkReply::NoError && reply->error() < 200;
        if (result.status == 0 || transportFailed) {
            result.status = 0;
            switch (reply->error()) {
            case QNetworkReply::ConnectionRefusedError:
                result.error = QStringLiteral("the server at %1 does not answer (connection refused)")
                                   .arg(target.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString());
                break;
            case QNetworkReply::HostNotFoundError:
                result.error = QStringLiteral("the server %1 is not known (host not found)").arg(target.host());
                break;
            case QNetworkReply::OperationCanceledError:
            case QNetworkReply::TimeoutError:
                result.error = QStringLiteral("the server at %1 did not answer within %2 seconds")
                                   .arg(target.host())
                                   .arg(kTimeoutMs / 1000);
                break;
            case QNetworkReply::SslHandshakeFailedError:
                result.error = QStringLiteral("the server's certificate was refused: %1").arg(reply->errorString());
                break;
            default: result.error = QStringLiteral("the connection to the server failed: %1").arg(reply->errorString());
            }
            return result;
        }
        if (!isRedirect(result.status))
            return result;
        const QUrl next = target.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
        if (next.scheme() != target.scheme() || next.host() != target.host() || next.port() != target.port()) {
            result.error = QStringLiteral("the server sent Memvora to another server (%1); it was not followed")
                               .arg(next.toString());
            return result;
        }
        // A 303, and a 301/302 of a POST, is followed with a GET; Memvora's methods keep theirs.
        if (result.status == 303)
            verb = "GET";
        target = next;
    }
    result.error = QStringLiteral("the server redirected more than %1 times").arg(kMaxRedirects);
    result.status = 0;
    return result;
}

DavReply DavClient::propfind(const QUrl &url, int depth, const QByteArray &body)
{
    return send("PROPFIND", url, body, {{"Depth", QByteArray::number(depth)}});
}

DavReply DavClient::report(const QUrl &url, int depth, const QByteArray &body)
{
    return send("REPORT", url, body, {{"Depth", QByteArray::number(depth)}});
}

QString DavClient::failure(const DavReply &reply, const QString &what)
{
    if (!reply.error.isEmpty())
        return reply.error;
    QString reason;
    switch (reply.status) {
    case 401: reason = QStringLiteral("the server refused the user name or password"); break;
    case 403: reason = QStringLiteral("the server does not allow it"); break;
    case 404: reason = QStringLiteral("the server has no such address (%1)").arg(reply.url.path()); break;
    case 507: reason = QStringLiteral("the server has no room left"); break;
    default:
        reason =
            reply.status / 100 == 5 ? QStringLiteral("the server failed") : QStringLiteral("the server refused it");
    }
    return QStringLiteral("%1: %2 (HTTP %3)").arg(what, reason).arg(reply.status);
}

} // namespace mv::sync
