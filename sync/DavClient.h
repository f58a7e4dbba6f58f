#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace mv::sync {

// What the server answered to one request. `error` is set, in words for the user, when no
// answer came (server down, time-out, TLS refused, too many redirects); `status` is then 0.
struct DavReply {
    int status = 0;
    QByteArray body;
    QString etag; // the ETag header
    QString date; // the Date header: when the server answered, by its own clock
    QUrl url; // where the answer finally came from, after redirects
    QString error;

    bool ok() const { return error.isEmpty() && status / 100 == 2; }
};

// A request of several sent together.
struct DavRequest {
    QByteArray method;
    QUrl url;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// Speaks HTTP to one CardDAV/CalDAV server for one sync. One QNetworkAccessManager keeps the
// connection alive from request to request; the user's name and password go with every request
// (Basic), so no request is made twice for a challenge. Each call waits for its answer while
// the event loop runs.
class DavClient {
public:
    DavClient(const QString &user, const QString &password);
    ~DavClient();

    // The one certificate to accept although it does not verify (self-signed, or of another
    // name), by its SHA-256 fingerprint as fingerprint() writes it; never all of them.
    void trustCertificate(const QString &sha256Fingerprint) { m_trusted = sha256Fingerprint.toUpper(); }
    static QString fingerprint(const QSslCertificate &certificate);
    // The fingerprint of the certificate the last refused connection showed; empty when none was
    // refused. A window offers to trust it by this, not by the words of the failure.
    QString refusedCertificate() const { return m_refusedFingerprint; }

    // Ends the sync from any thread: what is on the wire is dropped and every request after
    // fails at once with cancelled(); what the sync applied stays applied.
    void cancel();
    static QString cancelled() { return QStringLiteral("the sync was cancelled"); }

    DavReply send(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                  const QList<std::pair<QByteArray, QByteArray>> &headers = {});

    // Requests that do not depend on each other, all in flight at once (Qt keeps a few
    // connections to the server); the replies in the order of the requests. No redirects.
    QList<DavReply> sendTogether(const QList<DavRequest> &requests);
    // Requests that do not depend on each other, `inFlight` at a time, the next one taken from
    // `next` (none: the end) as soon as an answer frees its place; each answer handed to
    // `answered` with the request's number in the order they went, as it comes. Once `answered`
    // says false no more go; the ones on the wire are still answered. False when it said so.
    bool sendFlowing(int inFlight, const std::function<std::optional<DavRequest>()> &next,
                     const std::function<bool(qsizetype, const DavReply &)> &answered);

    // Reads a multistatus body (207) as it arrives; the reply then carries no body.
    using BodyReader = std::function<void(QIODevice &body)>;
    // PROPFIND and REPORT with their Depth header and an XML body.
    DavReply propfind(const QUrl &url, int depth, const QByteArray &body, const BodyReader &read = {});
    DavReply report(const QUrl &url, int depth, const QByteArray &body, const BodyReader &read = {});

    // How long a request may go without a byte from the server.
    static constexpr int kTimeoutMs = 30000;

    // The message for a reply that is not a success: "the server refused the user name or
    // password (401)". `what` names the request: "listing the address book".
    static QString failure(const DavReply &reply, const QString &what);

private:
    QNetworkRequest requestFor(const QByteArray &verb, const QUrl &target, const QByteArray &body,
                               const QList<std::pair<QByteArray, QByteArray>> &headers) const;
    DavReply exchange(const QByteArray &method, const QUrl &url, const QByteArray &body,
                      const QList<std::pair<QByteArray, QByteArray>> &headers, const BodyReader &read);

    QNetworkAccessManager m_network;
    // Qt refuses a certificate that does not verify; only the one the user trusted passes.
    void watchCertificate(QNetworkReply *reply);
    DavReply answerOf(QNetworkReply *reply, const QUrl &target) const;
    QString noAnswer(QNetworkReply *reply, const QUrl &target) const;

    QByteArray m_authorization;
    QString m_trusted; // SHA-256 fingerprint, "AB:CD:..."
    QString m_refusedFingerprint; // of the last certificate refused
    QString m_refusedReason;
    bool m_cancelled = false; // read and written on the client's own thread only
};

} // namespace mv::sync
