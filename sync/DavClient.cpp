/*
 * Speaks HTTP to one DAV server, and each call blocks in a local event loop that takes no user
 * input until its replies end. exchange sends one request, follows redirects that stay on the same
 * server, and can hand a 207 body to a reader through ReplyStream while it arrives. sendFlowing
 * keeps a set number of requests on the wire and refills from a callback as answers come;
 * sendTogether is built on it. Every reply goes through watchCertificate, which passes only the
 * trusted fingerprint and notes a refused one, and through answerOf, which turns a failed
 * connection into words via noAnswer. cancel is queued to the client's thread, and both senders
 * check its flag before each request.
 */
#include "sync/DavClient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>

namespace mv::sync {

namespace {

// The loop in exchange makes at most six requests: the first plus five redirects followed; a sixth
// redirect ends with an error.
constexpr int kMaxRedirects = 5;
// Caps how far ahead Qt reads a streamed answer: 256 KiB.
constexpr qint64 kStreamBuffer = 256 * 1024;

void waitForEnd(QNetworkReply *reply)
{
    // A reply already finished will never emit finished again, so waiting on it would hang.
    if (reply->isFinished())
        return;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// An answer's body as a device that waits for the next bytes while the event loop runs, so a
// reader that pulls (QXmlStreamReader) takes the answer as it arrives. Ends where the answer
// ends, also when the connection drops; the reply then tells why.
class ReplyStream : public QIODevice {
public:
    // Opened at construction so that QIODevice's read calls work at once.
    explicit ReplyStream(QNetworkReply *reply) : m_reply(reply) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // Counts both the bytes still in the reply and the ones QIODevice has already buffered.
    qint64 bytesAvailable() const override { return m_reply->bytesAvailable() + QIODevice::bytesAvailable(); }
    // A pause in the answer is no end: the stream ends only once the reply is finished and nothing
    // is left to read.
    bool atEnd() const override { return m_reply->isFinished() && bytesAvailable() == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Each pass waits for more bytes or the end; the while checks again, since finished may
        // come without new bytes.
        while (m_reply->bytesAvailable() == 0 && !m_reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(m_reply, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        const qint64 got = m_reply->read(data, maxSize);
        // After the wait, reading 0 bytes means the reply finished empty, and -1 tells QIODevice
        // the stream has ended.
        return got == 0 && m_reply->isFinished() ? -1 : got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QNetworkReply *m_reply;
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// The header is built once; user "a" and password "b" give "a:b" and so "Basic YTpi".
DavClient::DavClient(const QString &user, const QString &password)
    : m_authorization("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64())
{}

DavClient::~DavClient() = default;

QString DavClient::fingerprint(const QSslCertificate &certificate)
{
    // Colon-separated uppercase hex, the same form trustCertificate upper-cases its argument to,
    // so the two compare as plain strings.
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

void DavClient::watchCertificate(QNetworkReply *reply)
{
    // The reply is the context object, so the handler goes away with the reply.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [this, reply](const QList<QSslError> &errors) {
        const QString found = fingerprint(reply->sslConfiguration().peerCertificate());
        // An empty trust never matches; otherwise only the errors of this certificate are ignored.
        if (!m_trusted.isEmpty() && found == m_trusted) {
            reply->ignoreSslErrors(errors);
            return;
        }
        // Kept for refusedCertificate and for the message noAnswer writes; only the first error
        // gives the reason.
        m_refusedFingerprint = found;
        m_refusedReason = errors.isEmpty() ? QString() : errors.first().errorString();
    });
}

void DavClient::cancel()
{
    // Queued to the client's thread; dropped when the client is gone before it runs.
    QMetaObject::invokeMethod(
        &m_network,
        [this] {
            m_cancelled = true;
            // Aborting makes each reply finish with OperationCanceledError, which noAnswer turns
            // into cancelled() since m_cancelled is now set.
            for (QNetworkReply *reply : m_network.findChildren<QNetworkReply *>())
                reply->abort();
        },
        Qt::QueuedConnection);
}

QNetworkRequest DavClient::requestFor(const QByteArray &verb, const QUrl &target, const QByteArray &body,
                                      const QList<std::pair<QByteArray, QByteArray>> &headers) const
{
    QNetworkRequest request(target);
    request.setRawHeader("Authorization", m_authorization);
    request.setRawHeader("User-Agent", "Memvora");
    // Qt must not follow redirects itself, so that exchange sees each 3xx and checks its host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A request that gets no byte for this long is aborted by Qt.
    request.setTransferTimeout(kTimeoutMs);
    // The XML of PROPFIND and REPORT; an item sent says what it is among `headers`.
    if (!body.isEmpty() && verb != "PUT")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/xml; charset=utf-8"));
    // The caller's headers go last and so override anything set above.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

QList<DavReply> DavClient::sendTogether(const QList<DavRequest> &requests)
{
    QList<DavReply> replies(requests.size());
    for (DavReply &reply : replies)
        reply.error = cancelled(); // what stays of a request that never went
    qsizetype at = 0;
    // inFlight equals the count, so every request goes at once; answered always says true, so none
    // is held back.
    sendFlowing(
        int(requests.size()),
        [&]() { return at < requests.size() ? std::optional<DavRequest>(requests[at++]) : std::nullopt; },
        [&](qsizetype index, const DavReply &reply) {
            replies[index] = reply;
            return true;
        });
    return replies;
}

bool DavClient::sendFlowing(int inFlight, const std::function<std::optional<DavRequest>()> &next,
                            const std::function<bool(qsizetype, const DavReply &)> &answered)
{
    QEventLoop loop;
    qsizetype sent = 0;
    int open = 0;
    bool more = true;
    bool allWell = true;
    // A std::function so the finished handler below can call it again to refill freed places.
    std::function<void()> sendMore = [&] {
        while (more && allWell && open < inFlight) {
            // Once cancelled, `next` is not asked any more, and allWell turns false.
            std::optional<DavRequest> request = m_cancelled ? std::nullopt : next();
            if (!request) {
                more = false;
                allWell = !m_cancelled;
                break;
            }
            QNetworkReply *reply =
                m_network.sendCustomRequest(requestFor(request->method, request->url, request->body, request->headers),
                                            request->method, request->body);
            watchCertificate(reply);
            ++open;
            // `index` numbers the requests in the order they went, which is the index sendTogether
            // stores by.
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, index = sent++, url = request->url] {
                --open;
                const DavReply answer = answerOf(reply, url);
                // Deleted later because the reply is still emitting the signal this handler runs
                // in.
                reply->deleteLater();
                // The next goes before this answer is noted: the server works while the caller writes.
                if (answer.error.isEmpty())
                    sendMore();
                if (!answered(index, answer))
                    allWell = false;
                // The loop ends only when the last reply on the wire has answered.
                if (open == 0)
                    loop.quit();
            });
        }
    };
    sendMore();
    // With nothing open no finished would come to quit the loop, so it is not entered.
    if (open > 0)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return allWell;
}

// What the server answered to a finished request; when no answer came (the connection failed,
// also after the status line: an answer cut short is no answer), why, in words.
DavReply DavClient::answerOf(QNetworkReply *reply, const QUrl &target) const
{
    DavReply result;
    result.url = target;
    // 0 when no status line came.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.etag = QString::fromUtf8(reply->rawHeader("ETag"));
    result.date = QString::fromLatin1(reply->rawHeader("Date"));
    // A failure of the connection itself, not an HTTP status Qt names as an error.
    const bool transportFailed = reply->error() != QNetworkReply::NoError && reply->error() < 200;
    if (result.status == 0 || transportFailed) {
        // Reset to 0 even when a status line came, as DavReply promises for an answer cut short.
        result.status = 0;
        result.error = noAnswer(reply, target);
    }
    return result;
}

QString DavClient::noAnswer(QNetworkReply *reply, const QUrl &target) const
{
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the server at %1 does not answer (connection refused)")
            .arg(target.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString());
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the server %1 is not known (host not found)").arg(target.host());
    // Qt's transfer timeout also aborts with this code, so an abort not made by cancel is reported
    // as a time-out.
    case QNetworkReply::OperationCanceledError:
        if (m_cancelled)
            return cancelled();
        [[fallthrough]];
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the server at %1 did not answer within %2 seconds")
            .arg(target.host())
            .arg(kTimeoutMs / 1000);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the server's certificate was refused: %1 (SHA-256 fingerprint %2)")
            .arg(m_refusedReason.isEmpty() ? reply->errorString() : m_refusedReason, m_refusedFingerprint);
    default: return QStringLiteral("the connection to the server failed: %1").arg(reply->errorString());
    }
}

DavReply DavClient::send(const QByteArray &method, const QUrl &url, const QByteArray &body,
                         const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    return exchange(method, url, body, headers, {});
}

DavReply DavClient::exchange(const QByteArray &method, const QUrl &url, const QByteArray &body,
                             const QList<std::pair<QByteArray, QByteArray>> &headers, const BodyReader &read)
{
    DavReply result;
    QUrl target = url;
    QByteArray verb = method;
    // Redirects are followed here, not by Qt: the credentials go only to the same server, and a
    // loop ends with a message instead of a hang.
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        // Checked before every hop, so a cancel also stops a chain of redirects.
        if (m_cancelled) {
            result = DavReply();
            result.error = cancelled();
            return result;
        }
        QNetworkReply *reply = m_network.sendCustomRequest(requestFor(verb, target, body, headers), verb, body);
        watchCertificate(reply);
        // The deleter frees the reply on every return path, later, since its signals may still be
        // pending.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply,
                                                                        [](QNetworkReply *r) { r->deleteLater(); });
        // Qt reads no further ahead than this: a long answer streamed to `read` never sits in memory.
        if (read)
            reply->setReadBufferSize(kStreamBuffer);
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // A reader needs only the status, so the wait also ends once the headers are in,
            // before the body has arrived.
            if (read)
                QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }

        result = DavReply();
        result.url = target;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a multistatus is streamed; any other status keeps its body, read in full by
        // answerOf.
        if (read && result.status == 207) {
            ReplyStream stream(reply);
            read(stream);
        }
        // The reader may stop early; the reply is waited for to its end before answerOf reads it.
        waitForEnd(reply);
        result = answerOf(reply, target);
        if (!result.error.isEmpty())
            return result;
        if (!isRedirect(result.status))
            return result;
        // Resolved against the current target, so a relative Location such as "/dav/" keeps the
        // scheme, host and port.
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
    // Reached when the sixth request was redirected too.
    result.error = QStringLiteral("the server redirected more than %1 times").arg(kMaxRedirects);
    result.status = 0;
    return result;
}

DavReply DavClient::propfind(const QUrl &url, int depth, const QByteArray &body, const BodyReader &read)
{
    // The depth goes as a number, e.g. "1" for a collection and its members.
    return exchange("PROPFIND", url, body, {{"Depth", QByteArray::number(depth)}}, read);
}

DavReply DavClient::report(const QUrl &url, int depth, const QByteArray &body, const BodyReader &read)
{
    return exchange("REPORT", url, body, {{"Depth", QByteArray::number(depth)}}, read);
}

QString DavClient::failure(const DavReply &reply, const QString &what)
{
    // No answer came: the reason already in words wins over a status, which is then 0.
    if (!reply.error.isEmpty())
        return reply.error;
    QString reason;
    switch (reply.status) {
    case 401: reason = QStringLiteral("the server refused the user name or password"); break;
    case 403: reason = QStringLiteral("the server does not allow it"); break;
    case 404: reason = QStringLiteral("the server has no such address (%1)").arg(reply.url.path()); break;
    case 405:
    case 501: reason = QStringLiteral("the server does not offer it"); break;
    case 507: reason = QStringLiteral("the server has no room left"); break;
    default:
        reason =
            reply.status / 100 == 5 ? QStringLiteral("the server failed") : QStringLiteral("the server refused it");
    }
    // E.g. "listing the address book" with a 401 gives "listing the address book: the server
    // refused the user name or password (HTTP 401)".
    return QStringLiteral("%1: %2 (HTTP %3)").arg(what, reason).arg(reply.status);
}

} // namespace mv::sync
