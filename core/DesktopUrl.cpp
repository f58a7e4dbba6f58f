/*
 * Opens addresses on the desktop and turns text the user typed into web or mail addresses. open()
 * passes web and file addresses to QDesktopServices, and any other scheme only when UrlHandler
 * reports that a desktop program takes it; in test mode it records each address instead and
 * answers as the test chose. webOrMailAddress() hands "mailto:" text to mailMessage(), which
 * builds the address from the recipients alone, and each refusal is explained through an optional
 * string.
 */
#include "core/DesktopUrl.h"

#include "core/UrlHandler.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace mv {

namespace {

// Shared test state; opened keeps growing until clearOpened() is called.
struct State {
    bool testMode = false;
    bool testRefuses = false;
    QList<QUrl> opened;
};

State &state()
{
    static State s;
    return s;
}

// A null refusal pointer means the caller does not want the reason.
void refuse(QString *refusal, const QString &why)
{
    if (refusal)
        *refusal = why;
}

} // namespace

bool DesktopUrl::open(const QUrl &url)
{
    if (!url.isValid())
        return false;
    // Invalid addresses are rejected before test mode, so they are never recorded.
    if (state().testMode) {
        state().opened.append(url);
        return !state().testRefuses;
    }
    // The web browser and files are handed over as they are; a telephone or mail address only
    // when a program takes it.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file")
        && !UrlHandler::desktopHandles(scheme))
        return false;
    return QDesktopServices::openUrl(url);
}

QUrl DesktopUrl::webOrMailAddress(const QString &text, QString *refusal)
{
    const QString address = text.trimmed();
    // Matched regardless of case; what follows the 7-character prefix is taken as the recipients.
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return mailMessage(address.mid(7), refusal);
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        refuse(refusal, QStringLiteral("only web (http, https) and mail (mailto) addresses are opened: ") + address);
        return {};
    }
    if (url.host().isEmpty()) {
        refuse(refusal, QStringLiteral("the web address names no site: ") + address);
        return {};
    }
    return url;
}

QUrl DesktopUrl::mailMessage(const QString &recipients, QString *refusal)
{
    for (const QChar c : recipients) {
        // One control character, such as a line break, refuses the whole address.
        if (c.category() == QChar::Other_Control) {
            refuse(refusal, QStringLiteral("the mail address holds a control character"));
            return {};
        }
    }
    QStringList names;
    // Splits on ';' or ','; for example "a@x; ,b@y" becomes "a@x,b@y".
    for (const QString &part : recipients.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            names << part.trimmed();
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // As the path, '?' and '#' are encoded and cannot start a subject, body or attachment.
    url.setPath(names.join(QLatin1Char(',')), QUrl::DecodedMode);
    return url;
}

void DesktopUrl::setTestMode(bool on) { state().testMode = on; }
void DesktopUrl::setTestRefuses(bool refuses) { state().testRefuses = refuses; }
QList<QUrl> DesktopUrl::opened() { return state().opened; }
void DesktopUrl::clearOpened() { state().opened.clear(); }

} // namespace mv
