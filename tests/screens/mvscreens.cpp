// Renders Memvora's windows with sample data to PNG files, so their layout can be looked at.

#include "addressbook/FrmAddressBook.h"
#include "addressbook/FrmFind.h"
#include "addressbook/FrmNameAddress.h"
#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Clock.h"
#include "core/engine/Recordset.h"
#include "mainmenu/FrmMainMenu.h"
#include "mainmenu/FrmSplashScreen.h"
#include "tests/support/TestProgramDir.h"
#include "ui/FrmAbout.h"
#include "ui/FrmTipWizard.h"
#include "ui/Help.h"
#include "ui/HelpWindow.h"
#include "ui/WindowRoutines.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QTextStream>
#include <QTreeView>

#include <memory>

using namespace mv;

namespace {

QString g_out;

void save(QWidget *window, const QString &name)
{
    window->show();
    QApplication::processEvents();
    const QString path = g_out + QLatin1Char('/') + name + QStringLiteral(".png");
    window->grab().save(path);
    QTextStream(stdout) << path << '\n';
}

void fillSampleData()
{
    Database *db = Connection::instance().database();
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
        "(7, 'Rosa', 'Álvarez', 'Sevilla', 'Spain', NULL, NULL)",
        "INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion, Notes) VALUES "
        "(1, '1984-12-14', 'Birthday', 'Call in the morning'), (1, '2009-06-20', 'Wedding anniversary', ''),"
        "(2, '1979-12-12', 'Birthday', 'Book lunch')",
        "INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, AppointmentTime, Completed) VALUES "
        "('2026-12-01', 'Dentist', '2026-12-13', '10:30', 0)"};
    for (const QString &statement : people)
        db->execute(statement, FailOnError);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    g_out = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens")).absolutePath();
    QDir().mkpath(g_out);
    Messages::setTestMode(true);
    Sound::setTestMode(true);
    Clock::pin(QDate(2026, 12, 11));

    TestProgramDir dir;
    ProgramDirectory::set(dir.path());
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Memvora.hlp"),
                dir.file(QStringLiteral("Memvora.hlp")));
    Help::install(app, dir.file(QStringLiteral("Memvora.hlp")));
    Connection::instance().openDataBase();
    Connection::instance().openStandingRecordsets();
    Settings::createDefaults();
    fillSampleData();

    FrmSplashScreen splash(WindowRoutines::programTitle());
    splash.setLoadInfo(QStringLiteral("Loading Preferences..."));
    save(&splash, QStringLiteral("FrmSplashScreen"));
    splash.close();

    FrmMainMenu menu;
    menu.showNormal();
    menu.resize(760, 560);
    save(&menu, QStringLiteral("FrmMainMenu"));

    FrmAbout about;
    save(&about, QStringLiteral("FrmAbout"));

    frmTipWizard tip;
    tip.setTip(QStringLiteral("To add a new entry; Click the New Entry button on the toolbar or Select New from the "
                              "Records Menu"),
               1002);
    tip.adjustSize();
    save(&tip, QStringLiteral("frmTipWizard"));

    {
        Settings::setShowTipWizard(false);
        FrmNameAddress editor; // on Ann O'Brien, with her two occasions
        editor.showNormal(); // at its own default size
        save(&editor, QStringLiteral("FrmNameAddress"));
        auto *tabs = editor.findChild<QTabWidget *>(QStringLiteral("TabInformation"));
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
        const QModelIndex obrien = model->indexOfKey(NameTreeModel::personKey(1));
        tree->setCurrentIndex(obrien); // chooses Ann O'Brien, under O with Ødegaard and Osei
        tree->scrollTo(obrien);
        save(&book, QStringLiteral("FrmAddressBook"));
        auto *tabs = book.findChild<QTabWidget *>(QStringLiteral("TabInformation"));
        tabs->setCurrentIndex(1);
        save(&book, QStringLiteral("FrmAddressBook-tab1"));
        tabs->setCurrentIndex(0);
        book.sortBy(NameOrder::FirstName);
        for (const char *letter : {"A", "E", "R"})
            tree->expand(model->indexOfKey(QLatin1String(letter)));
        save(&book, QStringLiteral("FrmAddressBook-firstnames"));
    }

    {
        // The find dialog as the editor opens it: on a text field, then on a number field.
        std::unique_ptr<Recordset> names =
            Connection::instance().database()->openRecordset(QStringLiteral("TblNameAddress"));
        const QList<QPair<QString, QString>> fields = {{QStringLiteral("LastName"), QStringLiteral("O'Brien")},
                                                       {QStringLiteral("NameID"), QStringLiteral("2")}};
        for (const auto &[field, lastText] : fields) {
            FindState &state = FindState::instance();
            state.recordset = names.get();
            state.field = field;
            state.lastValue = lastText;
            FrmFind find;
            save(&find, QStringLiteral("FrmFind-") + field);
        }
    }

    if (Help::showTopic(1002) && Help::window()) {
        Help::window()->resize(820, 600);
        save(Help::window(), QStringLiteral("FrmHelp"));
    }

    // Last, as it empties the address book.
    {
        Connection::instance().database()->execute(QStringLiteral("DELETE FROM TblNameAddress"), FailOnError);
        FrmNameAddress empty;
        empty.showNormal();
        save(&empty, QStringLiteral("FrmNameAddress-empty"));
        FrmAddressBook emptyBook;
        emptyBook.showNormal();
        save(&emptyBook, QStringLiteral("FrmAddressBook-empty"));
    }

    Connection::instance().closeDataBase();
    return 0;
}
