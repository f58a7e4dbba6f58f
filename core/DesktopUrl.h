#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace mv {

// Hands an address to the desktop's handler for it (web browser, mail client, telephone).
// The companion programs webdial and MVEmail use the checks below so that nothing but a web
// page or a new mail message can ever be opened through them.
class DesktopUrl {
public:
    // True when the desktop accepted the address.
    static bool open(const QUrl &url);

    // A web (http, https) or mail (mailto) address as webdial receives it after its ">"
    // marker, blanks around it allowed. Anything else gives an invalid URL and the reason.
    static QUrl webOrMailAddress(const QString &text, QString *refusal = nullptr);
    // A new mail message to the recipients, separated by ";" or ",", as MVEmail receives
    // them. Characters that would add fields to the message (? and #) stay part of the
    // recipients; control characters are refused. No recipient gives an empty message.
    static QUrl mailMessage(const QString &recipients, QString *refusal = nullptr);

    // Test seam: record the addresses instead of opening them, and answer as a desktop that
    // has a handler for them (or, with setTestRefuses, as one that has none).
    static void setTestMode(bool on);
    static void setTestRefuses(bool refuses);
    static QList<QUrl> opened();
    static void clearOpened();
};

} // namespace mv
