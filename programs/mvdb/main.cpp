// mvdb: the maintainers' tool. Lists tables, runs saved queries and statements through the
// data engine, honouring the same locks as the programs, creates a folder's data files where
// they are missing, and backs up, restores, compacts and repairs the data base for a script
// (a scheduled backup) as the Utilities program does, and keeps the book in step with a CardDAV
// and CalDAV server (sync). Without --dir it works on the data folder the programs beside it
// use (the build output, or the user's own folder for an install), decided the same way.

#include "core/Connection.h"
#include "core/DeliveredFiles.h"
#include "core/MaintenanceCommands.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/TerminalText.h"
#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "core/engine/Workspace.h"
#include "core/schema/DeliveredSchema.h"
#include "interchange/BookExport.h"
#include "interchange/BookImport.h"
#include "interchange/formats/ContactFile.h"
#include "printouts/engine/Report.h"
#include "sync/AddressBookSync.h"
#include "sync/CollectionChoice.h"
#include "sync/SyncAccount.h"
#include "sync/SyncRun.h"
#include "sync/ToDoSync.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

const char kUsage[] = "usage: mvdb [--dir DIR] tables\n"
                      "       mvdb [--dir DIR] query NAME [PARAM=VALUE ...]\n"
                      "       mvdb [--dir DIR] sql \"STATEMENT\"\n"
                      "       mvdb [--dir DIR] init\n"
                      "       mvdb [--dir DIR] folders\n"
                      "       mvdb [--dir DIR] report TEMPLATE [--formula TEXT] --pdf FILE\n"
                      "       mvdb [--dir DIR] import FILE\n"
                      "       mvdb [--dir DIR] export --vcard|--vcard3|--csv|--ics FILE\n"
                      "       mvdb [--dir DIR] backup FILE\n"
                      "       mvdb [--dir DIR] restore FILE\n"
                      "       mvdb [--dir DIR] compact\n"
                      "       mvdb [--dir DIR] repair\n"
                      "       mvdb [--dir DIR] sync\n"
                      "       mvdb [--dir DIR] sync --setup URL --user NAME [--password-command CMD] [COLLECTION ...]\n"
                      "       mvdb [--dir DIR] sync COLLECTION [COLLECTION]\n"
                      "       mvdb [--dir DIR] sync --collections\n"
                      "       mvdb [--dir DIR] sync --trust SHA256-FINGERPRINT\n"
                      "       mvdb --help | --version\n"
                      "DIR is the folder of Memvora.mdb and MVSYSTEM.MDW; without it, the programs' data folder.\n"
                      "TEMPLATE is a .rpt file, or the name of one of the program's templates (AddressBook.rpt).\n"
                      "import reads a vCard or CSV file (its columns matched to the book's fields by their names)\n"
                      "into the address book; export writes the book as vCard 4.0, vCard 3.0, CSV or iCalendar.\n"
                      "backup, restore, compact and repair do what the Utilities program does, with the same\n"
                      "checks: backup replaces FILE if it exists; restore takes FILE only when it is a whole\n"
                      "Memvora backup; restore, compact and repair are refused while a program has the data base\n"
                      "open. Their messages go to standard error, and any refusal ends with exit code 1.\n"
                      "COLLECTION is --address-book PATH|first|new or --to-do-calendar PATH|first|new|none: what\n"
                      "the sync uses from then on, the one at PATH on the server (sync --collections lists them, the\n"
                      "chosen ones marked *), the first one there (Memvora makes one where there is none), a new one\n"
                      "Memvora makes at the next sync, or for the to-dos none: they stay in the book only.\n";

int usage()
{
    err() << kUsage;
    err().flush();
    return 2;
}

QString cell(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    default: return mv::TerminalText::visible(value.toString());
    }
}

void printRows(mv::Recordset &rs)
{
    QStringList header;
    for (int i = 0; i < rs.fieldCount(); ++i)
        header << rs.field(i).name;
    out() << header.join(QLatin1Char('\t')) << '\n';
    if (rs.recordCount() == 0)
        return;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList line;
        for (int i = 0; i < rs.fieldCount(); ++i)
            line << cell(rs.value(i));
        out() << line.join(QLatin1Char('\t')) << '\n';
    }
}

QVariant parameterValue(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(text);
}

// A statement that returns rows; the engine refuses an action statement hidden behind WITH.
bool isQuery(const QString &statement)
{
    const QString trimmed = statement.trimmed();
    return trimmed.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
        || trimmed.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive);
}

int init(const QString &dir)
{
    QDir().mkpath(dir);
    for (const QString &made : mv::DeliveredFiles::createMissing(dir))
        out() << "created " << made << '\n';
    return 0;
}

int folders(const QString &dir)
{
    out() << "program directory\t" << mv::ProgramDirectory::path() << '\n'
          << "data folder\t" << dir << '\n'
          << "help file\t" << mv::ProgramDirectory::file(QStringLiteral("Memvora.hlp")) << '\n';
    return 0;
}

// Renders a report to PDF, with the selection formula a window would give it.
int report(mv::Database &db, QStringList args)
{
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    QString formula;
    QString pdf;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--formula") && !args.isEmpty())
            formula = args.takeFirst();
        else if (option == QLatin1String("--pdf") && !args.isEmpty())
            pdf = args.takeFirst();
        else
            return usage();
    }
    if (pdf.isEmpty())
        return usage();
    const QString path = QFileInfo::exists(name) ? name : mv::ProgramDirectory::file(name);
    mv::Report report = mv::Report::load(path);
    report.setSelectionFormula(formula);
    const int pages = report.exportPdf(db, pdf);
    out() << pdf << '\t' << pages << (pages == 1 ? " page\n" : " pages\n");
    return 0;
}

// Brings the people of a vCard or CSV file into the book, as the window's import does without
// its preview: people already in the book are completed or skipped, and nothing is written
// unless the whole file is.
int importFile(mv::Database &db, const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    using namespace mv::interchange;
    QString error;
    const std::unique_ptr<ContactFile> file = ContactFile::open(args.first(), error);
    std::unique_ptr<ContactReader> reader = file ? file->reader(error) : nullptr;
    if (!reader) {
        err() << error << '\n';
        return 1;
    }
    BookImport import(
        db, file->format() == ContactFile::Format::Csv ? ImportSummary::Items::Rows : ImportSummary::Items::Cards);
    // The preview reads the whole file first, as the window does, so that a file that cannot be
    // read to its end is found before the book is touched.
    BookImport::Preview preview;
    import.preview(*reader, 0, preview);
    reader = file->reader(error);
    ImportSummary summary;
    if (!reader || !import.apply(*reader, summary, error)) {
        err() << error << '\n';
        return 1;
    }
    out() << summary.text() << '\n';
    for (const ReadProblem &problem : std::as_const(summary.problems))
        out() << "line " << problem.line << ": " << problem.message << '\n';
    for (const QString &warning : std::as_const(summary.warnings))
        out() << warning << '\n';
    return 0;
}

int exportFile(mv::Database &db, const QStringList &args)
{
    using mv::interchange::BookExport;
    static const QList<std::pair<QString, BookExport::Format>> formats {
        {QStringLiteral("--vcard"), BookExport::Format::VCard40},
        {QStringLiteral("--vcard3"), BookExport::Format::VCard30},
        {QStringLiteral("--csv"), BookExport::Format::Csv},
        {QStringLiteral("--ics"), BookExport::Format::ICalendar},
    };
    if (args.size() != 2)
        return usage();
    const auto format = std::find_if(formats.begin(), formats.end(), [&](const auto &f) { return f.first == args[0]; });
    if (format == formats.end())
        return usage();
    int exported = 0;
    QString error;
    if (!BookExport(db).write(format->second, args[1], exported, error)) {
        err() << error << '\n';
        return 1;
    }
    if (format->second == BookExport::Format::ICalendar)
        out() << exported << (exported == 1 ? " occasion or to-do entry" : " occasions and to-do entries");
    else
        out() << exported << (exported == 1 ? " person" : " people");
    out() << " exported to " << args[1] << '\n';
    return 0;
}

// The password for --setup, a line of standard input. On a terminal it is asked for on standard
// error and not echoed, so that it never shows on the screen or in the terminal's scrollback.
QString readPassword(const QString &user)
{
    termios saved {};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        err() << "Password for " << user << ": " << Qt::flush;
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const QString password = QTextStream(stdin).readLine();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err() << '\n' << Qt::flush;
    }
    return password;
}

// What --address-book and --to-do-calendar name: a collection by its path (or address), or one
// of Memvora's own ways by its word.
struct CollectionArgument {
    const char *option;
    mv::sync::CollectionKind kind;
    bool toDos;
    std::optional<QString> given; // as typed
    QString choice; // as the data base keeps it (see chosenCollection)
};

// The word by which mvdb names one of Memvora's own ways ("first", "new", "none").
QString ownChoiceWord(const QString &choice) { return choice.isEmpty() ? QStringLiteral("first") : choice; }

// The choice `given` stands for; false when it is neither a path nor a word `argument` takes.
bool readChoice(CollectionArgument &argument, const QUrl &server)
{
    const QString &given = *argument.given;
    for (const QString &own : mv::sync::ownChoices(argument.toDos)) {
        if (given == ownChoiceWord(own)) {
            argument.choice = own;
            return true;
        }
    }
    if (!given.startsWith(QLatin1Char('/')) && !given.contains(QLatin1String("://"))) {
        err() << "mvdb sync: " << argument.option << " takes a path, "
              << (argument.toDos ? "first, new or none" : "first or new") << ", not " << given << '\n';
        return false;
    }
    argument.choice = mv::sync::DavCollection::asFolder(server.resolved(QUrl(given))).toString();
    return true;
}

// Where a collection of the server is: its path, or its whole address when it is elsewhere.
QString whereIs(const QUrl &collection, const QUrl &server)
{
    return collection.adjusted(QUrl::RemovePath) == server.adjusted(QUrl::RemovePath) ? collection.path()
                                                                                      : collection.toString();
}

// Whether the server has the collections given by their paths; false after saying why. The
// password is asked for only then, unless it was `typed` already.
bool serverHas(const std::array<CollectionArgument, 2> &collections, const mv::sync::SyncAccount &account, bool typed,
               QString &password, mv::sync::OfferedCollections &offered)
{
    const auto byPath = [](const CollectionArgument &collection) {
        return collection.given && !mv::sync::isOwnChoice(collection.choice);
    };
    if (std::none_of(collections.begin(), collections.end(), byPath))
        return true;
    QString error;
    if ((!typed && !account.password(password, error))
        || !mv::sync::findCollections(account, password, offered, error)) {
        err() << "mvdb sync: " << error << '\n';
        return false;
    }
    for (const CollectionArgument &collection : collections) {
        if (byPath(collection)
            && !mv::sync::offeredAt(collection.toDos ? offered.toDoCalendars : offered.addressBooks,
                                    QUrl(collection.choice))) {
            err() << "mvdb sync: The server has no " << (collection.toDos ? "calendar for to-dos" : "address book")
                  << " at " << *collection.given
                  << " (mvdb sync --collections lists the ones it has); nothing was changed\n";
            return false;
        }
    }
    return true;
}

// Sets up the account a book syncs with, and the collections it syncs with: both, or either.
// The password comes on standard input, never on the command line, and goes into the secret
// store; with --password-command, that command is kept instead and prints the password at each
// sync. A collection named by its path must be one the server has; else nothing is changed.
int setUpSync(mv::Database &db, const QStringList &args)
{
    mv::sync::SyncAccount account;
    std::array<CollectionArgument, 2> collections {
        CollectionArgument {"--address-book", mv::sync::AddressBookSync::kind(), false, {}, {}},
        CollectionArgument {"--to-do-calendar", mv::sync::ToDoSync::kind(), true, {}, {}}};
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--setup"))
            account.server = QUrl(args[i + 1]);
        else if (args[i] == QLatin1String("--user"))
            account.user = args[i + 1];
        else if (args[i] == QLatin1String("--password-command"))
            account.passwordCommand = args[i + 1];
        else if (args[i] == QLatin1String(collections[0].option))
            collections[0].given = args[i + 1];
        else if (args[i] == QLatin1String(collections[1].option))
            collections[1].given = args[i + 1];
        else
            return usage();
    }
    const bool accountGiven =
        !account.server.isEmpty() || !account.user.isEmpty() || !account.passwordCommand.isEmpty();
    if (args.size() % 2 != 0 || (accountGiven && (account.server.isEmpty() || account.user.isEmpty())))
        return usage();
    QString error;
    mv::sync::SyncAccount kept;
    const bool hasAccount = mv::sync::SyncAccount::load(db, kept, error);
    if (!accountGiven) {
        if (!hasAccount) {
            err() << "mvdb sync: " << error << '\n';
            return 1;
        }
        account = kept;
    } else if (hasAccount && kept.server == account.server) {
        account.trustedCertificate = kept.trustedCertificate;
    }
    for (CollectionArgument &collection : collections)
        if (collection.given && !readChoice(collection, account.server))
            return usage();
    const bool typed = accountGiven && account.passwordCommand.isEmpty();
    QString password = typed ? readPassword(account.user) : QString();
    // A path is checked with the server before anything is kept.
    mv::sync::OfferedCollections offered;
    if (!serverHas(collections, account, typed, password, offered))
        return 1;
    if (accountGiven) {
        if (!mv::sync::SyncAccount::save(db, account, password, error)) {
            err() << "mvdb sync: " << error << '\n';
            return 1;
        }
        out() << "Sync account set up: " << account.user << " at " << account.server.toString() << '\n';
    }
    for (const CollectionArgument &collection : collections) {
        if (!collection.given)
            continue;
        mv::sync::chooseCollection(db, collection.kind, collection.choice);
        out() << (collection.toDos ? "To-do calendar: " : "Address book: ")
              << mv::sync::choiceText(collection.choice,
                                      collection.toDos ? offered.toDoCalendars : offered.addressBooks)
              << '\n';
    }
    return 0;
}

// The address books and to-do calendars the server has, and Memvora's own ways, one a line: the
// chosen ones marked with *, each with what --address-book or --to-do-calendar takes for it.
int listCollections(mv::Database &db)
{
    mv::sync::SyncAccount account;
    QString password, error;
    mv::sync::OfferedCollections offered;
    if (!mv::sync::SyncAccount::load(db, account, error) || !account.password(password, error)
        || !mv::sync::findCollections(account, password, offered, error)) {
        err() << "mvdb sync: " << error << '\n';
        return 1;
    }
    const auto list = [&](const char *noun, const mv::sync::CollectionKind &kind,
                          const QList<mv::sync::DavCollection::Offered> &ones, bool toDos) {
        const QString chosen = mv::sync::chosenCollection(db, kind);
        const auto line = [&](const QString &choice, const QString &name, const QString &given) {
            out() << (choice == chosen ? "* " : "  ") << noun << '\t' << given << '\t' << name << '\n';
        };
        for (const mv::sync::DavCollection::Offered &collection : ones)
            line(collection.url.toString(), collection.displayName, whereIs(collection.url, account.server));
        if (!mv::sync::isOwnChoice(chosen) && !mv::sync::offeredAt(ones, QUrl(chosen)))
            line(chosen, QStringLiteral("(not on the server)"), whereIs(QUrl(chosen), account.server));
        for (const QString &own : mv::sync::ownChoices(toDos))
            line(own, mv::sync::choiceText(own), ownChoiceWord(own));
    };
    list("address book", mv::sync::AddressBookSync::kind(), offered.addressBooks, false);
    list("to-do calendar", mv::sync::ToDoSync::kind(), offered.toDoCalendars, true);
    return 0;
}

// Brings the book's people and to-dos in step with the server's address book and calendar: 0
// when they are, 1 with the reason.
int syncBook(mv::Database &db, const QStringList &args)
{
    if (args.size() == 2 && args[0] == QLatin1String("--trust")) {
        QString error;
        if (!mv::sync::SyncAccount::trust(db, args[1], error)) {
            err() << "mvdb sync: " << error << '\n';
            return 1;
        }
        out() << "The certificate " << args[1].toUpper() << " is trusted for this account\n";
        return 0;
    }
    if (args == QStringList {QStringLiteral("--collections")})
        return listCollections(db);
    if (!args.isEmpty())
        return setUpSync(db, args);
    const mv::sync::SyncOutcome outcome = mv::sync::syncBook(db);
    const mv::sync::SyncReport &report = outcome.report;
    const QString &error = outcome.error;
    const bool done = outcome.done;
    if (!outcome.ran) {
        err() << "mvdb sync: " << error << '\n';
        return 1;
    }
    out() << report.text() << '\n';
    for (const QString &conflict : std::as_const(report.conflicts))
        out() << "Also changed on the server: " << conflict << '\n';
    for (const QString &problem : std::as_const(report.problems))
        err() << problem << '\n';
    if (!done) {
        out().flush();
        err() << "mvdb sync: " << error << '\n';
        return 1;
    }
    return 0;
}

// Backup, restore, compact and repair: the maintenance window's own routines, its messages on
// the terminal (a question is answered No, so a script never overwrites what it did not name).
int maintain(const QString &command, const QStringList &args)
{
    mv::Messages::setPresenter(mv::Messages::terminalPresenter(out(), err()));
    mv::Connection::instance().setProgram(mv::Connection::Program::Utilities);
    bool done = false;
    if (command == QLatin1String("backup") && args.size() == 1)
        done = mv::MaintenanceCommands::backUp(QFileInfo(args[0]).absoluteFilePath(), false,
                                               mv::MaintenanceCommands::Overwrite::Always);
    else if (command == QLatin1String("restore") && args.size() == 1)
        done = mv::MaintenanceCommands::restore(QFileInfo(args[0]).absoluteFilePath());
    else if ((command == QLatin1String("compact") || command == QLatin1String("repair")) && args.isEmpty())
        done = mv::MaintenanceCommands::compact(command == QLatin1String("repair"));
    else
        return usage();
    out().flush();
    err().flush();
    return done ? 0 : 1;
}

bool isMaintenance(const QString &command)
{
    return command == QLatin1String("backup") || command == QLatin1String("restore")
        || command == QLatin1String("compact") || command == QLatin1String("repair");
}

// --help and --version answer on standard output; any other option before the command is
// refused with the usage. What follows the command is the command's own.
std::optional<int> answerOptions(QStringList &args)
{
    if (args.size() >= 2 && args[0] == QLatin1String("--dir")) {
        mv::ProgramDirectory::setDataFolder(args[1]);
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    if (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        out() << kUsage;
        return 0;
    }
    if (args[0] == QLatin1String("--version") || args[0] == QLatin1String("-v")) {
        out() << "mvdb " << MV_VERSION_MAJOR << '.' << MV_VERSION_MINOR << '.' << MV_VERSION_PATCH << '\n';
        return 0;
    }
    if (args[0].startsWith(QLatin1Char('-'))) {
        err() << "mvdb: unknown option " << args[0] << '\n';
        return usage();
    }
    return std::nullopt;
}

// Reports need fonts, and so a graphical application, though never a window or a display.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "report") == 0) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            return std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QStringList args = app->arguments().mid(1);
    if (const std::optional<int> answered = answerOptions(args))
        return *answered;
    const QString command = args.takeFirst();
    const QString dir = mv::ProgramDirectory::dataFolder();
    if (isMaintenance(command))
        return maintain(command, args);
    try {
        if (command == QLatin1String("init"))
            return init(dir);
        if (command == QLatin1String("folders") && args.isEmpty())
            return folders(dir);
        mv::Workspace::setSystemDatabase(dir + QStringLiteral("/MVSYSTEM.MDW"));
        mv::Workspace ws = mv::Workspace::create(QString::fromLatin1(mv::DeliveredSchema::workspaceName()),
                                                 QString::fromLatin1(mv::DeliveredSchema::userName()),
                                                 QString::fromLatin1(mv::DeliveredSchema::password()));
        // Listing, saved queries, SELECT statements and exports only read: they leave the file as it is.
        const bool reads = command == QLatin1String("sql")
            ? args.size() == 1 && isQuery(args.first())
            : command != QLatin1String("import") && command != QLatin1String("sync");
        if (command == QLatin1String("report")) {
            auto db = mv::Database::open(dir + QStringLiteral("/Memvora.mdb"), mv::Database::Access::ReadOnly);
            return report(*db, args);
        }
        auto db = reads ? mv::Database::open(dir + QStringLiteral("/Memvora.mdb"), mv::Database::Access::ReadOnly)
                        : ws.openDatabase(dir + QStringLiteral("/Memvora.mdb"));
        if (command == QLatin1String("import"))
            return importFile(*db, args);
        if (command == QLatin1String("export"))
            return exportFile(*db, args);
        if (command == QLatin1String("sync"))
            return syncBook(*db, args);
        if (command == QLatin1String("tables") && args.isEmpty()) {
            out() << "Table\tField\tType\tSize\n";
            for (const QString &table : db->tableNames())
                for (const mv::FieldInfo &f : db->tableFields(table))
                    out() << table << '\t' << f.name << '\t' << int(f.type) << '\t' << f.size << '\n';
        } else if (command == QLatin1String("query") && !args.isEmpty()) {
            mv::QueryDef query = db->queryDef(args.takeFirst());
            for (const QString &assignment : args) {
                const qsizetype eq = assignment.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    return usage();
                query.setParameter(assignment.left(eq), parameterValue(assignment.mid(eq + 1)));
            }
            auto rs = query.openRecordset(mv::RecordsetType::Snapshot);
            printRows(*rs);
        } else if (command == QLatin1String("sql") && args.size() == 1) {
            const QString statement = args.first().trimmed();
            if (isQuery(statement)) {
                auto rs = db->openRecordset(statement, mv::RecordsetType::Snapshot);
                printRows(*rs);
            } else {
                db->execute(statement, mv::FailOnError);
                out() << db->recordsAffected() << " rows affected\n";
            }
        } else {
            return usage();
        }
    } catch (const mv::EngineError &error) {
        out().flush();
        err() << "Error " << error.number() << ": " << error.description() << '\n';
        return 1;
    }
    return 0;
}
