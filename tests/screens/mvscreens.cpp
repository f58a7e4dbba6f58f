// Renders Memvora's windows with sample data to PNG files, so their layout can be looked at.

#include "addressbook/FrmAddressBook.h"
#include "addressbook/FrmNameAddress.h"
#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/ReminderSets.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Clock.h"
#include "core/engine/Recordset.h"
#include "dialer/FrmDialer.h"
#include "greetings/frmSendGreeting.h"
#include "importexport/FrmExport.h"
#include "importexport/FrmImport.h"
#include "mainmenu/FrmMainMenu.h"
#include "mainmenu/FrmSyncConflicts.h"
#include "maintenance/FrmUtilities.h"
#include "options/FrmOptions.h"
#include "printouts/FrmPrintouts.h"
#include "printouts/ReportPreview.h"
#include "reminders/FrmReminder.h"
#include "tests/support/FakeModem.h"
#include "tests/support/TestProgramDir.h"
#include "todolist/FrmToDoList.h"
#include "ui/CommonDialogs.h"
#include "ui/FrmAbout.h"
#include "ui/FrmSplashScreen.h"
#include "ui/FrmTipWizard.h"
#include "ui/Help.h"
#include "ui/HelpWindow.h"
#include "ui/WindowRoutines.h"
#include "ui/binding/DataGrid.h"
#include "ui/records/FrmFind.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTreeView>

#include <memory>

using namespace mv;

namespace {

// The absolute directory every screenshot goes to. main sets it once before the first save, so a
// relative path on the command line is resolved against the starting directory.
QString g_out;

// Shows the window and lets pending events run before the grab, so layout and painting done on
// show are in the picture. The window stays shown afterwards, and callers hide, close or destroy
// it themselves.
void save(QWidget *window, const QString &name)
{
    window->show();
    QApplication::processEvents();
    const QString path = g_out + QLatin1Char('/') + name + QStringLiteral(".png");
    window->grab().save(path);
    // Each saved path is printed on standard output, so a run lists the files it produced.
    QTextStream(stdout) << path << '\n';
}

// Writes the bytes as a new file. If the file cannot be opened, nothing is written and nothing is
// reported.
void writeSample(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A phone's export: new people, one already in the book who gains a number and a birthday, one
// with nothing new, a birthday without a year, and a card the phone cut short.
const QByteArray kPhoneCards = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lindqvist;Maja;;;\r\nFN:Maja Lindqvist\r\n"
                               "EMAIL:maja.lindqvist@example.se\r\nTEL;TYPE=CELL:+46 70 123 45 67\r\n"
                               "BDAY:1990-03-14\r\nX-ANNIVERSARY:--06-02\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:O'Brien;Ann;;;\r\nFN:Ann O'Brien\r\n"
                               "TEL;TYPE=HOME:555-0101\r\nTEL;TYPE=CELL:555-0111\r\nBDAY:--12-14\r\n"
                               "X-ABDATE;type=pref:2009-06-20\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Mehta;Rahul;;;\r\nFN:Rahul Mehta\r\n"
                               "TEL;TYPE=HOME:555-0188\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Tanaka;Hiro;;;\r\nFN:Hiro Tanaka\r\n"
                               "EMAIL:hiro@example.jp\r\nTEL;TYPE=WORK:+81 3 1234 5678\r\nBDAY:--02-29\r\n"
                               "ADR;TYPE=WORK:;;1-2-3 Marunouchi;Tokyo;;100-0005;Japan\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Okafor;Chidi;;;\r\nFN:Chidi Okafor\r\n"
                               "EMAIL:chidi.okafor@example.ng\r\nBDAY:1978-11-02\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cut;Short;;;\r\n";

// A mail program's CSV export.
const QByteArray kMailCsv = "First Name,Last Name,E-mail Address,Mobile Phone,Birthday,Company,Job Title,Notes\r\n"
                            "Maja,Lindqvist,maja.lindqvist@example.se,+46 70 123 45 67,1990-03-14,Nordvind AB,"
                            "Engineer,Met at the conference in Lund\r\n"
                            "Hiro,Tanaka,hiro@example.jp,,,,,\r\n";

// Puts the sample rows straight into the tables with fixed NameIDs, so later steps can pick a
// person by key: 1 in the address book, 2 in the find dialog. First names in several scripts and
// two entries without a last name give the address book's groups something to show.
void fillSampleData()
{
    Database *db = Connection::instance().database();
    // The dates sit at fixed distances from the 11 Dec 2026 that main pins. Follow-ups fall on 13
    // Dec (+2), 1 Dec (-10), 18 Dec (+7) and the next January, and birthdays on 12 Dec (+1) and 14
    // Dec (+3).
    const QStringList people = {
        "INSERT INTO TblNameAddress (NameID, Prefix, FirstName, LastName, HomePhone, EmailAddress, City, Country) "
        "VALUES "
        "(1, 'Ms.', 'Ann', 'O''Brien', '555-0101', 'ann.obrien@example.org', 'Dublin', 'Ireland')",
        "INSERT INTO TblNameAddress (NameID, Prefix, FirstName, LastName, HomePhone, City) VALUES "
        "(2, 'Dr.', 'Rahul', 'Mehta', '555-0188', 'Leeds')",
        "INSERT INTO TblNameAddress (NameID, FirstName, LastName, City, Country, CompanyName, WorkPhone) VALUES "
        "(3, 'Émile', 'Zola', 'Paris', 'France', 'Charpentier', '555-0303'), "
        "(4, 'Øyvind', 'Ødegaard', 'Bergen', 'Norway', NULL, NULL), "
        "(5, 'Łukasz', 'Nowak', 'Kraków', 'Poland', NULL, NULL), "
        "(6, 'Ava', 'Osei', 'Accra', 'Ghana', NULL, NULL), "
        "(7, 'Rosa', 'Álvarez', 'Sevilla', 'Spain', NULL, NULL), "
        "(8, 'Мария', 'Иванова', 'Moscow', 'Russia', NULL, NULL), "
        "(9, 'Γιώργος', 'Παπαδόπουλος', 'Athens', 'Greece', NULL, NULL), "
        "(10, '太郎', '田中', 'Kyoto', 'Japan', NULL, NULL), "
        "(11, 'Acme Plumbing', NULL, 'Leeds', NULL, 'Acme Plumbing', '555-0404'), "
        "(12, '7 Eleven', NULL, 'Leeds', NULL, NULL, NULL)",
        "INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion, Notes) VALUES "
        "(1, '1984-12-14', 'Birthday', 'Call in the morning'), (1, '2009-06-20', 'Wedding anniversary', ''),"
        "(2, '1979-12-12', 'Birthday', 'Book lunch')",
        "INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, AppointmentTime, ContactPhoneNo, "
        "ContactPerson, AdditionalNotes, Completed) VALUES "
        "('2026-12-01', 'Dentist', '2026-12-13', '10:30', '555-0140', 'Dr. Hill', 'Bring the insurance card', 0),"
        "('2026-11-20', 'Pay the rent', '2026-12-01', NULL, NULL, NULL, NULL, 0),"
        "('2026-12-05', 'Call Ann about the party', '2027-01-05', '18:00', '555-0101', 'Ann O''Brien', "
        "'Ask what to bring', 0),"
        "('2026-12-09', 'Car service', '2026-12-18', '08:15', '555-0199', 'Garage', NULL, 0)"};
    // Run in list order, so the occasion rows come after the people with NameIDs 1 and 2 that they
    // refer to.
    for (const QString &statement : people)
        db->execute(statement, FailOnError);
}

} // namespace

// Builds one program directory with a fresh database and fills it, then opens each window in turn
// and saves it. Order matters here: settings and rows written by one block are what later windows
// find, and the people and to-do items are deleted only at the very end.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without an argument, the pictures go to "screens" under the current directory. The mkpath
    // result is not checked, so an unusable path shows up only as PNGs that fail to save.
    g_out = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens")).absolutePath();
    QDir().mkpath(g_out);
    // Messages in test mode keeps the log that the import block reads its summary from further
    // down.
    Messages::setTestMode(true);
    Sound::setTestMode(true);
    // With the date pinned, every run draws the same screens, and the sample dates keep the
    // distances noted above.
    Clock::pin(QDate(2026, 12, 11));

    TestProgramDir dir;
    // The program is pointed at the test's directory before the database is opened, so the sample
    // rows go into that directory's database.
    ProgramDirectory::set(dir.path());
    // The copy's result is not checked. The help picture further down is only saved when
    // Help::showTopic succeeds and a help window exists.
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Memvora.hlp"),
                dir.file(QStringLiteral("Memvora.hlp")));
    Help::install(app, dir.file(QStringLiteral("Memvora.hlp")));
    // The database is opened first, then its standing recordsets, then default settings and sample
    // rows are written into it.
    Connection::instance().openDataBase();
    Connection::instance().openStandingRecordsets();
    Settings::createDefaults();
    fillSampleData();

    FrmSplashScreen splash(WindowRoutines::programTitle());
    splash.setLoadInfo(QStringLiteral("Loading Preferences..."));
    save(&splash, QStringLiteral("FrmSplashScreen"));
    // Closed straight after its picture, so it is not shown while the following windows are
    // grabbed.
    splash.close();

    // A book that synced, with two conflicts left to look at.
    Connection::instance().database()->execute(
        QStringLiteral("INSERT INTO MvSyncSettings (Name, Value) VALUES ('ServerUrl', 'https://dav.example.org/'), "
                       "('UserName', 'anna'), ('LastSync', '2026-12-13T09:30:00Z'), "
                       "('LastSummary', '3 sent, 5 received, 1 merged'), ('AutoSyncMinutes', '30')"),
        FailOnError);
    // Both sync inserts run before the main menu is built, so the menu is made with these rows
    // already in the database.
    Connection::instance().database()->execute(
        QStringLiteral("INSERT INTO MvSyncConflicts (Kind, ItemID, ItemName, Field, LocalValue, ServerValue, NotedOn) "
                       "VALUES ('person', 1, 'Siobhan Kelly', 'e-mail', 'siobhan@home.example', "
                       "'s.kelly@work.example', '2026-12-13'), ('person', 2, 'Tom Byrne', 'phone', '091 555 0101', "
                       "'087 555 0199', '2026-12-13')"),
        FailOnError);
    FrmMainMenu menu;
    menu.showNormal();
    // The height is set to 560 and the width kept at 760 or more: a menu laid out 700 wide becomes
    // 760x560, one 800 wide stays 800 wide.
    menu.resize(std::max(760, menu.width()), 560);
    save(&menu, QStringLiteral("FrmMainMenu"));
    {
        // Scoped so the conflicts window is destroyed right after its picture.
        FrmSyncConflicts conflicts(*Connection::instance().database());
        save(&conflicts, QStringLiteral("FrmSyncConflicts"));
    }

    FrmAbout about;
    save(&about, QStringLiteral("FrmAbout"));

    frmTipWizard tip;
    // The tip is given 1002, the same number the help window is opened on further down.
    tip.setTip(QStringLiteral("To add a new entry; Click the New Entry button on the toolbar or Select New from the "
                              "Records Menu"),
               1002);
    // adjustSize fits the window to the tip text before the grab.
    tip.adjustSize();
    save(&tip, QStringLiteral("frmTipWizard"));

    {
        // The setting is written before the editor is constructed.
        Settings::setShowTipWizard(false);
        FrmNameAddress editor; // on Ann O'Brien, with her two occasions
        editor.showNormal(); // at its own default size
        save(&editor, QStringLiteral("FrmNameAddress"));
        // This relies on the editor having a child named TabInformation.
        auto *tabs = editor.findChild<QTabWidget *>(QStringLiteral("TabInformation"));
        // Starts at 1 because tab 0 is the picture just saved as FrmNameAddress.
        for (int tab = 1; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            save(&editor, QStringLiteral("FrmNameAddress-tab%1").arg(tab));
        }
    }

    {
        // The address book by last name with a letter open on a chosen person, then by first name.
        Settings::setAddressBookSortLastName(true);
        FrmAddressBook book;
        book.showNormal();
        QTreeView *tree = book.treeView();
        const NameTreeModel *model = book.nameTree();
        // Choosing person key 1 and scrolling to it leaves that person's letter group open and in
        // view for the grab.
        const QModelIndex obrien = model->indexOfKey(NameTreeModel::personKey(1));
        tree->setCurrentIndex(obrien); // chooses Ann O'Brien, under O with Ødegaard and Osei
        tree->scrollTo(obrien);
        save(&book, QStringLiteral("FrmAddressBook"));
        auto *tabs = book.findChild<QTabWidget *>(QStringLiteral("TabInformation"));
        tabs->setCurrentIndex(1);
        save(&book, QStringLiteral("FrmAddressBook-tab1"));
        tabs->setCurrentIndex(0);
        // After the re-sort, indices are asked for again by key, since indices from the old order
        // need not point at the same rows. The group keys here are the letters themselves.
        book.sortBy(NameOrder::FirstName);
        for (const char *letter : {"A", "E", "R"})
            tree->expand(model->indexOfKey(QLatin1String(letter)));
        save(&book, QStringLiteral("FrmAddressBook-firstnames"));
        // After Z: the initials of other scripts, then "#".
        for (const QString &group :
             {QStringLiteral("Γ"), QStringLiteral("М"), QStringLiteral("太"), QStringLiteral("#")})
            tree->expand(model->indexOfKey(group));
        // Scrolls to the end so the last groups, after Z, are in the picture.
        tree->scrollToBottom();
        save(&book, QStringLiteral("FrmAddressBook-otherscripts"));
    }

    {
        // The find dialog as the editor opens it: on a text field, then on a number field.
        std::unique_ptr<Recordset> names =
            Connection::instance().database()->openRecordset(QStringLiteral("TblNameAddress"));
        // One text field and one number field, each paired with the text the dialog should show as
        // last searched.
        const QList<QPair<QString, QString>> fields = {{QStringLiteral("LastName"), QStringLiteral("O'Brien")},
                                                       {QStringLiteral("NameID"), QStringLiteral("2")}};
        for (const auto &[field, lastText] : fields) {
            // FindState is a single shared instance that is filled before each FrmFind is built.
            // Its recordset pointer refers to the one owned by names, which lives until the end of
            // this block.
            FindState &state = FindState::instance();
            state.recordset = names.get();
            state.field = field;
            state.lastValue = lastText;
            // A new dialog for each field, destroyed at the end of each pass.
            FrmFind find;
            save(&find, QStringLiteral("FrmFind-") + field);
        }
    }

    {
        // The printouts with the mailing labels chosen, so that the label types show.
        FrmPrintouts printouts;
        printouts.showNormal();
        printouts.resize(640, 560);
        printouts.chooseOption(0);
        save(&printouts, QStringLiteral("FrmPrintouts"));
        // The preview opened next is the one for this second choice.
        printouts.chooseOption(1);
        save(&printouts, QStringLiteral("FrmPrintouts-address-book"));
        printouts.previewReport();
        // The preview opens as its own top-level window, so it is found by object name among every
        // top-level widget, and only while visible. Each match is resized, saved under the same
        // file name and closed, so with several matches the last one's picture remains.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String(ReportPreview::kObjectName) && window->isVisible()) {
                window->resize(900, 700);
                save(window, QStringLiteral("PrintPreviewWindow"));
                window->close();
            }
    }

    {
        // The to-do list in both views, on the dentist's appointment.
        Settings::setToDoListFormView(true);
        FrmToDoList todo;
        todo.showNormal();
        todo.resize(900, 620);
        // Steps one record on from where the form opens before the form is saved.
        todo.goNext();
        save(&todo, QStringLiteral("FrmToDoList-form"));
        todo.switchView(false);
        save(&todo, QStringLiteral("FrmToDoList-tabular"));
        FrmDialer dialer;
        // Each entry is a label and a number separated by a tab.
        dialer.setNumbers({QStringLiteral("Home Phone\t555-0101"), QStringLiteral("Mobile Phone\t087 555 0199"),
                           QStringLiteral("Work Phone\t+353 1 555 0202")});
        save(&dialer, QStringLiteral("FrmDialer"));
        // Dialling through a modem that has not answered yet: the status shows, Cancel is offered.
        FakeModem modem;
        // With Reply::Nothing the fake modem swallows every command, the dial included, so the
        // dialler is still waiting when it is grabbed.
        modem.setDialReply(FakeModem::Reply::Nothing);
        // MV_TEST_COM1 names the fake modem's pseudo-terminal, and port 1 is chosen with the
        // Windows dialer turned off, so the dial goes out on that line.
        qputenv("MV_TEST_COM1", modem.devicePath().toLocal8Bit());
        Settings::setUseWin95Dialer(false);
        Settings::setUseComPort(1);
        dialer.dial();
        save(&dialer, QStringLiteral("FrmDialer-dialling"));
        // After the cancel, the dialer setting and the variable are restored so the windows after
        // this block do not see the fake port. The modem closes its terminal when the block ends.
        dialer.cancel();
        Settings::setUseWin95Dialer(true);
        qunsetenv("MV_TEST_COM1");
    }

    {
        frmSendGreeting greeting;
        save(&greeting, QStringLiteral("frmSendGreeting"));
    }

    {
        // The options of a user who has filled in their own name and address, every tab.
        Settings::write(Settings::Changes()
                            .setFirstName(QStringLiteral("Mary"))
                            .setLastName(QStringLiteral("Kelly"))
                            .setAddress1(QStringLiteral("12 Harbour Road"))
                            .setCity(QStringLiteral("Galway"))
                            .setPostalCode(QStringLiteral("H91 E2K3"))
                            .setCountry(QStringLiteral("Ireland"))
                            .setReminderDays1(14));
        // Built after Settings::write, so every tab shows the filled-in name, address and reminder
        // days.
        FrmOptions options;
        auto *tabs = options.findChild<QTabWidget *>(QStringLiteral("TabOptions"));
        // Every tab from 0 is saved, and the file names count up as tab0, tab1 and so on.
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            save(&options, QStringLiteral("FrmOptions-tab%1").arg(tab));
        }
        options.hide();
        // The maintenance window at its own size, and as the Utilities program captions it with a
        // compact under way.
        FrmUtilities utilities;
        save(&utilities, QStringLiteral("FrmUtilities"));
        FrmUtilities program(FrmUtilities::Host::UtilitiesProgram);
        program.setWindowTitle(QStringLiteral("Memvora Utilities"));
        // The bar is made visible by hand and advanced five times, so it shows a task part-way
        // through.
        program.progressBar()->setVisible(true);
        for (int i = 0; i < 5; ++i)
            program.advanceProgress();
        save(&program, QStringLiteral("FrmUtilities-working"));
        // Both windows are finished with done(0) before the standing recordsets are opened again,
        // ahead of the reminder window that follows.
        utilities.done(0);
        program.done(0);
        Connection::instance().openStandingRecordsets();
    }

    {
        // Today's reminders: Rahul's and Ann's birthdays and the dentist, the first ticked done.
        ReminderSets::open(ReminderSets::Period::Today);
        FrmReminder reminder;
        reminder.showNormal();
        reminder.resize(980, 620);
        QAbstractItemModel *tasks = reminder.toDoGrid()->model();
        // Sets row 0, column 3 of the to-do grid's model to checked through CheckStateRole, the
        // way a click on its box would, so the first task shows as ticked.
        tasks->setData(tasks->index(0, 3), int(Qt::Checked), Qt::CheckStateRole);
        save(&reminder, QStringLiteral("FrmReminder"));
        reminder.close();
    }

    // When the topic does not open or no help window exists, this picture is skipped without any
    // message.
    if (Help::showTopic(1002) && Help::window()) {
        Help::window()->resize(820, 600);
        save(Help::window(), QStringLiteral("FrmHelp"));
    }

    {
        // The import: a mail program's CSV columns mapped, a phone's cards previewed, and the summary
        // once they are in the book; then the export's choice of format.
        CommonDialogs::setTestMode(true);
        writeSample(dir.file(QStringLiteral("contacts.csv")), kMailCsv);
        writeSample(dir.file(QStringLiteral("phone.vcf")), kPhoneCards);
        FrmImport import;
        import.resize(1000, 580);
        save(&import, QStringLiteral("FrmImport-file"));
        // One file name is queued before each chooseFile, so each call takes the next sample file,
        // CSV first and then the cards.
        CommonDialogs::queueFileName(dir.file(QStringLiteral("contacts.csv")));
        import.chooseFile();
        save(&import, QStringLiteral("FrmImport-mapping"));
        CommonDialogs::queueFileName(dir.file(QStringLiteral("phone.vcf")));
        import.chooseFile();
        save(&import, QStringLiteral("FrmImport-preview"));
        // Clearing the log first makes the last entry after import() the import's own message. If
        // import() logs nothing, no summary picture is made.
        Messages::clearLog();
        import.import();
        if (!Messages::log().isEmpty()) {
            const ShownMessage summary = Messages::log().last();
            // The summary is rebuilt as a message box from its logged title and text so it can be
            // grabbed.
            QMessageBox box(QMessageBox::Information, summary.title, summary.text, QMessageBox::Ok);
            save(&box, QStringLiteral("FrmImport-summary"));
        }
        FrmExport exporter;
        save(&exporter, QStringLiteral("FrmExport"));
        exporter.hide();
        CommonDialogs::setTestMode(false);
    }

    // Last, as it empties the address book.
    {
        // Every person is deleted and fresh windows are built to show how they look with no
        // records, which is why this comes after every window that needs the sample people.
        Connection::instance().database()->execute(QStringLiteral("DELETE FROM TblNameAddress"), FailOnError);
        FrmNameAddress empty;
        empty.showNormal();
        save(&empty, QStringLiteral("FrmNameAddress-empty"));
        FrmAddressBook emptyBook;
        emptyBook.showNormal();
        save(&emptyBook, QStringLiteral("FrmAddressBook-empty"));
    }
    {
        Connection::instance().database()->execute(QStringLiteral("DELETE FROM TblToDoList"), FailOnError);
        // A new list is built after each change of view setting, and both are saved empty.
        for (const bool formView : {true, false}) {
            Settings::setToDoListFormView(formView);
            FrmToDoList empty;
            empty.showNormal();
            empty.resize(900, 620);
            save(&empty,
                 formView ? QStringLiteral("FrmToDoList-empty-form") : QStringLiteral("FrmToDoList-empty-tabular"));
        }
    }

    // No event loop is ever run, so each picture depends on the processEvents call in save.
    Connection::instance().closeDataBase();
    return 0;
}
