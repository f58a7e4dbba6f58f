// mvdb's backup, restore, compact and repair, run as a script runs them: the maintenance
// window's messages on the terminal and exit code 1 on any refusal; and the data base after
// mvdb is killed at any moment or meets a full disk: it opens, checks whole, and holds exactly
// the rows from before or from after.

#include "tests/support/MvdbRun.h"
#include "tests/support/SqliteFiles.h"

#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace mv;

namespace {

QString people(const QString &dataBase)
{
    return SqliteFiles::value(dataBase,
                              QStringLiteral("SELECT count(*) || ' ' || coalesce(sum(length(FirstName)), 0) "
                                             "FROM TblNameAddress"));
}

bool checksWhole(const QString &dataBase)
{
    return SqliteFiles::value(dataBase, QStringLiteral("PRAGMA integrity_check")) == QLatin1String("ok");
}

// `count` people, each with a birthday, written straight into the file.
void addPeople(const QString &dataBase, int count, const QString &prefix = QStringLiteral("P"))
{
    QString statements = QStringLiteral("BEGIN;");
    for (int i = 0; i < count; ++i)
        statements += QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName, Notes) VALUES ('%1%2', 'Crash', "
                                     "'%3');")
                          .arg(prefix)
                          .arg(i)
                          .arg(QString(200, QLatin1Char('n')));
    statements += QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) "
                                 "SELECT NameID, '1970-01-01', 'Birthday' FROM TblNameAddress;COMMIT;");
    QCOMPARE(SqliteFiles::run(dataBase, statements), QString());
}

QString mvdbProgram() { return TestProgramDir::programBin() + QStringLiteral("/mvdb"); }

// Starts mvdb and kills it after `ms`; false when it ended on its own before that.
bool killedAfter(const QString &dir, const QStringList &arguments, int ms)
{
    QProcess process;
    process.start(mvdbProgram(), QStringList {QStringLiteral("--dir"), dir} + arguments);
    if (!process.waitForStarted())
        return false;
    if (process.waitForFinished(ms))
        return false;
    ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished();
    return true;
}

// Leaves the data base as a writer killed in the middle of a save leaves it: part of the
// save in the file and the journal to undo it beside it. A writer with a small cache writes
// its changes into the file before the commit; the two files are taken while it holds them.
void leaveAHalfSave(const QString &dataBase)
{
    const QString scratch = dataBase + QStringLiteral(".writer");
    QVERIFY(QFile::copy(dataBase, scratch));
    sqlite3 *writer = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(scratch).constData(), &writer), SQLITE_OK);
    QCOMPARE(sqlite3_exec(writer,
                          "PRAGMA cache_size = 10; BEGIN; UPDATE TblNameAddress SET Notes = upper(Notes) || Notes;",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    QVERIFY(QFile::exists(scratch + QStringLiteral("-journal")));
    QVERIFY(QFile::remove(dataBase));
    QVERIFY(QFile::copy(scratch, dataBase));
    QVERIFY(QFile::copy(scratch + QStringLiteral("-journal"), dataBase + QStringLiteral("-journal")));
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    QFile::remove(scratch);
}

} // namespace

class TestMvdbMaintenance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backUpThenRestore()
    {
        TestProgramDir dir;
        addPeople(dir.dataBase(), 3);
        const QString before = people(dir.dataBase());
        const QString backup = dir.file(QStringLiteral("daily.mdb"));
        MvdbOutput run = runMvdb(dir.path(), {QStringLiteral("backup"), backup});
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.lines, QStringList {QStringLiteral("Backed up database successfully")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(people(backup), before);
        // A scheduled backup replaces yesterday's file without asking.
        addPeople(dir.dataBase(), 2, QStringLiteral("Q"));
        const QString after = people(dir.dataBase());
        QCOMPARE(runMvdb(dir.path(), {QStringLiteral("backup"), backup}).exitCode, 0);
        QCOMPARE(people(backup), after);

        QCOMPARE(SqliteFiles::run(dir.dataBase(), QStringLiteral("DELETE FROM TblNameAddress")), QString());
        run = runMvdb(dir.path(), {QStringLiteral("restore"), backup});
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.lines, QStringList {QStringLiteral("Restored database successfully")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(people(dir.dataBase()), after);

        for (const char *command : {"compact", "repair"}) {
            run = runMvdb(dir.path(), {QLatin1String(command)});
            QCOMPARE(run.errors, QString());
            QCOMPARE(run.lines,
                     QStringList {QLatin1String(qstrcmp(command, "compact") == 0
                                                    ? "Compacted database successfully"
                                                    : "Repaired and compacted database successfully")});
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(people(dir.dataBase()), after);
        }
    }

    // Each refusal is told on standard error, ends with exit code 1 and changes nothing.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("restore of a file with a trigger")
            << QStringList {"restore", "@trigger.mdb"}
            << "The file you chose is not a Memvora database backup:\n@trigger.mdb\n\nIts tables differ from "
               "Memvora's: a trigger Rewrite that Memvora does not make.\n\nThe current database has not been "
               "changed.";
        QTest::newRow("restore of a missing file")
            << QStringList {"restore", "@none.mdb"} << "Specified Backup File does not exist; Please specify again";
        QTest::newRow("backup over the work group file")
            << QStringList {"backup", "@MVSYSTEM.MDW"} << "Cannot copy over a file Memvora works from:\n@MVSYSTEM.MDW";
        QTest::newRow("compact while Memvora is open")
            << QStringList {"compact", "open"}
            << "Error: 3356 - The file '@Memvora.mdb' is already opened by another "
               "program.";
        QTest::newRow("restore while Memvora is open")
            << QStringList {"restore", "@copy.mdb", "open"}
            << "Could not open database for exclusive use; Please make sure that you are not currently running "
               "Memvora Or the Reminder program";
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TestProgramDir dir;
        addPeople(dir.dataBase(), 3);
        QVERIFY(QFile::copy(dir.dataBase(), dir.file(QStringLiteral("trigger.mdb"))));
        QCOMPARE(SqliteFiles::run(dir.file(QStringLiteral("trigger.mdb")),
                                  QStringLiteral("CREATE TRIGGER Rewrite AFTER INSERT ON TblNameAddress BEGIN "
                                                 "UPDATE TblNameAddress SET Notes = 'x'; END;")),
                 QString());
        QVERIFY(QFile::copy(dir.dataBase(), dir.file(QStringLiteral("copy.mdb"))));
        for (QString &argument : arguments)
            argument.replace(u'@', dir.path() + u'/');
        message.replace(u'@', dir.path() + u'/');
        // Another program holding the data base: an open lock file as Memvora keeps it.
        QFile lock(dir.file(QStringLiteral("Memvora.ldb")));
        std::unique_ptr<QProcess> holder;
        if (arguments.removeAll(QStringLiteral("open"))) {
            holder = std::make_unique<QProcess>();
            holder->start(mvdbProgram(),
                          {QStringLiteral("--dir"), dir.path(), QStringLiteral("sql"),
                           QStringLiteral("SELECT count(*) FROM TblNameAddress WHERE 0 = "
                                          "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                          "FROM n WHERE i < 300000000) SELECT count(*) FROM n)")});
            QVERIFY(holder->waitForStarted());
            QTest::qWait(500);
        }
        const QByteArray before = SqliteFiles::bytes(dir.dataBase());
        const MvdbOutput run = runMvdb(dir.path(), arguments);
        if (holder)
            holder->kill(), holder->waitForFinished();
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        QCOMPARE(run.lines, QStringList());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(SqliteFiles::bytes(dir.dataBase()), before);
    }

    // After a writer was killed in the middle of a save, backup and compact put the file back
    // as it was before that save and do their work, instead of failing with a file's name
    // that is not the data base's.
    void afterAWriterKilledMidSave_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("backup") << QStringList {"backup", "@daily.mdb"} << "Backed up database successfully";
        QTest::newRow("compact") << QStringList {"compact"} << "Compacted database successfully";
    }
    void afterAWriterKilledMidSave()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        TestProgramDir dir;
        addPeople(dir.dataBase(), 400);
        const QString before = people(dir.dataBase());
        leaveAHalfSave(dir.dataBase());
        if (QTest::currentTestFailed())
            return;
        for (QString &argument : arguments)
            argument.replace(u'@', dir.path() + u'/');
        const MvdbOutput run = runMvdb(dir.path(), arguments);
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.lines, QStringList {said});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!QFile::exists(dir.dataBase() + QStringLiteral("-journal")));
        QCOMPARE(people(dir.dataBase()), before);
        QVERIFY(checksWhole(dir.dataBase()));
        if (arguments.first() == QLatin1String("backup"))
            QCOMPARE(people(arguments.last()), before);
    }

    void helpVersionAndUnknownOptions()
    {
        TestProgramDir dir;
        const MvdbOutput help = runMvdb(dir.path(), {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.lines.contains(QStringLiteral("       mvdb [--dir DIR] backup FILE")));
        QCOMPARE(help.errors, QString());
        const MvdbOutput version = runMvdb(dir.path(), {QStringLiteral("--version")});
        QCOMPARE(version.lines, QStringList {QStringLiteral("mvdb 1.0.0")});
        QCOMPARE(version.exitCode, 0);
        const MvdbOutput unknown = runMvdb(dir.path(), {QStringLiteral("--frobnicate")});
        QCOMPARE(unknown.exitCode, 2);
        QVERIFY(unknown.errors.startsWith(QStringLiteral("mvdb: unknown option --frobnicate\nusage: mvdb")));
    }

    // Killed at any moment, mvdb leaves a data base that opens and checks whole, with the rows
    // from before or from after, and a backup file that is whole or absent. The loop here is
    // short; scripts/crash-loop.sh runs it a few hundred times.
    void killedAtAnyMoment_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : {"backup", "restore", "compact", "repair", "import"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }
    void killedAtAnyMoment()
    {
        QFETCH(QString, command);
        const int rounds =
            qEnvironmentVariableIntValue("MV_CRASH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("MV_CRASH_ROUNDS") : 6;
        TestProgramDir dir;
        addPeople(dir.dataBase(), 1500);
        const QString source = dir.file(QStringLiteral("source.mdb"));
        const QString cards = dir.file(QStringLiteral("cards.vcf"));
        {
            TestProgramDir other;
            addPeople(other.dataBase(), 1200, QStringLiteral("R"));
            QVERIFY(QFile::copy(other.dataBase(), source));
            QCOMPARE(runMvdb(other.path(), {QStringLiteral("export"), QStringLiteral("--vcard"), cards}).exitCode, 0);
        }
        const QString original = people(dir.dataBase());
        const QString restored = people(source);
        const QString pristine = dir.file(QStringLiteral("pristine.mdb"));
        QVERIFY(QFile::copy(dir.dataBase(), pristine));
        const QString target = dir.file(QStringLiteral("backup.mdb"));
        QStringList arguments {command};
        if (command == QLatin1String("backup"))
            arguments << target;
        else if (command == QLatin1String("restore"))
            arguments << source;
        else if (command == QLatin1String("import"))
            arguments << cards;
        // How long the command takes when nobody stops it, on a copy.
        QElapsedTimer timer;
        {
            TestProgramDir trial;
            QFile::remove(trial.dataBase());
            QVERIFY(QFile::copy(dir.dataBase(), trial.dataBase()));
            QStringList trialArguments = arguments;
            timer.start();
            const MvdbOutput run = runMvdb(trial.path(), trialArguments);
            QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        }
        const int duration = int(timer.elapsed());
        const QString afterImport = [&] {
            TestProgramDir trial;
            QFile::remove(trial.dataBase());
            QFile::copy(dir.dataBase(), trial.dataBase());
            runMvdb(trial.path(), {QStringLiteral("import"), cards});
            return people(trial.dataBase());
        }();

        int killed = 0;
        for (int round = 0; round < rounds; ++round) {
            QFile::remove(target);
            const int at = int(QRandomGenerator::global()->bounded(duration + 1));
            killed += killedAfter(dir.path(), arguments, at) ? 1 : 0;
            // The next program to open the file rolls back what a killed one left half done.
            QCOMPARE(SqliteFiles::run(dir.dataBase(), QStringLiteral("SELECT count(*) FROM sqlite_master")), QString());
            QVERIFY2(checksWhole(dir.dataBase()),
                     qPrintable(QStringLiteral("round %1, killed at %2 ms").arg(round).arg(at)));
            const QString now = people(dir.dataBase());
            const QStringList allowed = command == QLatin1String("restore") ? QStringList {original, restored}
                : command == QLatin1String("import")                        ? QStringList {original, afterImport}
                                                                            : QStringList {original};
            QVERIFY2(allowed.contains(now), qPrintable(now));
            if (QFileInfo::exists(target)) {
                QVERIFY(checksWhole(target));
                QCOMPARE(people(target), original);
            }
            // Back to the starting rows for the next round.
            if (now != original) {
                QFile::remove(dir.dataBase());
                QVERIFY(QFile::copy(pristine, dir.dataBase()));
            }
        }
        qInfo("%s: %d of %d runs killed before they ended (%d ms each)", qPrintable(command), killed, rounds, duration);
    }

    // A disk that fills up under the command: the message names the file, exit code 1, and the
    // data base is as it was.
    void aFullDisk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("named"); // the file the message names
        QTest::newRow("backup") << "backup"
                                << "@backup.mdb";
        QTest::newRow("compact") << "compact"
                                 << "@MVCOMPACT_TEMP.tmp";
        QTest::newRow("restore") << "restore"
                                 << "@Memvora.mdb";
    }
    void aFullDisk()
    {
        QFETCH(QString, command);
        QFETCH(QString, named);
        named.replace(u'@', QString());
        TestProgramDir dir;
        addPeople(dir.dataBase(), 1500);
        const QString source = dir.file(QStringLiteral("source.mdb"));
        QVERIFY(QFile::copy(dir.dataBase(), source));
        const QByteArray before = SqliteFiles::bytes(dir.dataBase());
        QStringList arguments {command};
        if (command == QLatin1String("backup"))
            arguments << dir.file(QStringLiteral("backup.mdb"));
        else if (command == QLatin1String("restore"))
            arguments << source;
        QProcess process;
        // A file system with 64 KB left: every file mvdb writes stops there.
        process.setChildProcessModifier([] {
            const rlimit limit {64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);
        });
        process.start(mvdbProgram(), QStringList {QStringLiteral("--dir"), dir.path()} + arguments);
        QVERIFY(process.waitForFinished(60000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(errors.contains(named), qPrintable(errors));
        QCOMPARE(SqliteFiles::bytes(dir.dataBase()), before);
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("backup.mdb"))));
    }
};

QTEST_GUILESS_MAIN(TestMvdbMaintenance)
#include "tst_mvdbmaintenance.moc"
