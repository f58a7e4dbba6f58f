#pragma once

#include <QString>
#include <QStringList>

namespace mv {

// The web and e-mail launchers: they start the companion programs of the program directory,
// webdial and MVEmail, with the address as one argument, never through a shell, so any
// characters in an address reach the companion program as they are.
namespace Launchers {

QString webDialProgram(); // program directory + "webdial"
QString mailProgram(); // program directory + "MVEmail"

// The argument webdial receives for a web address: ">" + address, with "http://" put in
// front when the address, without blanks around it, begins neither with "http://" nor with
// "https://" in any mix of case.
QString webArgument(const QString &address);

// Opens the address in the web browser (webdial). A failure beeps and reports with help
// topic 1062. True when the companion program started.
bool openWebSite(const QString &address);

// Starts a mail message to the address: webdial with ">mailto:" + address when `SendMailVia`
// is "WebDial", otherwise MVEmail with the address. A failure beeps and reports with help
// topic 1061. True when the companion program started.
bool sendMail(const QString &address);

// Starts one mail message to the people whose e-mail fields are `recipients`, one field each.
// A field that would reach the mail program as more than one address (it holds "," or ";")
// or with a control character in it is refused with a message naming it, and nothing starts:
// one person is one recipient. An empty list starts a message without a recipient.
bool sendMailTo(const QStringList &recipients);

} // namespace Launchers

} // namespace mv
