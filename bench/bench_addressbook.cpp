// mvbench_addressbook: times the address book's tree window on large address books and sets each
// figure beside the sqlite3 shell running, on the same file in the same run, the 26 statements
// that read the people of each letter.
//
//   mvbench_addressbook [N ...] [--repeat R] [--sqlite3 PATH]     (N: 10000 and 100000 unless told)
//   mvbench_addressbook --only-window DIR     (internal: one opening of the window, in a process of its own)
//
// The data of N people comes from mvbench_generate, in mvbench-data-N beside this program (the
// same data mvbench uses). Every opening runs in a fresh process on the offscreen platform, so
// its time includes everything the window does from nothing (the data control's record set,
// reading and filing every person, the first paint of the tree) and its memory is its own:
// the peak of the process after the window showed, less what the process held with an empty
// window on screen and the data base open. Every figure is the median of R runs after one
// that is not counted.

#include "addressbook/FrmAddressBook.h"
#include "bench/BenchSupport.h"
#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Clock.h"
#include "core/engine/EngineError.h"

#include <QApplication>
#include <QMainWindow>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTreeView>

#ifndef MVBENCH_BUILD_TYPE
#define MVBENCH_BUILD_TYPE "unknown"
#endif

namespace {

using namespace mvbench;

// Starts the peak (VmHWM) afresh from what the process holds now.
bool resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// Runs the event loop until the tree has painted itself.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    void waitForPaint()
    {
        m_painted = false;
        m_widget->update();
        while (!m_painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget *m_widget;
    bool m_painted = false;
};

// --only-window DIR: the address book opened once, by last name, then rebuilt, re-sorted, a
// large letter opened and a person chosen.
int onlyWindow(const QString &dir)
{
    mv::Messages::setTestMode(true);
    mv::Sound::setTestMode(true);
    mv::ProgramDirectory::set(dir);
    mv::Connection &connection = mv::Connection::instance();
    if (!connection.openDataBase())
        throw std::runtime_error("the data base could not be opened");
    connection.openStandingRecordsets();
    try {
        connection.settings()->moveFirst();
    } catch (const mv::EngineError &) {
        mv::Settings::createDefaults();
    }
    mv::Settings::setShowTipWizard(false);
    mv::Settings::setPreLoadForms(false);
    mv::Settings::setAddressBookSortLastName(true);

    // The empty window the figures are taken above.
    QMainWindow empty;
    empty.resize(900, 600);
    empty.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    const long baseKiB = statusKiB("VmRSS");
    const bool peakReset = resetPeak();

    QElapsedTimer timer;
    timer.start();
    auto *book = new mv::FrmAddressBook;
    book->showNormal();
    PaintWatch watch(book->treeView()->viewport());
    watch.waitForPaint();
    const double openMs = msSince(timer);
    const long hwmKiB = statusKiB("VmHWM");
    const int nodes = book->nameTree()->peopleCount();

    timer.restart();
    book->refreshTree();
    watch.waitForPaint();
    const double rebuildMs = msSince(timer);

    timer.restart();
    book->sortBy(mv::NameOrder::FirstName);
    watch.waitForPaint();
    const double sortMs = msSince(timer);

    // The letter with the most people, opened and painted.
    const mv::NameTreeModel *model = book->nameTree();
    QModelIndex largest;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const QModelIndex index = model->letterIndex(QLatin1Char(letter));
        if (!largest.isValid() || model->rowCount(index) > model->rowCount(largest))
            largest = index;
    }
    timer.restart();
    book->treeView()->expand(largest);
    watch.waitForPaint();
    const double expandMs = msSince(timer);

    // A person in the middle of it chosen: the details show that person.
    const QModelIndex person = model->index(model->rowCount(largest) / 2, 0, largest);
    timer.restart();
    book->treeView()->setCurrentIndex(person);
    watch.waitForPaint();
    const double chooseMs = msSince(timer);

    std::printf("open_ms=%.3f rebuild_ms=%.3f sort_ms=%.3f expand_ms=%.3f choose_ms=%.3f base_kib=%ld hwm_kib=%ld "
                "peak_reset=%d nodes=%d largest=%d\n",
                openMs, rebuildMs, sortMs, expandMs, chooseMs, baseKiB, hwmKiB, peakReset ? 1 : 0, nodes,
                model->rowCount(largest));
    delete book;
    connection.closeDataBase();
    return 0;
}

// The 26 statements that read the people of each letter, by last name.
QString letterStatements()
{
    QStringList statements;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        statements << QStringLiteral("SELECT * FROM TblNameAddress WHERE LastName LIKE '%1%' ORDER BY LastName, "
                                     "FirstName;")
                          .arg(QLatin1Char(letter));
    return statements.join(QLatin1Char(' '));
}

// How many people those statements find together (a note's line breaks make the shell's output
// no count of rows).
QString letterCountStatement()
{
    QStringList counts;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        counts << QStringLiteral("(SELECT count(*) FROM TblNameAddress WHERE LastName LIKE '%1%')")
                      .arg(QLatin1Char(letter));
    return QStringLiteral("SELECT ") + counts.join(QLatin1String(" + "));
}

struct WindowRun {
    double open, rebuild, sort, expand, choose, peakMiB;
    int nodes, largest;
};

WindowRun openWindowOnce(const QString &dir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--only-window"), dir});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw std::runtime_error("--only-window failed: " + p.readAllStandardError().toStdString());
    QHash<QString, double> v;
    for (const QString &pair : QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        v.insert(pair.left(eq), pair.mid(eq + 1).toDouble());
    }
    if (v.value(QStringLiteral("peak_reset")) != 1)
        throw std::runtime_error("the process's peak memory could not be reset (/proc/self/clear_refs)");
    return {v.value(QStringLiteral("open_ms")),
            v.value(QStringLiteral("rebuild_ms")),
            v.value(QStringLiteral("sort_ms")),
            v.value(QStringLiteral("expand_ms")),
            v.value(QStringLiteral("choose_ms")),
            (v.value(QStringLiteral("hwm_kib")) - v.value(QStringLiteral("base_kib"))) / 1024.0,
            int(v.value(QStringLiteral("nodes"))),
            int(v.value(QStringLiteral("largest")))};
}

int usage()
{
    std::fprintf(stderr, "usage: mvbench_addressbook [N ...] [--repeat R] [--sqlite3 PATH]\n");
    return 2;
}

int runAll(const QStringList &args)
{
    QList<int> sizes;
    int repeat = 5;
    QString shellProgram = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--repeat") && hasValue)
            repeat = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--sqlite3") && hasValue)
            shellProgram = args[++i];
        else if (!a.startsWith(QLatin1String("--")) && a.toInt() > 0)
            sizes << a.toInt();
        else
            return usage();
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    if (shellProgram.isEmpty()) {
        std::fprintf(stderr, "the sqlite3 shell is not installed (apt-get install sqlite3)\n");
        return 1;
    }
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString loadBefore = loadAverage();
    QStringList table, details;
    for (const int people : sizes) {
        const QString dir = appDir + QStringLiteral("/mvbench-data-%1").arg(people);
        const QString file = dir + QStringLiteral("/Memvora.mdb");
        if (!ensureData(appDir, dir, people, mv::Clock::today())) {
            std::fprintf(stderr, "mvbench_generate failed\n");
            return 1;
        }
        const Shell shell(shellProgram, file);
        const int shellPeople = shell.run(letterCountStatement()).output.trimmed().toInt();
        std::vector<WindowRun> runs;
        const Compared c = compare(
            repeat,
            [&] {
                runs.push_back(openWindowOnce(dir));
                return runs.back().open;
            },
            [&] { return shell.run(letterStatements()).ms; }, [&] { return shell.run(QStringLiteral("SELECT 1")).ms; });
        runs.erase(runs.begin()); // the round that is not counted
        const auto figures = [&](double WindowRun::*field) {
            Figures f;
            for (const WindowRun &r : runs)
                f.samples.push_back(r.*field);
            return f;
        };
        const double open = c.engine.median();
        const double peak = figures(&WindowRun::peakMiB).median();
        const bool small = people <= 10000;
        const double openTarget = small ? 150 : 1000;
        table << QStringLiteral("| open the address book on %1 people: tree built and painted (%2 people in it) | %3 | "
                                "%4 raw, %5 (26 letter SELECTs, %6 people found) | < %7 ms | %8 |")
                     .arg(people)
                     .arg(runs.front().nodes)
                     .arg(ms(open), ms(c.shell.median()), netMs(c.net()))
                     .arg(shellPeople)
                     .arg(openTarget)
                     .arg(open < openTarget ? QStringLiteral("yes") : QStringLiteral("**no**"));
        if (!small)
            table << QStringLiteral("| peak memory of that opening above the empty window, %1 people | %2 MiB | - | "
                                    "< 60 MiB | %3 |")
                         .arg(people)
                         .arg(peak, 0, 'f', 1)
                         .arg(peak < 60 ? QStringLiteral("yes") : QStringLiteral("**no**"));
        details << QStringLiteral(
                       "- %1 people: opening runs %2 ms; shell 26 SELECTs runs %3 ms; shell empty runs %4 ms")
                       .arg(people)
                       .arg(samplesText(c.engine), samplesText(c.shell), samplesText(c.empty));
        details << QStringLiteral("- %1 people: peak above the empty window, runs %2 MiB")
                       .arg(people)
                       .arg(samplesText(figures(&WindowRun::peakMiB)));
        details << QStringLiteral("- %1 people, medians: Refresh (tree rebuilt, painted) %2; sort by first name "
                                  "(setting stored, tree rebuilt, painted) %3; the largest letter (%4 people) opened "
                                  "and painted %5; a person of it chosen and shown %6")
                       .arg(people)
                       .arg(ms(figures(&WindowRun::rebuild).median()), ms(figures(&WindowRun::sort).median()))
                       .arg(runs.front().largest)
                       .arg(ms(figures(&WindowRun::expand).median()), ms(figures(&WindowRun::choose).median()));
    }

    out() << "\n## mvbench_addressbook\n\n";
    out() << "Build " << MVBENCH_BUILD_TYPE << "; " << cpuName() << "; " << QSysInfo::prettyProductName()
          << "; SQLite library " << sqlite3_libversion() << "; Qt " << qVersion() << "; offscreen platform; median of "
          << repeat << " runs; load average before the run " << loadBefore << ", after " << loadAverage() << ".\n\n";
    printResults(table, details, MVBENCH_BUILD_TYPE);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Windows are opened and painted off screen, with or without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool window = argc == 3 && QByteArray(argv[1]) == "--only-window";
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (window)
            return onlyWindow(args[1]);
        return runAll(args);
    } catch (const mv::EngineError &error) {
        std::fprintf(stderr, "Error %d: %s\n", error.number(), qPrintable(error.description()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
    }
    return 1;
}
