// The web and e-mail launchers against stub companion programs that record their arguments,
// and the real companion programs webdial and MVEmail with their address checks.

#include "core/Connection.h"
#include "core/DesktopUrl.h"
#include "core/Launchers.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/Settings.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/StubCompanion.h"
#include "tests/support/TestProgramDir.h"

#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace mv;

namespace {

// Every way of smuggling a command past a shell, in one address.
const QString kHostile = QStringLiteral(
    "ann@example.com; touch pwned1 \"quoted\" 'single' $(touch pwned2) `touch pwned3` | touch pwned4 && touch pwned5");

} // namespace

// Each test gets a fresh program directory that is also the current directory. Stub companions
// written there are what the launchers start, and any file a shell might create from the hostile
// address lands where planted() looks.
class TestLaunchers : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;
    // Working directory saved by init and restored by cleanup, so the process does not stay inside
    // the temporary directory after m_dir.reset() removes it.
    QString m_oldCurrent;

    // Path of a program's ".args" record in the program directory. The tests take its absence as
    // proof that the program never started.
    QString logOf(const QString &program) const { return m_dir->file(program + QStringLiteral(".args")); }

    // A failing QVERIFY here returns only from this helper, though the test is still marked
    // failed. Passing executable as false leaves a file that exists but cannot be run, which the
    // "not executable" rows need.
    void writeStub(const QString &program, bool executable = true)
    {
        QVERIFY(StubCompanion::write(m_dir->path(), program, executable));
    }

    // Reads back what the stub recorded, one list entry per argument it received, so an empty
    // argument still shows up as one entry.
    QStringList argumentsOf(const QString &program) { return StubCompanion::argumentsOf(m_dir->path(), program); }

    // Only the exact string "WebDial" selects WebDial. Every other value, including "" and "MAPI",
    // maps to Mapi, which is how the "mail via anything else" row ends up at MVEmail.
    void setSendMailVia(const QString &via)
    {
        Settings::setSendMailVia(via == QLatin1String("WebDial") ? Settings::MailVia::WebDial
                                                                 : Settings::MailVia::Mapi);
    }

    // kHostile would create pwned1 to pwned5 only if part of it reached a shell, so an empty list
    // means none of it did. Both the program directory and the current directory are searched.
    QStringList planted() const
    {
        return QDir(m_dir->path()).entryList({QStringLiteral("pwned*")}, QDir::Files)
            + QDir::current().entryList({QStringLiteral("pwned*")}, QDir::Files);
    }

private Q_SLOTS:
    // The program directory is set before anything looks up a companion. The message log is
    // emptied so each test sees only its own messages. Settings defaults are created only after
    // the database and its standing recordsets are open. Tests that later close those recordsets
    // lose the settings row.
    void init()
    {
        m_dir = std::make_unique<TestProgramDir>();
        ProgramDirectory::set(m_dir->path());
        // Anything a shell might run would land here.
        m_oldCurrent = QDir::currentPath();
        // Relative names such as "touch pwned1", if ever run by a shell, would write into this
        // directory.
        QDir::setCurrent(m_dir->path());
        // In test mode each message is recorded in Messages::log() and counted by
        // Messages::beeps(), which is what the checks below read.
        Messages::setTestMode(true);
        Messages::clearLog();
        Connection &c = Connection::instance();
        QVERIFY(c.openDataBase());
        c.openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
    }

    // Undoes init in reverse order. The current directory is restored before m_dir.reset() deletes
    // the directory it pointed into.
    void cleanup()
    {
        Connection::instance().closeStandingRecordsets();
        Connection::instance().closeDataBase();
        QDir::setCurrent(m_oldCurrent);
        m_dir.reset();
    }

    void webArgumentPutsThePrefixInFront_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("argument");
        QTest::newRow("no prefix") << QStringLiteral("www.example.com") << QStringLiteral(">http://www.example.com");
        QTest::newRow("prefix") << QStringLiteral("http://www.example.com")
                                << QStringLiteral(">http://www.example.com");
        QTest::newRow("upper case") << QStringLiteral("HTTP://WWW.EXAMPLE.COM")
                                    << QStringLiteral(">HTTP://WWW.EXAMPLE.COM");
        QTest::newRow("mixed case") << QStringLiteral("hTtP://example.com/a")
                                    << QStringLiteral(">hTtP://example.com/a");
        QTest::newRow("blanks around, kept")
            << QStringLiteral("  Http://example.com  ") << QStringLiteral(">  Http://example.com  ");
        QTest::newRow("secure address") << QStringLiteral("https://www.example.com/")
                                        << QStringLiteral(">https://www.example.com/");
        QTest::newRow("secure, upper case, blanks")
            << QStringLiteral(" HTTPS://x.com") << QStringLiteral("> HTTPS://x.com");
        QTest::newRow("blanks before a bare address")
            << QStringLiteral(" www.example.com") << QStringLiteral(">http:// www.example.com");
        QTest::newRow("prefix only further on")
            << QStringLiteral("www.x.com/?u=http://y") << QStringLiteral(">http://www.x.com/?u=http://y");
        // An empty address gets no special case; it yields just the marker and prefix.
        QTest::newRow("empty") << QString() << QStringLiteral(">http://");
    }

    void webArgumentPutsThePrefixInFront()
    {
        QFETCH(QString, address);
        QFETCH(QString, argument);
        QCOMPARE(Launchers::webArgument(address), argument);
    }

    // Each row names the launcher, the mail route, the program expected to start and its single
    // argument. The MAPI route hands MVEmail the bare address, and the WebDial route adds
    // ">mailto:". The hostile rows expect the whole string, quotes and shell operators included,
    // to arrive as one unchanged argument.
    void launchersStartTheCompanionWithOneArgument_data()
    {
        QTest::addColumn<QString>("launcher"); // "web" or "mail"
        QTest::addColumn<QString>("sendMailVia");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("argument");

        QTest::newRow("web site") << "web"
                                  << "WebDial"
                                  << "www.example.com"
                                  << "webdial"
                                  << ">http://www.example.com";
        QTest::newRow("mail via WebDial") << "mail"
                                          << "WebDial"
                                          << "ann@example.com"
                                          << "webdial"
                                          << ">mailto:ann@example.com";
        QTest::newRow("mail via MAPI") << "mail"
                                       << "MAPI"
                                       << "ann@example.com"
                                       << "MVEmail"
                                       << "ann@example.com";
        // The empty setting maps to Mapi through setSendMailVia, so MVEmail is started.
        QTest::newRow("mail via anything else") << "mail"
                                                << ""
                                                << "ann@example.com"
                                                << "MVEmail"
                                                << "ann@example.com";
        QTest::newRow("several recipients") << "mail"
                                            << "WebDial"
                                            << "a@x.com;b@y.com"
                                            << "webdial"
                                            << ">mailto:a@x.com;b@y.com";
        // With no address MVEmail still starts and receives one empty argument, not zero
        // arguments.
        QTest::newRow("no address, MAPI") << "mail"
                                          << "MAPI"
                                          << ""
                                          << "MVEmail"
                                          << "";
        QTest::newRow("no address, WebDial") << "mail"
                                             << "WebDial"
                                             << ""
                                             << "webdial"
                                             << ">mailto:";
        QTest::newRow("hostile web address") << "web"
                                             << "WebDial" << kHostile << "webdial"
                                             << ">http://" + kHostile;
        QTest::newRow("hostile address via WebDial") << "mail"
                                                     << "WebDial" << kHostile << "webdial"
                                                     << ">mailto:" + kHostile;
        QTest::newRow("hostile address via MAPI") << "mail"
                                                  << "MAPI" << kHostile << "MVEmail" << kHostile;
        QTest::newRow("NUL in a web address")
            << "web"
            << "WebDial" << QStringLiteral("www.exa%1mple.com").arg(QChar(QChar::Null)) << "webdial"
            << ">http://www.example.com";
    }

    // Both stubs are written every time so the test can tell which one ran. The expected one
    // records exactly one argument, and the other leaves no record. Nothing is planted, no message
    // is shown and there is no beep.
    void launchersStartTheCompanionWithOneArgument()
    {
        QFETCH(QString, launcher);
        QFETCH(QString, sendMailVia);
        QFETCH(QString, address);
        QFETCH(QString, program);
        QFETCH(QString, argument);
        writeStub(QStringLiteral("webdial"));
        writeStub(QStringLiteral("MVEmail"));
        setSendMailVia(sendMailVia);

        const bool started =
            launcher == QLatin1String("web") ? Launchers::openWebSite(address) : Launchers::sendMail(address);
        QVERIFY(started);
        QCOMPARE(argumentsOf(program), QStringList {argument});
        const QString other =
            program == QLatin1String("webdial") ? QStringLiteral("MVEmail") : QStringLiteral("webdial");
        QVERIFY(!QFile::exists(logOf(other)));
        QCOMPARE(planted(), QStringList());
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(Messages::beeps(), 0);
    }

    // One person's e-mail field is one recipient: a field that holds several addresses, or a
    // control character, is refused by name and nothing starts.
    void eachFieldIsOneRecipient_data()
    {
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<QString>("argument"); // empty: refused
        QTest::addColumn<QString>("shown"); // the address as the message names it

        // sendMailTo joins the fields with ";" after ">mailto:". A field that holds a comma, a
        // semicolon or a NUL refuses the whole call, even when the other fields are fine. The
        // shown column is the address as the message quotes it.
        QTest::newRow("one") << QStringList {"ann@example.com"} << ">mailto:ann@example.com"
                             << "";
        QTest::newRow("the listed people")
            << QStringList {"ann@example.com", "bob@example.com"} << ">mailto:ann@example.com;bob@example.com"
            << "";
        QTest::newRow("nobody") << QStringList {} << ">mailto:"
                                << "";
        QTest::newRow("comma") << QStringList {"a@b.c,evil@x.y"} << ""
                               << "a@b.c,evil@x.y";
        QTest::newRow("semicolon among others") << QStringList {"ann@example.com", "a@b.c;evil@x.y"} << ""
                                                << "a@b.c;evil@x.y";
        // The message renders the NUL as the four characters \x00 rather than embedding it.
        QTest::newRow("NUL") << QStringList {QStringLiteral("a@b.c%1evil@x.y").arg(QChar(QChar::Null))} << ""
                             << "a@b.c\\x00evil@x.y";
    }

    void eachFieldIsOneRecipient()
    {
        QFETCH(QStringList, recipients);
        QFETCH(QString, argument);
        QFETCH(QString, shown);
        writeStub(QStringLiteral("webdial"));
        setSendMailVia(QStringLiteral("WebDial"));

        // sendMailTo returns true exactly for the rows that expect an argument.
        QCOMPARE(Launchers::sendMailTo(recipients), !argument.isEmpty());
        if (!argument.isEmpty()) {
            QCOMPARE(argumentsOf(QStringLiteral("webdial")), QStringList {argument});
            QVERIFY(Messages::log().isEmpty());
            return;
        }
        // When the call is refused, webdial never starts and exactly one exclamation box names the
        // address.
        QVERIFY(!QFile::exists(logOf(QStringLiteral("webdial"))));
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage m = Messages::log().first();
        QCOMPARE(m.text,
                 QStringLiteral("The e-mail address \"%1\" is not one address. Correct it in the person's "
                                "record, then send the mail again.")
                     .arg(shown));
        QCOMPARE(m.icon, Msg::Exclamation);
        QCOMPARE(m.buttons, Msg::OkOnly);
        QCOMPARE(m.title, QStringLiteral("Memvora"));
        QCOMPARE(m.helpTopic, 1061);
    }

    // A missing program gives "53 - File not found: " and a present but unrunnable one gives "75 -
    // Path/File access error: ". Web failures carry help topic 1062 and mail failures carry 1061.
    void companionThatCannotStartIsReported_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("sendMailVia");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("present"); // present but not executable
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("topic");

        QTest::newRow("web, webdial missing") << "web"
                                              << "WebDial"
                                              << "webdial" << false << "53 - File not found: " << 1062;
        QTest::newRow("mail, webdial missing") << "mail"
                                               << "WebDial"
                                               << "webdial" << false << "53 - File not found: " << 1061;
        QTest::newRow("mail, MVEmail missing") << "mail"
                                               << "MAPI"
                                               << "MVEmail" << false << "53 - File not found: " << 1061;
        QTest::newRow("web, webdial not executable") << "web"
                                                     << "WebDial"
                                                     << "webdial" << true << "75 - Path/File access error: " << 1062;
        QTest::newRow("mail, MVEmail not executable") << "mail"
                                                      << "MAPI"
                                                      << "MVEmail" << true << "75 - Path/File access error: " << 1061;
    }

    void companionThatCannotStartIsReported()
    {
        QFETCH(QString, launcher);
        QFETCH(QString, sendMailVia);
        QFETCH(QString, program);
        QFETCH(bool, present);
        QFETCH(QString, error);
        QFETCH(int, topic);
        // Only the "present" rows write a stub, and it gets no execute permission. The "missing"
        // rows write nothing.
        if (present)
            writeStub(program, false);
        setSendMailVia(sendMailVia);

        const bool started = launcher == QLatin1String("web")
            ? Launchers::openWebSite(QStringLiteral("www.example.com"))
            : Launchers::sendMail(QStringLiteral("ann@example.com"));
        QVERIFY(!started);
        // A failed start both beeps once and logs one information box.
        QCOMPARE(Messages::beeps(), 1);
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage m = Messages::log().first();
        // The text is "Error: ", then the code and its wording, then the companion's full path,
        // then a carriage return, not a newline, before the F1 hint.
        QCOMPARE(m.text,
                 QStringLiteral("Error: ") + error + m_dir->file(program)
                     + QStringLiteral("\rPress F1 to get more information about this Message."));
        QCOMPARE(m.icon, Msg::Information);
        QCOMPARE(m.buttons, Msg::OkOnly);
        QCOMPARE(m.title, QStringLiteral("Memvora"));
        QCOMPARE(m.helpTopic, topic);
    }

    // A desktop that has no program for mail or telephone addresses is told apart from one that
    // has: its own tool (xdg-mime, here a stand-in on the PATH) names none. Send mail says so in
    // a box and starts no companion; a telephone address is not handed over to a desktop that
    // would only write a line on standard error (xdg-open, a stand-in that notes it was run).
    void noProgramForTheAddressIsTold_data()
    {
        QTest::addColumn<QString>("handler"); // what the desktop names for the scheme
        QTest::addColumn<QString>("sendMailVia");
        QTest::newRow("no mail program, MVEmail") << ""
                                                  << "MAPI";
        QTest::newRow("no mail program, webdial") << ""
                                                  << "WebDial";
        QTest::newRow("a mail program") << "mail-client.desktop"
                                        << "MAPI";
    }

    void noProgramForTheAddressIsTold()
    {
        QFETCH(QString, handler);
        QFETCH(QString, sendMailVia);
        const QString desktop = m_dir->file(QStringLiteral("desktop"));
        QVERIFY(QDir().mkpath(desktop));
        // Writes an owner-only executable /bin/sh script. A failing QVERIFY inside the lambda
        // returns only from the lambda.
        const auto script = [&](const QString &name, const QByteArray &body) {
            QFile file(desktop + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + body);
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        };
        // This xdg-mime prints the row's handler whatever it is asked.
        script(QStringLiteral("xdg-mime"), "echo '" + handler.toUtf8() + "'\n");
        // This xdg-open appends its arguments to "opened" and exits with 3, so any run leaves a
        // file behind and reports failure.
        script(QStringLiteral("xdg-open"),
               "echo \"$@\" >> '" + QFile::encodeName(m_dir->file("opened")) + "'\nexit 3\n");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(desktop) + ':' + path);
        auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        writeStub(QStringLiteral("webdial"));
        writeStub(QStringLiteral("MVEmail"));
        setSendMailVia(sendMailVia);

        const bool started = Launchers::sendMail(QStringLiteral("ann@example.com"));
        // Sending starts only when the desktop names a handler. On the MAPI row with a handler,
        // MVEmail receives the bare address.
        QCOMPARE(started, !handler.isEmpty());
        if (started) {
            QVERIFY(Messages::log().isEmpty());
            QCOMPARE(argumentsOf(QStringLiteral("MVEmail")), QStringList {QStringLiteral("ann@example.com")});
            return;
        }
        QCOMPARE(Messages::beeps(), 1);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(),
                              QStringLiteral("No program is set up to write e-mail (mailto: links). Choose one as "
                                             "the e-mail program in your desktop's settings, then try again."),
                              Msg::OkOnly, Msg::Exclamation, QStringLiteral("Memvora"));
        QCOMPARE(Messages::log().first().helpTopic, 1061);
        QVERIFY(!QFile::exists(logOf(QStringLiteral("MVEmail"))));
        QVERIFY(!QFile::exists(logOf(QStringLiteral("webdial"))));

        // The telephone: nothing takes tel: addresses either, and the address is not handed over.
        DesktopUrl::setTestMode(false);
        QVERIFY(!DesktopUrl::open(QUrl(QStringLiteral("tel:555-0101"))));
        QVERIFY(!QFile::exists(m_dir->file(QStringLiteral("opened"))));
    }

    // Closing the standing recordsets leaves no settings row. sendMail then logs one error
    // starting "Error: 3021 - " under topic 1061 and does not start MVEmail, even though its stub
    // exists.
    void sendMailWithoutSettingsRowIsReported()
    {
        writeStub(QStringLiteral("MVEmail"));
        Connection::instance().closeStandingRecordsets();
        QVERIFY(!Launchers::sendMail(QStringLiteral("ann@example.com")));
        QCOMPARE(Messages::log().size(), 1);
        QVERIFY(Messages::log().first().text.startsWith(QLatin1String("Error: 3021 - ")));
        QCOMPARE(Messages::log().first().helpTopic, 1061);
        QVERIFY(!QFile::exists(logOf(QStringLiteral("MVEmail"))));
    }

    // The delivered companion programs hand nothing but web pages and new mail messages on.
    void companionProgramsCheckTheirAddress_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("opened"); // empty: refused

        // webdial needs exactly one argument that starts with ">" and accepts only http, https and
        // mailto. The scheme and host are lowercased, outer blanks trimmed and an inner blank
        // percent-encoded. Recipients separated by "; " become a comma list, and "?" is encoded as
        // %3F so no query such as attach reaches a mail program.
        QTest::newRow("web address") << "webdial" << QStringList {">http://www.example.com/"}
                                     << "http://www.example.com/";
        QTest::newRow("secure address") << "webdial" << QStringList {">https://www.example.com/ecards/"}
                                        << "https://www.example.com/ecards/";
        QTest::newRow("blanks and capitals")
            << "webdial" << QStringList {">  HTTP://Example.com/a b  "} << "http://example.com/a%20b";
        QTest::newRow("mail link") << "webdial" << QStringList {">mailto:ann@example.com; bob@example.com"}
                                   << "mailto:ann@example.com,bob@example.com";
        QTest::newRow("mail link cannot attach")
            << "webdial" << QStringList {">mailto:ann@example.com?attach=/etc/passwd"}
            << "mailto:ann@example.com%3Fattach=/etc/passwd";
        QTest::newRow("empty mail link") << "webdial" << QStringList {">mailto:"} << "mailto:";
        // Refused rows: any other scheme, an empty host, no marker, and anything but exactly one
        // argument.
        QTest::newRow("script") << "webdial" << QStringList {">javascript:alert(1)"} << "";
        QTest::newRow("local file") << "webdial" << QStringList {">file:///etc/passwd"} << "";
        QTest::newRow("no site") << "webdial" << QStringList {">http://"} << "";
        QTest::newRow("no marker") << "webdial" << QStringList {"http://www.example.com"} << "";
        QTest::newRow("two addresses") << "webdial" << QStringList {">http://a.com", ">http://b.com"} << "";
        QTest::newRow("nothing") << "webdial" << QStringList {} << "";

        // MVEmail takes one bare argument, splits it on ";", drops the empty trailing entry and
        // joins the rest with commas after "mailto:". An argument starting with "-" is taken as an
        // address, not an option. The hostile text is percent-encoded, though $, (, ), ' and &
        // stay as they are. A line break or a second argument is refused.
        QTest::newRow("one recipient") << "MVEmail" << QStringList {"ann@example.com"} << "mailto:ann@example.com";
        QTest::newRow("reminder list") << "MVEmail" << QStringList {"ann@example.com;bob@example.com;"}
                                       << "mailto:ann@example.com,bob@example.com";
        QTest::newRow("no recipient") << "MVEmail" << QStringList {""} << "mailto:";
        QTest::newRow("looks like an option") << "MVEmail" << QStringList {"-platform"} << "mailto:-platform";
        QTest::newRow("hostile")
            << "MVEmail" << QStringList {kHostile}
            << "mailto:ann@example.com,touch%20pwned1%20%22quoted%22%20'single'%20$(touch%20pwned2)"
               "%20%60touch%20pwned3%60%20%7C%20touch%20pwned4%20&&%20touch%20pwned5";
        QTest::newRow("line break") << "MVEmail" << QStringList {"ann@example.com\nBcc: eve@example.com"} << "";
        QTest::newRow("two arguments") << "MVEmail" << QStringList {"a@x.com", "b@y.com"} << "";
    }

    // Runs the built companion with MV_TEST_URL_LOG pointing at a log file and compares what it
    // wrote there with the expected address, waiting up to 30 seconds. A refusal must exit
    // nonzero, log nothing and write "program: " to standard error.
    void companionProgramsCheckTheirAddress()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, opened);
        const QString log = m_dir->file(QStringLiteral("opened.log"));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MV_TEST_URL_LOG"), log);
        process.setProcessEnvironment(env);
        process.start(TestProgramDir::programBin() + QLatin1Char('/') + program, arguments);
        QVERIFY(process.waitForFinished(30000));
        QFile f(log);
        // A missing log reads as an empty string. trimmed() drops the trailing newline before
        // comparing.
        const QString logged = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        if (opened.isEmpty()) {
            QVERIFY(process.exitCode() != 0);
            QVERIFY(logged.isEmpty());
            QVERIFY(process.readAllStandardError().contains(program.toLatin1() + ": "));
        } else {
            QCOMPARE(process.exitCode(), 0);
            QCOMPARE(logged, opened);
        }
        QCOMPARE(planted(), QStringList());
    }
};

QTEST_MAIN(TestLaunchers)
#include "tst_launchers.moc"
