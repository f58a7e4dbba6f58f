/*
 * Turns WebDAV multistatus answers into DavResponse values and builds the XML bodies of the
 * requests sent to the server. readMultistatus streams the answer from a QIODevice: each
 * <response> goes through readResponse and readPropstat and is handed to the caller's callback as
 * soon as it is complete, and a top-level sync-token is stored on the side. readPropstat reads
 * each propstat's properties into a scratch value and merges them only when that propstat's status
 * is a success. Every request body is built through document(), which declares the DAV, CardDAV
 * and CalDAV namespaces; propfind() and multigetOf() wrap the property lists that the DavBodies
 * functions pass in.
 */
#include "sync/DavXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace mv::sync {

namespace {

// Namespace URIs that element names are compared against when reading and that elements are
// written in when building a body.
const QString kDav = QStringLiteral("DAV:");
const QString kCardDav = QStringLiteral("urn:ietf:params:xml:ns:carddav");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

// "HTTP/1.1 404 Not Found" -> 404
int statusCode(const QString &line)
{
    // simplified() collapses runs of whitespace, so "HTTP/1.1  207 Multi-Status" still gives "207"
    // as the second word; a line with one word, or with a second word that is not a number, gives
    // 0, which no caller takes for a success.
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// The text of the first <href> inside the element the reader is on, the element read to its end.
QString hrefInside(QXmlStreamReader &xml)
{
    QString href;
    // The reader's own element counts as 1; every start element other than the first DAV href
    // raises the count and every end element lowers it, so at 0 the reader stands on this
    // element's end tag.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("href") && xml.namespaceUri() == kDav && href.isEmpty()) {
                // readElementText consumes the href's end tag as well, hence the continue:
                // counting that element would leave the depth one too high. A later href only
                // moves the depth and its text is skipped.
                href = xml.readElementText().trimmed();
                continue;
            }
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return href;
}

void readResourceType(QXmlStreamReader &xml, DavResponse &response)
{
    // Each child of resourcetype is checked by name and namespace and then skipped; flags are only
    // ever set, and types the code does not know are ignored.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("addressbook") && xml.namespaceUri() == kCardDav)
            response.isAddressBook = true;
        else if (xml.name() == QLatin1String("calendar") && xml.namespaceUri() == kCalDav)
            response.isCalendar = true;
        else if (xml.name() == QLatin1String("collection") && xml.namespaceUri() == kDav)
            response.isCollection = true;
        xml.skipCurrentElement();
    }
}

void readComponents(QXmlStreamReader &xml, DavResponse &response)
{
    while (xml.readNextStartElement()) {
        // Upper-cased, so "vtodo" and "VTODO" compare equal. Unlike the resource types, the comp
        // element's namespace is not checked.
        if (xml.name() == QLatin1String("comp"))
            response.components << xml.attributes().value(QLatin1String("name")).toString().toUpper();
        xml.skipCurrentElement();
    }
}

// One <propstat>: its properties are taken only when their status is a success.
void readPropstat(QXmlStreamReader &xml, DavResponse &response)
{
    // A scratch value, so properties under a failing propstat (such as 404 for a property the
    // server lacks) never reach `response`.
    DavResponse found;
    // A propstat without a <status> counts as a success and its properties are taken.
    int status = 200;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("status")) {
            status = statusCode(xml.readElementText());
        } else if (xml.name() == QLatin1String("prop")) {
            while (xml.readNextStartElement()) {
                const auto name = xml.name();
                // Properties are matched by local name only, whatever their namespace.
                if (name == QLatin1String("getetag"))
                    found.etag = xml.readElementText().trimmed();
                else if (name == QLatin1String("address-data"))
                    found.addressData = xml.readElementText().toUtf8();
                else if (name == QLatin1String("calendar-data"))
                    found.calendarData = xml.readElementText().toUtf8();
                else if (name == QLatin1String("calendar-home-set"))
                    found.calendarHome = hrefInside(xml);
                else if (name == QLatin1String("supported-calendar-component-set"))
                    readComponents(xml, found);
                else if (name == QLatin1String("current-user-principal"))
                    found.principal = hrefInside(xml);
                else if (name == QLatin1String("addressbook-home-set"))
                    found.addressBookHome = hrefInside(xml);
                else if (name == QLatin1String("resourcetype"))
                    readResourceType(xml, found);
                else if (name == QLatin1String("displayname"))
                    found.displayName = xml.readElementText();
                else if (name == QLatin1String("sync-token"))
                    found.syncToken = xml.readElementText().trimmed();
                else if (name == QLatin1String("getlastmodified"))
                    found.lastModified = xml.readElementText().trimmed();
                else
                    xml.skipCurrentElement();
            }
        } else {
            // Anything else at propstat level is skipped whole, so the loop stays among propstat's
            // children.
            xml.skipCurrentElement();
        }
    }
    // Merging: a non-empty string replaces the one already there and flags are ORed. With two
    // successful propstats the later non-empty value wins, and an empty value never erases an
    // earlier one.
    if (status / 100 != 2)
        return;
    if (!found.etag.isEmpty())
        response.etag = found.etag;
    if (!found.addressData.isEmpty())
        response.addressData = found.addressData;
    if (!found.calendarData.isEmpty())
        response.calendarData = found.calendarData;
    if (!found.calendarHome.isEmpty())
        response.calendarHome = found.calendarHome;
    if (!found.components.isEmpty())
        response.components = found.components;
    response.isCalendar |= found.isCalendar;
    if (!found.principal.isEmpty())
        response.principal = found.principal;
    if (!found.addressBookHome.isEmpty())
        response.addressBookHome = found.addressBookHome;
    response.isAddressBook |= found.isAddressBook;
    response.isCollection |= found.isCollection;
    if (!found.displayName.isEmpty())
        response.displayName = found.displayName;
    if (!found.syncToken.isEmpty())
        response.syncToken = found.syncToken;
    if (!found.lastModified.isEmpty())
        response.lastModified = found.lastModified;
}

DavResponse readResponse(QXmlStreamReader &xml)
{
    DavResponse response;
    while (xml.readNextStartElement()) {
        // Both href and status sit directly under <response>; the status here covers the whole
        // response, such as 404 for an item a sync-collection report lists as removed.
        if (xml.name() == QLatin1String("href"))
            response.href = xml.readElementText().trimmed();
        else if (xml.name() == QLatin1String("status"))
            response.status = statusCode(xml.readElementText());
        else if (xml.name() == QLatin1String("propstat"))
            readPropstat(xml, response);
        else
            xml.skipCurrentElement();
    }
    return response;
}

// A request body: the XML document with the two namespaces every body uses, around `content`.
QByteArray document(const std::function<void(QXmlStreamWriter &)> &content)
{
    // writeNamespace before the first start element puts the three declarations on the root
    // element, so every element below it is written with the d, card or cal prefix.
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(kDav, QStringLiteral("d"));
    xml.writeNamespace(kCardDav, QStringLiteral("card"));
    xml.writeNamespace(kCalDav, QStringLiteral("cal"));
    content(xml);
    xml.writeEndDocument();
    return body;
}

QByteArray propfind(const std::function<void(QXmlStreamWriter &)> &props)
{
    return document([&](QXmlStreamWriter &xml) {
        xml.writeStartElement(kDav, QStringLiteral("propfind"));
        xml.writeStartElement(kDav, QStringLiteral("prop"));
        props(xml);
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// The REPORT that fetches many items of one collection by their addresses, with their text.
QByteArray multigetOf(const QString &ns, const QString &report, const QString &data, const QList<QString> &hrefs)
{
    return document([&](QXmlStreamWriter &xml) {
        xml.writeStartElement(ns, report);
        xml.writeStartElement(kDav, QStringLiteral("prop"));
        xml.writeEmptyElement(kDav, QStringLiteral("getetag"));
        // The item data element (address-data or calendar-data), written empty and in the report's
        // own namespace, so the answer carries each item's whole text.
        xml.writeEmptyElement(ns, data);
        xml.writeEndElement();
        // One DAV href per wanted item, placed after the prop element.
        for (const QString &href : hrefs)
            xml.writeTextElement(kDav, QStringLiteral("href"), href);
        xml.writeEndElement();
    });
}

} // namespace

bool readMultistatus(QIODevice &body, const std::function<void(const DavResponse &)> &onResponse, QString &syncToken,
                     QString &error)
{
    QXmlStreamReader xml(&body);
    // One root element; reading on past its end would ask for a second document.
    const bool seenRoot = xml.readNextStartElement();
    if (seenRoot) {
        // A root that is not DAV multistatus fails before anything is handed to onResponse.
        if (xml.name() != QLatin1String("multistatus") || xml.namespaceUri() != kDav) {
            error = QStringLiteral("the server's answer is not a WebDAV multistatus");
            return false;
        }
        // Reads the root's children; the loop ends at the root's end tag or at the first XML
        // error. `syncToken` is left as it was when the answer has none.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("response"))
                onResponse(readResponse(xml));
            else if (xml.name() == QLatin1String("sync-token"))
                syncToken = xml.readElementText().trimmed();
            else
                xml.skipCurrentElement();
        }
    }
    // This also catches an error after the root, such as a truncated body; the responses read
    // before that point have already been passed to onResponse.
    if (xml.hasError()) {
        error = QStringLiteral("the server's answer is not well-formed XML (line %1: %2)")
                    .arg(xml.lineNumber())
                    .arg(xml.errorString());
        return false;
    }
    if (!seenRoot) {
        error = QStringLiteral("the server's answer is empty");
        return false;
    }
    return true;
}

namespace DavBodies {

QByteArray principal()
{
    return propfind(
        [](QXmlStreamWriter &xml) { xml.writeEmptyElement(kDav, QStringLiteral("current-user-principal")); });
}

QByteArray addressBookHome()
{
    return propfind(
        [](QXmlStreamWriter &xml) { xml.writeEmptyElement(kCardDav, QStringLiteral("addressbook-home-set")); });
}

QByteArray collections()
{
    // Asks for the sync token along with the type and name, so a listing of collections shows
    // which ones offer one.
    return propfind([](QXmlStreamWriter &xml) {
        xml.writeEmptyElement(kDav, QStringLiteral("resourcetype"));
        xml.writeEmptyElement(kDav, QStringLiteral("displayname"));
        xml.writeEmptyElement(kDav, QStringLiteral("sync-token"));
    });
}

QByteArray etags()
{
    return propfind([](QXmlStreamWriter &xml) {
        xml.writeEmptyElement(kDav, QStringLiteral("getetag"));
        xml.writeEmptyElement(kDav, QStringLiteral("resourcetype"));
    });
}

QByteArray lastModified()
{
    return propfind([](QXmlStreamWriter &xml) { xml.writeEmptyElement(kDav, QStringLiteral("getlastmodified")); });
}

// An empty token writes an empty sync-token element, which asks for the whole collection rather
// than the changes since a token.
QByteArray syncCollection(const QString &token)
{
    return document([&](QXmlStreamWriter &xml) {
        xml.writeStartElement(kDav, QStringLiteral("sync-collection"));
        xml.writeTextElement(kDav, QStringLiteral("sync-token"), token);
        // Level 1: only the collection's direct members are listed.
        xml.writeTextElement(kDav, QStringLiteral("sync-level"), QStringLiteral("1"));
        xml.writeStartElement(kDav, QStringLiteral("prop"));
        xml.writeEmptyElement(kDav, QStringLiteral("getetag"));
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

QByteArray multiget(const QList<QString> &hrefs)
{
    return multigetOf(kCardDav, QStringLiteral("addressbook-multiget"), QStringLiteral("address-data"), hrefs);
}

QByteArray makeAddressBook(const QString &displayName)
{
    return document([&](QXmlStreamWriter &xml) {
        xml.writeStartElement(kDav, QStringLiteral("mkcol"));
        xml.writeStartElement(kDav, QStringLiteral("set"));
        xml.writeStartElement(kDav, QStringLiteral("prop"));
        // The resource type is set as the collection is made: a DAV collection that is also a
        // CardDAV address book.
        xml.writeStartElement(kDav, QStringLiteral("resourcetype"));
        xml.writeEmptyElement(kDav, QStringLiteral("collection"));
        xml.writeEmptyElement(kCardDav, QStringLiteral("addressbook"));
        xml.writeEndElement();
        xml.writeTextElement(kDav, QStringLiteral("displayname"), displayName);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

QByteArray calendarHome()
{
    return propfind([](QXmlStreamWriter &xml) { xml.writeEmptyElement(kCalDav, QStringLiteral("calendar-home-set")); });
}

QByteArray calendars()
{
    // The supported component set comes back through readComponents as DavResponse::components.
    return propfind([](QXmlStreamWriter &xml) {
        xml.writeEmptyElement(kDav, QStringLiteral("resourcetype"));
        xml.writeEmptyElement(kDav, QStringLiteral("displayname"));
        xml.writeEmptyElement(kCalDav, QStringLiteral("supported-calendar-component-set"));
    });
}

QByteArray calendarMultiget(const QList<QString> &hrefs)
{
    return multigetOf(kCalDav, QStringLiteral("calendar-multiget"), QStringLiteral("calendar-data"), hrefs);
}

QByteArray makeToDoCalendar(const QString &displayName)
{
    return document([&](QXmlStreamWriter &xml) {
        xml.writeStartElement(kCalDav, QStringLiteral("mkcalendar"));
        xml.writeStartElement(kDav, QStringLiteral("set"));
        xml.writeStartElement(kDav, QStringLiteral("prop"));
        xml.writeTextElement(kDav, QStringLiteral("displayname"), displayName);
        // The made calendar accepts VTODO components only.
        xml.writeStartElement(kCalDav, QStringLiteral("supported-calendar-component-set"));
        xml.writeStartElement(kCalDav, QStringLiteral("comp"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("VTODO"));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

} // namespace DavBodies

} // namespace mv::sync
