// mvbench: times the data engine's everyday work on a large address book and sets each figure
// beside the same work done by the sqlite3 shell on the same file in the same run.
//
//   mvbench [N] [--dir DIR] [--repeat R] [--today YYYY-MM-DD] [--sqlite3 PATH] [--reminder PATH]
//   mvbench --only-open FILE      (internal: one measurement of opening the address book)
//   mvbench --only-open-reminders FILE (internal: the Reminder program's open, without a window)
//   mvbench --only-open-todo FILE (internal: one measurement of opening the to-do list's grid)
//   mvbench --only-find FILE      (the find loop alone, three times, to run under a profiler)
//
// N people (100,000 unless told) are generated once by mvbench_generate into DIR and reused
// while the file holds that many. Every figure is the median of R runs after one run that is
// not counted. The shell pays for starting a process and reading the schema on every run, so
// its empty run (SELECT 1) is timed too and taken off to give its net figure; the targets
// compare the engine with the shell's net figure.

#include "bench/BenchSupport.h"
#include "core/BackupFiles.h"
#include "core/Connection.h"
#include "core/engine/Clock.h"
#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileLock.h"
#include "core/engine/FileMaintenance.h"
#include "core/engine/Recordset.h"
#include "core/engine/Workspace.h"
#include "core/schema/DeliveredSchema.h"
#include "ui/binding/RecordsetModel.h"
#include "ui/binding/ValueText.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/resource.h>
#include <time.h>
#include <vector>

#ifndef MVBENCH_BUILD_TYPE
#define MVBENCH_BUILD_TYPE "unknown"
#endif

namespace {

using namespace mvbench;

const QString addressBook = QStringLiteral("TblNameAddress");
const QString lastNameCriterion = QStringLiteral("[LastName] Like '*son*'");
const QString reminderQuery = QStringLiteral("QrySpecOccReminder");
constexpr int reminderDays = 30;
// The to-do list's record source, and the rows its grid shows on a maximised window.
const QString toDoSource = QStringLiteral("SELECT * FROM [TblToDoList] ORDER BY [FollowUpDate]");
constexpr int toDoScreenRows = 40;

// Reads every field of the current record, as a window showing it does.
int readRow(const mv::Recordset &rs)
{
    int filled = 0;
    for (int i = 0; i < rs.fieldCount(); ++i)
        filled += rs.value(i).isNull() ? 0 : 1;
    return filled;
}

// --only-open: the first thing the address book does, in a process of its own so that its
// peak memory is its own. The baseline is this process before the engine has done anything.
int onlyOpen(const QString &file)
{
    const long baseKiB = statusKiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    auto db = mv::Database::open(file);
    const double openDb = msSince(timer);
    timer.restart();
    auto rs = db->openRecordset(addressBook);
    const int filled = readRow(*rs);
    const double openRs = msSince(timer);
    const long hwmKiB = statusKiB("VmHWM");
    const long rssKiB = statusKiB("VmRSS");
    std::printf("open_db_ms=%.3f open_rs_ms=%.3f base_kib=%ld hwm_kib=%ld rss_kib=%ld records=%d filled=%d "
                "checked_whole=%d\n",
                openDb, openRs, baseKiB, hwmKiB, rssKiB, rs->recordCount(), filled, db->checkedWhole() ? 1 : 0);
    return 0;
}

// --only-open-todo: what the to-do list does when it opens in its tabular view, in a process of
// its own as (a) is: the dynaset on its record source, and the grid's model over it asked for
// every cell of the first screen of rows, as the grid paints them.
int onlyOpenToDo(const QString &file)
{
    auto db = mv::Database::open(file);
    QElapsedTimer timer;
    timer.start();
    auto rs = db->openRecordset(toDoSource);
    mv::RecordsetModel model;
    const QList<std::pair<QString, QString>> columns = {{QStringLiteral("EntryDate"), mv::ValueText::ShortDate},
                                                        {QStringLiteral("FollowUpDate"), mv::ValueText::ShortDate},
                                                        {QStringLiteral("AppointmentTime"), QString()},
                                                        {QStringLiteral("Description"), QString()},
                                                        {QStringLiteral("ContactPhoneNo"), QString()},
                                                        {QStringLiteral("ContactPerson"), QString()},
                                                        {QStringLiteral("AdditionalNotes"), QString()}};
    QList<mv::GridColumnDefinition> definitions;
    for (const auto &[field, format] : columns)
        definitions << mv::GridColumnDefinition {field, field, format, Qt::AlignLeft | Qt::AlignVCenter};
    model.setColumns(definitions);
    model.setRecordset(rs.get());
    int filled = 0;
    for (int row = 0; row < std::min(toDoScreenRows, model.recordCount()); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            filled += model.data(model.index(row, column)).toString().isEmpty() ? 0 : 1;
    const double ms = msSince(timer);
    std::printf("open_todo_ms=%.3f records=%d filled=%d\n", ms, model.recordCount(), filled);
    return 0;
}

// --only-open-reminders: what the Reminder program opens before its window can show anything,
// in a process of its own: the work group's account (its password hash), the data base as the
// last clean close left it, and today's two lists read whole (the occasions held, the to-dos as
// a dynaset of row ids), with the look-ahead days of the settings row.
int onlyOpenReminders(const QString &file)
{
    const double cpuBefore = ownCpuMs();
    QElapsedTimer timer;
    timer.start();
    mv::Workspace::setSystemDatabase(QFileInfo(file).absolutePath() + QStringLiteral("/MVSYSTEM.MDW"));
    mv::Workspace workspace = mv::Workspace::create(QString::fromLatin1(mv::DeliveredSchema::workspaceName()),
                                                    QString::fromLatin1(mv::DeliveredSchema::userName()),
                                                    QString::fromLatin1(mv::DeliveredSchema::password()));
    auto db = workspace.openDatabase(file);
    const double openDb = msSince(timer);
    auto settings = db->openRecordset(QStringLiteral("TblPersonalInfo"), mv::RecordsetType::Snapshot);
    const auto days = [&settings](const char *field) {
        bool ok = false;
        const int value = settings->recordCount() > 0 ? settings->value(QString::fromLatin1(field)).toInt(&ok) : 0;
        return ok ? value : 5;
    };
    mv::QueryDef occasions = db->queryDef(reminderQuery);
    occasions.setParameter(QStringLiteral("ReminderDays"), days("ReminderDays1"));
    mv::QueryDef toDos = db->queryDef(QStringLiteral("QryToDoListReminder"));
    toDos.setParameter(QStringLiteral("ReminderDays"), days("ReminderDays2"));
    auto toDoSet = toDos.openRecordset(mv::RecordsetType::Dynaset);
    auto occasionSet = occasions.openRecordset(mv::RecordsetType::Snapshot);
    const double all = msSince(timer);
    const double cpu = ownCpuMs() - cpuBefore;
    std::printf("open_db_ms=%.3f open_all_ms=%.3f open_all_cpu_ms=%.3f rows=%d\n", openDb, all, cpu,
                toDoSet->recordCount() + occasionSet->recordCount());
    return 0;
}

// --only-find: the find loop of (b) alone, three times over, for a profiler to look at.
int onlyFind(const QString &file)
{
    auto db = mv::Database::open(file);
    for (int i = 0; i < 3; ++i) {
        auto rs = db->openRecordset(addressBook);
        QElapsedTimer timer;
        timer.start();
        rs->findFirst(lastNameCriterion);
        const double first = msSince(timer);
        int n = 0;
        for (; !rs->noMatch(); rs->findNext(lastNameCriterion))
            ++n;
        const double all = msSince(timer);
        std::printf("%d matches in %.1f ms: FindFirst %.1f ms, FindNext %.1f us each\n", n, all, first,
                    1000 * (all - first) / std::max(1, n - 1));
    }
    return 0;
}

QString sqlLiteral(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// The saved query as the shell can run it: the view it reads written out in front of it, today
// as a date literal and the parameter as a number, since the shell has no mv_today().
QString shellReminderQuery(mv::Database &db, const QDate &today, const QString &name = reminderQuery,
                           int days = reminderDays)
{
    QString viewSql;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db.handle(), "SELECT sql FROM sqlite_master WHERE type='view' AND name='MvOccurrences'", -1,
                           &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW)
            viewSql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+VIEW\\s+\\S+\\s+AS\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    viewSql.remove(head);
    if (viewSql.isEmpty())
        throw std::runtime_error("the data base has no view MvOccurrences");
    QString text = db.queryDef(name).sql();
    // The view as a common table expression of the same name, which SQLite plans as it plans the view.
    if (text.contains(QRegularExpression(QStringLiteral("\\bMvOccurrences\\b")))) {
        static const QRegularExpression with(QStringLiteral("^\\s*WITH\\s"), QRegularExpression::CaseInsensitiveOption);
        const QString definition = QStringLiteral("MvOccurrences AS (%1)").arg(viewSql);
        if (const auto m = with.match(text); m.hasMatch())
            text.insert(m.capturedEnd(), definition + QStringLiteral(", "));
        else
            text.prepend(QStringLiteral("WITH ") + definition + QLatin1Char(' '));
    }
    text.replace(QLatin1String("mv_today()"), sqlLiteral(today.toString(Qt::ISODate)));
    text.replace(QRegularExpression(QStringLiteral(":ReminderDays\\b")), QString::number(days));
    return text;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: mvbench [N] [--dir DIR] [--repeat R] [--today YYYY-MM-DD] [--sqlite3 PATH]\n"
                 "               [--reminder PATH]\n"
                 "  N people (default 100000); the data base is generated into DIR (default\n"
                 "  mvbench-data-N beside this program) unless it already holds N people.\n"
                 "  --reminder times PATH --list (the Reminder program) as a whole process (i), and\n"
                 "  PATH's start to its window's first paint beside mvbench_emptywindow's (j).\n");
    return 2;
}

struct Row {
    QString measure, memvora, shell, target;
    bool met;
};

int runAll(const QStringList &args)
{
    int people = 100000;
    int repeat = 7;
    QString dir;
    QString shellProgram = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QString reminderProgram;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--dir") && hasValue)
            dir = args[++i];
        else if (a == QLatin1String("--repeat") && hasValue)
            repeat = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--today") && hasValue) {
            const QDate d = QDate::fromString(args[++i], Qt::ISODate);
            if (!d.isValid())
                return usage();
            mv::Clock::pin(d);
        } else if (a == QLatin1String("--sqlite3") && hasValue)
            shellProgram = args[++i];
        else if (a == QLatin1String("--reminder") && hasValue)
            reminderProgram = QFileInfo(args[++i]).absoluteFilePath();
        else if (!a.startsWith(QLatin1String("--")) && a.toInt() > 0)
            people = a.toInt();
        else
            return usage();
    }
    if (shellProgram.isEmpty()) {
        std::fprintf(stderr, "the sqlite3 shell is not installed (apt-get install sqlite3)\n");
        return 1;
    }
    const QString appDir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = appDir + QStringLiteral("/mvbench-data-%1").arg(people);
    dir = QDir(dir).absolutePath();
    const QString file = dir + QStringLiteral("/Memvora.mdb");
    const QDate today = mv::Clock::today();

    if (!ensureData(appDir, dir, people, today)) {
        std::fprintf(stderr, "mvbench_generate failed\n");
        return 1;
    }

    const QString loadBefore = loadAverage();
    const Shell shell(shellProgram, file);
    QStringList details;
    std::vector<Row> rows;
    // The shell's own cost of starting, opening the file and reading its schema.
    const auto shellEmpty = [&] { return shell.run(QStringLiteral("SELECT 1")).ms; };
    const auto shellCounting = [&](const QString &statement, int *lines) {
        return [&shell, statement, lines] {
            const ShellRun r = shell.run(statement);
            *lines = lineCount(r.output);
            return r.ms;
        };
    };
    const auto detail = [&](const QString &what, const Compared &c) {
        details << QStringLiteral("- %1: engine runs %2 ms; shell runs %3 ms; shell empty runs %4 ms")
                       .arg(what, samplesText(c.engine), samplesText(c.shell), samplesText(c.empty));
    };

    // (a) Opening the address book, each run in a fresh process.
    struct OpenRun {
        double openDb, openRs;
        long base, hwm, rss;
        bool checkedWhole;
    };
    std::vector<OpenRun> openRuns;
    const auto openOnce = [&] {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--only-open"), file});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            throw std::runtime_error("mvbench --only-open failed: " + p.readAllStandardError().toStdString());
        const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        QHash<QString, double> v;
        for (const QString &pair : line.split(QLatin1Char(' '))) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            v.insert(pair.left(eq), pair.mid(eq + 1).toDouble());
        }
        if (v.value(QStringLiteral("records")) != people)
            throw std::runtime_error("the dynaset does not hold every person: " + line.toStdString());
        openRuns.push_back({v.value(QStringLiteral("open_db_ms")), v.value(QStringLiteral("open_rs_ms")),
                            long(v.value(QStringLiteral("base_kib"))), long(v.value(QStringLiteral("hwm_kib"))),
                            long(v.value(QStringLiteral("rss_kib"))), v.value(QStringLiteral("checked_whole")) != 0});
        return openRuns.back().openRs;
    };
    int firstRowLines = 0;
    const Compared open =
        compare(repeat, openOnce, shellCounting(QStringLiteral("SELECT * FROM TblNameAddress LIMIT 1"), &firstRowLines),
                shellEmpty);
    openRuns.erase(openRuns.begin()); // the round that is not counted
    Figures openDb, peak, held;
    int checkedWhole = 0;
    for (const OpenRun &r : openRuns) {
        checkedWhole += r.checkedWhole ? 1 : 0;
        openDb.samples.push_back(r.openDb);
        peak.samples.push_back(double(r.hwm - r.base) / 1024.0);
        held.samples.push_back(double(r.rss - r.base) / 1024.0);
    }
    rows.push_back({QStringLiteral("(a) open a dynaset on `TblNameAddress` and read its first row"),
                    ms(open.engine.median()),
                    QStringLiteral("%1 raw, %2").arg(ms(open.shell.median()), netMs(open.net())),
                    QStringLiteral("< 50 ms"), open.engine.median() < 50});
    const double peakMiB = peak.median();
    rows.push_back({QStringLiteral("(a) peak memory above an empty process (data base and dynaset open)"),
                    QStringLiteral("%1 MiB").arg(peakMiB, 0, 'f', 1), QStringLiteral("-"), QStringLiteral("< 40 MiB"),
                    peakMiB < 40});
    detail(QStringLiteral("(a) dynaset and first row / `SELECT * FROM TblNameAddress LIMIT 1`"), open);
    details << QStringLiteral("- (a) `Database::open` of the file as the last clean close left it (the whole file "
                              "checked in %1 of %2 runs), before the dynaset and not in its figure: median %3 (runs %4 "
                              "ms)")
                   .arg(checkedWhole)
                   .arg(openRuns.size())
                   .arg(ms(openDb.median()), samplesText(openDb));
    // The same opening after a program ended without closing the file: no note of a clean
    // close in the lock file, so every page is read and checked.
    {
        const QString lockFile = mv::FileLock::lockFileFor(file);
        Figures unclean;
        int uncleanChecked = 0;
        for (int i = 0; i < repeat; ++i) {
            QFile::resize(lockFile, 0);
            openOnce();
            unclean.samples.push_back(openRuns.back().openDb);
            uncleanChecked += openRuns.back().checkedWhole ? 1 : 0;
            openRuns.pop_back();
        }
        details << QStringLiteral("- (a) `Database::open` after an unclean end (the whole file checked with `PRAGMA "
                                  "quick_check` in %1 of %2 runs): median %3 (runs %4 ms)")
                       .arg(uncleanChecked)
                       .arg(repeat)
                       .arg(ms(unclean.median()), samplesText(unclean));
        openOnce(); // leaves the note of a clean close again
        openRuns.pop_back();
    }
    details << QStringLiteral("- (a) peak above the empty process, runs %1 MiB; still held after the first row: %2 MiB")
                   .arg(samplesText(peak), QString::number(held.median(), 'f', 1));

    // (e) Opening the to-do list in its tabular view, each run in a fresh process like (a),
    // beside (a) of this same run.
    int toDoEntries = 0;
    const auto openToDoOnce = [&] {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--only-open-todo"), file});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            throw std::runtime_error("mvbench --only-open-todo failed: " + p.readAllStandardError().toStdString());
        const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        QHash<QString, double> v;
        for (const QString &pair : line.split(QLatin1Char(' '))) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            v.insert(pair.left(eq), pair.mid(eq + 1).toDouble());
        }
        toDoEntries = int(v.value(QStringLiteral("records")));
        return v.value(QStringLiteral("open_todo_ms"));
    };
    int toDoScreenLines = 0;
    const Compared openToDo = compare(
        repeat, openToDoOnce,
        shellCounting(QStringLiteral("SELECT * FROM TblToDoList ORDER BY FollowUpDate LIMIT %1").arg(toDoScreenRows),
                      &toDoScreenLines),
        shellEmpty);
    const double toDoRatio = openToDo.engine.median() / open.engine.median();
    const Row toDoRow {
        QStringLiteral("(e) open the to-do list's dynaset (%1 entries) ordered by follow-up date and read "
                       "its grid's first %2 rows")
            .arg(toDoEntries)
            .arg(toDoScreenRows),
        ms(openToDo.engine.median()) + QStringLiteral(" (%1 of (a))").arg(ratio(toDoRatio)),
        QStringLiteral("%1 raw, %2").arg(ms(openToDo.shell.median()), netMs(openToDo.net())),
        QStringLiteral("<= 2x (a)"), toDoRatio <= 2};
    detail(QStringLiteral("(e) to-do grid / `SELECT * FROM TblToDoList ORDER BY FollowUpDate LIMIT %1`")
               .arg(toDoScreenRows),
           openToDo);

    auto db = mv::Database::open(file);

    // (b) Find first, then find next to the last match.
    int found = 0;
    Figures findFirst;
    int shellFound = 0;
    const Compared find = compare(
        repeat,
        [&] {
            auto rs = db->openRecordset(addressBook);
            QElapsedTimer timer;
            timer.start();
            rs->findFirst(lastNameCriterion);
            findFirst.samples.push_back(msSince(timer));
            int n = 0;
            for (; !rs->noMatch(); rs->findNext(lastNameCriterion))
                ++n;
            const double t = msSince(timer);
            found = n;
            return t;
        },
        shellCounting(QStringLiteral("SELECT rowid FROM TblNameAddress WHERE LastName LIKE '%son%'"), &shellFound),
        shellEmpty);
    findFirst.samples.erase(findFirst.samples.begin()); // the round that is not counted
    if (found != shellFound)
        throw std::runtime_error(
            QStringLiteral("the engine found %1 people, the shell %2").arg(found).arg(shellFound).toStdString());
    {
        const double net = find.net();
        const double r = net > 0 ? find.engine.median() / net : std::numeric_limits<double>::infinity();
        rows.push_back({QStringLiteral("(b) FindFirst `%1`, FindNext to the last match (%2 matches)")
                            .arg(lastNameCriterion)
                            .arg(found),
                        ms(find.engine.median()) + QStringLiteral(" (%1 of shell net)").arg(ratio(r)),
                        QStringLiteral("%1 raw, %2").arg(ms(find.shell.median()), netMs(net)),
                        QStringLiteral("<= 2x shell"), r <= 2});
        detail(QStringLiteral("(b) find loop / `SELECT rowid ... LIKE '%son%'`"), find);
        details << QStringLiteral("- (b) of which FindFirst (reads the criterion's field of every row): median %1; "
                                  "each FindNext after it: %2 us")
                       .arg(ms(findFirst.median()))
                       .arg(1000 * (find.engine.median() - findFirst.median()) / std::max(1, found - 1), 0, 'f', 1);
    }

    // (c) The reminder query of the next 30 days, every row read.
    int reminders = 0;
    int shellReminders = 0;
    const Compared query = compare(
        repeat,
        [&] {
            QElapsedTimer timer;
            timer.start();
            mv::QueryDef qd = db->queryDef(reminderQuery);
            qd.setParameter(QStringLiteral("ReminderDays"), reminderDays);
            auto rs = qd.openRecordset();
            int n = 0;
            if (rs->recordCount() > 0)
                for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
                    readRow(*rs);
                    ++n;
                }
            const double t = msSince(timer);
            reminders = n;
            return t;
        },
        shellCounting(shellReminderQuery(*db, today), &shellReminders), shellEmpty);
    if (reminders != shellReminders)
        throw std::runtime_error(QStringLiteral("the engine read %1 reminders, the shell %2")
                                     .arg(reminders)
                                     .arg(shellReminders)
                                     .toStdString());
    {
        const double net = query.net();
        const double r = net > 0 ? query.engine.median() / net : std::numeric_limits<double>::infinity();
        rows.push_back({QStringLiteral("(c) saved query `%1`, ReminderDays = %2, all rows read (%3 rows)")
                            .arg(reminderQuery)
                            .arg(reminderDays)
                            .arg(reminders),
                        ms(query.engine.median()) + QStringLiteral(" (%1 of shell net)").arg(ratio(r)),
                        QStringLiteral("%1 raw, %2").arg(ms(query.shell.median()), netMs(net)),
                        QStringLiteral("<= 1.5x shell"), r <= 1.5});
        detail(QStringLiteral("(c) reminder query / its text with today and 30 written in (read through the index "
                              "IdxSpecOccMonthDay)"),
               query);
    }
    // (i) The Reminder program's list for a terminal, whole process to the last line printed,
    // beside the shell's whole process printing the rows of the same two queries. The program
    // runs from a folder of its own that holds a copy of the data.
    if (!reminderProgram.isEmpty()) {
        const auto setting = [&](const char *field) {
            auto rs = db->openRecordset(QStringLiteral("TblPersonalInfo"), mv::RecordsetType::Snapshot);
            const QVariant v = rs->recordCount() > 0 ? rs->value(QString::fromLatin1(field)) : QVariant();
            bool ok = false;
            const int days = v.toInt(&ok);
            return ok ? days : 5;
        };
        const int occasionDays = setting("ReminderDays1");
        const int toDoDays = setting("ReminderDays2");
        const QString runDir = dir + QStringLiteral("/reminder-program");
        QDir().mkpath(runDir);
        const QString program = runDir + QLatin1Char('/') + QFileInfo(reminderProgram).fileName();
        // The launcher becomes its list or window program, which it finds beside itself.
        const QString built = QFileInfo(reminderProgram).absolutePath();
        const QString listProgram = QStringLiteral("/memvora-reminder-list");
        const QString windowProgram = QStringLiteral("/memvora-reminder-window");
        // The window program loads its windows from the module beside it.
        const QString windowsModule = QStringLiteral("/memvora-reminder-windows.so");
        const QString sharedCore = QStringLiteral("/libmemvora-core.so");
        for (const auto &[from, to] :
             {std::pair {reminderProgram, program}, std::pair {built + listProgram, runDir + listProgram},
              std::pair {built + windowProgram, runDir + windowProgram},
              std::pair {built + windowsModule, runDir + windowsModule},
              std::pair {built + sharedCore, runDir + sharedCore},
              std::pair {file, runDir + QStringLiteral("/Memvora.mdb")},
              std::pair {dir + QStringLiteral("/MVSYSTEM.MDW"), runDir + QStringLiteral("/MVSYSTEM.MDW")}}) {
            QFile::remove(to);
            if (!QFile::copy(from, to))
                throw std::runtime_error("could not copy " + from.toStdString() + " to " + to.toStdString());
        }
        int listed = 0;
        Figures listCpu, shellListCpu;
        const auto listOnce = [&] {
            QProcess p;
            p.setWorkingDirectory(runDir);
            const double cpuBefore = childrenCpuMs();
            QElapsedTimer timer;
            timer.start();
            p.start(program, {QStringLiteral("--list")});
            if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                throw std::runtime_error("Reminder --list failed: " + p.readAllStandardError().toStdString());
            const double t = msSince(timer);
            listCpu.samples.push_back(childrenCpuMs() - cpuBefore);
            listed = lineCount(p.readAllStandardOutput());
            return t;
        };
        int shellListed = 0;
        const QString shellList = shellReminderQuery(*db, today, reminderQuery, occasionDays) + QStringLiteral(";\n")
            + shellReminderQuery(*db, today, QStringLiteral("QryToDoListReminder"), toDoDays);
        const Compared list = compare(
            repeat, listOnce,
            [&] {
                const ShellRun run = shell.run(shellList);
                shellListed = lineCount(run.output);
                shellListCpu.samples.push_back(run.cpuMs);
                return run.ms;
            },
            shellEmpty);
        listCpu.samples.erase(listCpu.samples.begin()); // the round that is not counted
        shellListCpu.samples.erase(shellListCpu.samples.begin());
        const double r = list.engine.median() / list.shell.median();
        const double cpuRatio = listCpu.median() / shellListCpu.median();
        rows.push_back({QStringLiteral("(i) `Reminder --list`, whole process (%1 lines; occasions %2 days, to-dos %3 "
                                       "days ahead)")
                            .arg(listed)
                            .arg(occasionDays)
                            .arg(toDoDays),
                        ms(list.engine.median())
                            + QStringLiteral(" (%1 of shell whole; processor time %2, %3; fastest runs %4)")
                                  .arg(ratio(r), ms(listCpu.median()), ratio(cpuRatio),
                                       ratio(list.engine.fastest() / list.shell.fastest())),
                        QStringLiteral("%1 whole process (%2 rows; processor time %3)")
                            .arg(ms(list.shell.median()))
                            .arg(shellListed)
                            .arg(ms(shellListCpu.median())),
                        QStringLiteral("<= 2x shell"), r <= 2});
        detail(QStringLiteral("(i) `Reminder --list` / the two queries printed by the shell"), list);
        details << QStringLiteral(
                       "- (i) processor time (user and system): Reminder --list runs %1 ms; shell runs %2 ms")
                       .arg(samplesText(listCpu), samplesText(shellListCpu));

        // (j) The Reminder program from its start to its window painted with today's reminders,
        // beside an empty Qt window's start (mvbench_emptywindow) and the open the program cannot
        // do without (work group, data base, the two lists read: --only-open-reminders), each a
        // whole process. Both windows report their first paint (MV_REPORT_FIRST_PAINT=1) and end;
        // each is timed up to that line, on the same Qt platform (offscreen unless QT_QPA_PLATFORM
        // says otherwise).
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MV_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString platform = env.value(QStringLiteral("QT_QPA_PLATFORM"));
        // The processor time of each whole process, teardown included, and of the open alone.
        Figures reminderCpu, emptyCpu, openCpu;
        const auto untilPainted = [&env, &runDir](const QString &path, Figures &cpu) {
            QProcess p;
            const double cpuBefore = childrenCpuMs();
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(runDir);
            p.setProcessChannelMode(QProcess::SeparateChannels);
            QElapsedTimer timer;
            timer.start();
            p.start(path, {});
            QByteArray printed;
            while (!printed.contains('\n') && p.waitForReadyRead(30000))
                printed += p.readAllStandardOutput();
            const double t = msSince(timer);
            p.waitForFinished(-1);
            cpu.samples.push_back(childrenCpuMs() - cpuBefore);
            if (!printed.startsWith("first-paint-ms="))
                throw std::runtime_error(
                    path.toStdString() + " did not report its first paint: " + p.readAllStandardError().toStdString());
            return t;
        };
        const QString emptyWindow = appDir + QStringLiteral("/mvbench_emptywindow");
        Figures openDbOnly;
        const auto openReminders = [&] {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--only-open-reminders"), runDir + QStringLiteral("/Memvora.mdb")});
            if (!p.waitForFinished(-1) || p.exitCode() != 0)
                throw std::runtime_error("mvbench --only-open-reminders failed: "
                                         + p.readAllStandardError().toStdString());
            QHash<QString, double> v;
            for (const QString &pair : QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' ')))
                v.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1).toDouble());
            openDbOnly.samples.push_back(v.value(QStringLiteral("open_db_ms")));
            openCpu.samples.push_back(v.value(QStringLiteral("open_all_cpu_ms")));
            return v.value(QStringLiteral("open_all_ms"));
        };
        // In compare()'s terms the Reminder program is the engine, the empty window the shell's
        // work and the open its empty run: all three meet the same load in every round.
        const Compared start = compare(
            repeat, [&] { return untilPainted(program, reminderCpu); },
            [&] { return untilPainted(emptyWindow, emptyCpu); }, openReminders);
        for (Figures *f : {&openDbOnly, &reminderCpu, &emptyCpu, &openCpu})
            f->samples.erase(f->samples.begin()); // the round that is not counted
        const double baseline = start.shell.median() + start.empty.median();
        const double startRatio = start.engine.median() / baseline;
        const double startCpuRatio = reminderCpu.median() / (emptyCpu.median() + openCpu.median());
        rows.push_back({QStringLiteral("(j) Reminder program started to its window painted with today's reminders "
                                       "(QT_QPA_PLATFORM=%1)")
                            .arg(platform),
                        ms(start.engine.median())
                            + QStringLiteral(" (%1 of empty window + open; processor time %2, %3; fastest runs %4)")
                                  .arg(ratio(startRatio), ms(reminderCpu.median()), ratio(startCpuRatio),
                                       ratio(start.engine.fastest() / (start.shell.fastest() + start.empty.fastest()))),
                        QStringLiteral("empty Qt window %1, open %2 (data base %3 of it); processor time %4 + %5")
                            .arg(ms(start.shell.median()), ms(start.empty.median()), ms(openDbOnly.median()),
                                 ms(emptyCpu.median()), ms(openCpu.median())),
                        QStringLiteral("<= 1.5x (empty window + open)"), startRatio <= 1.5});
        details << QStringLiteral("- (j) Reminder to first paint / empty window to first paint / open (work group, "
                                  "data base, today's lists): Reminder runs %1 ms; empty window runs %2 ms; open runs "
                                  "%3 ms, of which the data base %4 ms")
                       .arg(samplesText(start.engine), samplesText(start.shell), samplesText(start.empty),
                            samplesText(openDbOnly));
        details << QStringLiteral("- (j) processor time (user and system; each window's whole process with its "
                                  "teardown, the open alone): Reminder runs %1 ms; empty window runs %2 ms; open runs "
                                  "%3 ms")
                       .arg(samplesText(reminderCpu), samplesText(emptyCpu), samplesText(openCpu));
    }

    db.reset(); // compacting needs the file to itself

    // (d) Compact into a new file.
    const QString compacted = dir + QStringLiteral("/compacted.mdb");
    const Compared compact = compare(
        repeat,
        [&] {
            QFile::remove(compacted);
            QElapsedTimer timer;
            timer.start();
            mv::FileMaintenance::compactDatabase(file, compacted);
            const double t = msSince(timer);
            QFile::remove(compacted);
            return t;
        },
        [&] {
            QFile::remove(compacted);
            const double t = shell.run(QStringLiteral("VACUUM INTO %1").arg(sqlLiteral(compacted))).ms;
            QFile::remove(compacted);
            return t;
        },
        shellEmpty);
    {
        const double net = compact.net();
        const double r = net > 0 ? compact.engine.median() / net : std::numeric_limits<double>::infinity();
        rows.push_back({QStringLiteral("(d) compact into a new file (`FileMaintenance::compactDatabase`)"),
                        ms(compact.engine.median()) + QStringLiteral(" (%1 of shell net)").arg(ratio(r)),
                        QStringLiteral("%1 raw, %2 (`VACUUM INTO`)").arg(ms(compact.shell.median()), netMs(net)),
                        QStringLiteral("<= 1.5x shell"), r <= 1.5});
        detail(QStringLiteral("(d) compact / `VACUUM INTO`"), compact);
    }

    // (g) Back up the data base, and (h) restore that backup over a data base, both beside the
    // shell's `.backup` of the same file. The restore's figure holds its whole work: the backup's
    // mark and version read, the copy beside the data base, the copy's full integrity check and
    // the rename; the replaced file is kept beside it rather than sent to the user's trash.
    const QString backupFile = dir + QStringLiteral("/backup.mdb");
    const QString shellBackup = dir + QStringLiteral("/shell-backup.mdb");
    const Compared backup = compare(
        repeat,
        [&] {
            QFile::remove(backupFile);
            QElapsedTimer timer;
            timer.start();
            mv::BackupFiles::backUp(file, backupFile);
            return msSince(timer);
        },
        [&] {
            QFile::remove(shellBackup);
            const double t = shell.run(QStringLiteral(".backup %1").arg(sqlLiteral(shellBackup))).ms;
            QFile::remove(shellBackup);
            return t;
        },
        shellEmpty);
    const double backupNet = backup.net();
    {
        const double r = backupNet > 0 ? backup.engine.median() / backupNet : std::numeric_limits<double>::infinity();
        rows.push_back({QStringLiteral("(g) back up the data base (`BackupFiles::backUp`)"),
                        ms(backup.engine.median()) + QStringLiteral(" (%1 of shell net)").arg(ratio(r)),
                        QStringLiteral("%1 raw, %2 (`.backup`)").arg(ms(backup.shell.median()), netMs(backupNet)),
                        QStringLiteral("<= 1.5x shell"), r <= 1.5});
        detail(QStringLiteral("(g) backup / `.backup`"), backup);
    }
    mv::FileCommands::setTrashRefusesForTest(true);
    const QString restoreDir = dir + QStringLiteral("/restore");
    QDir().mkpath(restoreDir);
    const QString restored = restoreDir + QStringLiteral("/Memvora.mdb");
    QFile::remove(restored);
    QFile::copy(file, restored);
    const Compared restore = compare(
        repeat,
        [&] {
            QElapsedTimer timer;
            timer.start();
            const mv::BackupFiles::Replaced replaced = mv::BackupFiles::restore(backupFile, restored);
            const double t = msSince(timer);
            QFile::remove(replaced.keptAt);
            return t;
        },
        [&] {
            QFile::remove(shellBackup);
            const double t = shell.run(QStringLiteral(".backup %1").arg(sqlLiteral(shellBackup))).ms;
            QFile::remove(shellBackup);
            return t;
        },
        shellEmpty);
    {
        const double net = restore.net();
        const double r = net > 0 ? restore.engine.median() / net : std::numeric_limits<double>::infinity();
        rows.push_back({QStringLiteral("(h) restore a backup, its full check included (`BackupFiles::restore`)"),
                        ms(restore.engine.median()) + QStringLiteral(" (%1 of shell net)").arg(ratio(r)),
                        QStringLiteral("%1 raw, %2 (`.backup`)").arg(ms(restore.shell.median()), netMs(net)),
                        QStringLiteral("<= 6x shell"), r <= 6});
        detail(QStringLiteral("(h) restore / `.backup`"), restore);
    }
    QFile::remove(backupFile);
    QFile::remove(restored);

    rows.push_back(toDoRow);

    const QString shellVersion =
        QString::fromUtf8(shell.run(QStringLiteral("SELECT sqlite_version()")).output).trimmed();
    out() << "\n## mvbench: " << people << " people, " << 2 * people << " occasions, " << people / 2
          << " to-do entries\n\n";
    out() << "Build " << MVBENCH_BUILD_TYPE << "; " << cpuName() << "; " << QSysInfo::prettyProductName()
          << "; SQLite library " << sqlite3_libversion() << ", shell " << shellVersion << "; Qt " << qVersion()
          << "; data base " << QString::number(double(QFileInfo(file).size()) / (1024.0 * 1024.0), 'f', 1)
          << " MiB; today " << today.toString(Qt::ISODate) << "; median of " << repeat
          << " runs; load average before the run " << loadBefore << ", after " << loadAverage() << ".\n\n";
    QStringList table;
    for (const Row &r : rows)
        table << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |")
                     .arg(r.measure, r.memvora, r.shell, r.target,
                          r.met ? QStringLiteral("yes") : QStringLiteral("**no**"));
    printResults(table, details, MVBENCH_BUILD_TYPE);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 2 && args[0] == QLatin1String("--only-open"))
            return onlyOpen(args[1]);
        if (args.size() == 2 && args[0] == QLatin1String("--only-open-todo"))
            return onlyOpenToDo(args[1]);
        if (args.size() == 2 && args[0] == QLatin1String("--only-open-reminders"))
            return onlyOpenReminders(args[1]);
        if (args.size() == 2 && args[0] == QLatin1String("--only-find"))
            return onlyFind(args[1]);
        return runAll(args);
    } catch (const mv::EngineError &error) {
        std::fprintf(stderr, "Error %d: %s\n", error.number(), qPrintable(error.description()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
    }
    return 1;
}
