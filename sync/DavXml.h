#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace mv::sync {

// One <response> of a WebDAV multistatus: the resource's address and what the server said of
// its properties. Only the properties a sync asks for are kept.
struct DavResponse {
    QString href; // as the server wrote it, percent-encoded, usually a path
    int status = 200; // the response's own status, else the status of the found properties
    QString etag;
    QByteArray addressData; // the card's text (addressbook-multiget)
    QByteArray calendarData; // the calendar object's text (calendar-multiget)
    QString principal; // current-user-principal
    QString addressBookHome; // addressbook-home-set
    QString calendarHome; // calendar-home-set
    bool isAddressBook = false;
    bool isCalendar = false;
    // supported-calendar-component-set: "VEVENT", "VTODO"; empty when the server does not say,
    // which means every kind (RFC 4791).
    QStringList components;
    bool isCollection = false;
    QString displayName;
    QString syncToken;
    QString lastModified; // getlastmodified, an HTTP date
};

// Reads a multistatus body as it arrives, a response at a time, so a listing of many thousands
// of cards never sits in memory whole. `onResponse` gets each response; the collection's new
// sync token (sync-collection REPORT) lands in `syncToken`. False with `error` in words when the
// body is not a well-formed multistatus.
bool readMultistatus(QIODevice &body, const std::function<void(const DavResponse &)> &onResponse, QString &syncToken,
                     QString &error);

// The request bodies Memvora sends.
namespace DavBodies {
QByteArray principal(); // PROPFIND current-user-principal
QByteArray addressBookHome(); // PROPFIND addressbook-home-set
QByteArray collections(); // PROPFIND resourcetype, displayname
QByteArray etags(); // PROPFIND getetag
QByteArray syncCollection(const QString &token); // REPORT sync-collection, getetag
QByteArray lastModified(); // PROPFIND getlastmodified
QByteArray multiget(const QList<QString> &hrefs); // REPORT addressbook-multiget
QByteArray makeAddressBook(const QString &displayName); // extended MKCOL
QByteArray calendarHome(); // PROPFIND calendar-home-set
QByteArray calendars(); // PROPFIND resourcetype, displayname, supported-calendar-component-set
QByteArray calendarMultiget(const QList<QString> &hrefs); // REPORT calendar-multiget
QByteArray makeToDoCalendar(const QString &displayName); // MKCALENDAR for to-dos
} // namespace DavBodies

} // namespace mv::sync
