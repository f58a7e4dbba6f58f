// A second start of Memvora brings the running copy to the front and ends at once, without
// opening the data base; a copy in another program directory is another data file and runs.
// Copies that start in the same instant leave exactly one running. Asked for their usage or
// version, the programs answer without a window or the data base.

#include "core/SingleInstance.h"
#include "tests/support/TestProgramDir.h"

#include <QProcess>
#include <QtTest>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using mv::SingleInstance;

class TestSingleInstance : public QObject {
    Q_OBJECT

    static QString installMemvora(const TestProgramDir &dir)
    {
        const QString target = dir.file(QStringLiteral("Memvora"));
        QFile::remove(target);
        if (!QFile::copy(TestProgramDir::programBin() + QStringLiteral("/Memvora"), target))
            return {};
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return target;
    }

    static void startAndWaitForTheMenu(QProcess &process, const QString &program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(program, {});
        QVERIFY(process.waitForStarted());
    }

    // A title of this test run's own, so no copy of the real program is disturbed.
    static QString uniqueTitle()
    {
        return QStringLiteral("MemvoraTest%1-%2").arg(::getpid()).arg(QRandomGenerator::global()->generate());
    }

    // Runs `test` with the temporary folder and the runtime folder set as given, then puts
    // both back.
    template<class Test> static void withFolders(const QByteArray &temp, const QByteArray &runtime, Test &&test)
    {
        const QByteArray oldTemp = qgetenv("TMPDIR");
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", temp);
        runtime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
        test();
        oldTemp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTemp);
        oldRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", oldRuntime);
    }

private Q_SLOTS:
    // The socket lives where only this user can reach it: the runtime folder when it is the
    // user's alone, else a folder of the user's own made 0700 in the temporary folder.
    void theSocketLivesInAFolderOfTheUsersOwn()
    {
        QTemporaryDir temp;
        QTemporaryDir runtime;
        const QString own = temp.path() + QStringLiteral("/memvora-%1").arg(::getuid());
        const QString title = uniqueTitle();

        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        withFolders(QFile::encodeName(temp.path()), QFile::encodeName(runtime.path()), [&] {
            QCOMPARE(QFileInfo(SingleInstance(title, temp.path()).socketPath()).path(), runtime.path());
        });
        // A runtime folder others may enter is not used.
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                  | QFile::ExeOther);
        withFolders(QFile::encodeName(temp.path()), QFile::encodeName(runtime.path()), [&] {
            SingleInstance copy(title, temp.path());
            QCOMPARE(QFileInfo(copy.socketPath()).path(), own);
            QCOMPARE(copy.claim(), SingleInstance::Claim::Listening);
            struct stat status {};
            QCOMPARE(::lstat(QFile::encodeName(own).constData(), &status), 0);
            QCOMPARE(status.st_mode & 0777, mode_t(0700));
            QVERIFY(QFileInfo::exists(copy.socketPath() + QStringLiteral(".lock")));
        });
    }

    // A folder of that name that another user made, or opened to others, or that leads
    // elsewhere, is not used: the copy runs without the guard rather than ending or waiting.
    void aFolderThatIsNotTheUsersAloneIsNotUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open to everyone") << QStringLiteral("open");
        QTest::newRow("a link to a private folder") << QStringLiteral("link");
        QTest::newRow("another user's") << QStringLiteral("other user");
    }
    void aFolderThatIsNotTheUsersAloneIsNotUsed()
    {
        QFETCH(QString, kind);
        QTemporaryDir temp;
        QTemporaryDir elsewhere;
        const QByteArray own = QFile::encodeName(temp.path() + QStringLiteral("/memvora-%1").arg(::getuid()));
        if (kind == QLatin1String("link")) {
            ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700);
            QCOMPARE(::symlink(QFile::encodeName(elsewhere.path()).constData(), own.constData()), 0);
        } else {
            QCOMPARE(::mkdir(own.constData(), 0700), 0);
            if (kind == QLatin1String("open"))
                QCOMPARE(::chmod(own.constData(), 0777), 0);
            else if (::chown(own.constData(), 65534, 65534) != 0)
                QSKIP("Only the super-user can give a folder to another user");
        }
        withFolders(QFile::encodeName(temp.path()), {}, [&] {
            SingleInstance copy(uniqueTitle(), temp.path());
            QVERIFY(copy.socketPath().isEmpty());
            QCOMPARE(copy.claim(), SingleInstance::Claim::Unavailable);
            QVERIFY(!copy.isListening());
        });
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // A copy that holds the lock for ever (stopped, hung) keeps a later copy waiting a few
    // seconds at most; the later one then starts as the running copy.
    void aLockHeldForEverIsWaitedForBriefly()
    {
        QTemporaryDir programDirectory;
        SingleInstance copy(uniqueTitle(), programDirectory.path());
        const int held = ::open(QFile::encodeName(copy.socketPath() + QStringLiteral(".lock")).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        QCOMPARE(copy.claim(), SingleInstance::Claim::Listening);
        ::close(held);
    }

    // A program of another user listening under the name (only the super-user can set that up
    // in a folder of the user's own) is not taken for the running copy: this copy starts.
    void aSocketHeldByAnotherUserIsNotTheRunningCopy()
    {
        if (::getuid() != 0)
            QSKIP("Only the super-user can listen as another user here");
        QTemporaryDir programDirectory;
        const QString title = uniqueTitle();
        SingleInstance copy(title, programDirectory.path());
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(copy.socketPath());
        memcpy(address.sun_path, encoded.constData(), encoded.size());
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t squatter = ::fork();
        if (squatter == 0) { // answers every request as the running copy would, as user 65534
            ::signal(SIGPIPE, SIG_IGN); // a copy that will not ask closes at once
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::setuid(65534) != 0
                || ::listen(fd, 8) != 0)
                ::_exit(1);
            [[maybe_unused]] const ssize_t told = ::write(ready[1], "x", 1);
            for (;;) {
                const int client = ::accept(fd, nullptr, nullptr);
                char request[64];
                [[maybe_unused]] const ssize_t n = ::read(client, request, sizeof request);
                [[maybe_unused]] const ssize_t sent = ::send(client, "ok\n", 3, MSG_NOSIGNAL);
                ::close(client);
            }
        }
        ::close(ready[1]);
        char byte;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);
        const SingleInstance::Claim claim = copy.claim();
        ::kill(squatter, SIGKILL);
        ::waitpid(squatter, nullptr, 0);
        QCOMPARE(claim, SingleInstance::Claim::Listening);
        SingleInstance later(title, programDirectory.path());
        QCOMPARE(later.claim(), SingleInstance::Claim::OtherCopyActivated);
    }

    // Every program answers --help and --version and refuses what it does not know before it
    // opens a window or the data base: without any display to open a window on, and leaving no
    // lock file behind.
    void commandLineIsAnsweredBeforeAnything_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out"); // the start of what is written on standard output
        QTest::addColumn<QString>("err"); // the start of what is written on standard error
        for (const char *program : {"Memvora", "Utilities", "Reminder"}) {
            const QString name = QLatin1String(program);
            QTest::addRow("%s --help", program) << name << "--help" << 0 << "Usage: " + name << "";
            QTest::addRow("%s --version", program) << name << "--version" << 0 << name + " 1.0.0\n"
                                                   << "";
            QTest::addRow("%s --lots", program) << name << "--lots" << 2 << ""
                                                << "";
        }
        for (const char *program : {"Memvora", "Utilities"})
            QTest::addRow("%s --help-all", program)
                << QString::fromLatin1(program) << "--help-all" << 0 << "Usage: " + QString::fromLatin1(program) << "";
    }

    void commandLineIsAnsweredBeforeAnything()
    {
        QFETCH(QString, program);
        QFETCH(QString, argument);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        TestProgramDir dir;
        const QString target = dir.file(program);
        QFile::remove(target);
        QVERIFY(QFile::copy(TestProgramDir::programBin() + QLatin1Char('/') + program, target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(display));
        process.setProcessEnvironment(env);
        process.start(target, {argument});
        QVERIFY(process.waitForFinished(10000));
        const QString written = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString told = QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        if (!out.isEmpty())
            QVERIFY2(written.startsWith(out), qPrintable(written));
        if (exitCode == 0) {
            QCOMPARE(told, err);
        } else {
            // A refusal names what was refused and shows the usage, on standard error alone.
            QCOMPARE(written, QString());
            if (program != QLatin1String("Reminder"))
                QVERIFY2(told.startsWith(program + QStringLiteral(": Unknown option 'lots'.")), qPrintable(told));
            QVERIFY2(told.contains(QStringLiteral("Usage: ") + program), qPrintable(told));
        }
        if (argument.startsWith(QLatin1String("--help")))
            QVERIFY2(written.contains(QStringLiteral("--version")), qPrintable(written));
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("Memvora.ldb"))));
    }

    // Both copies look for a running copy before either of them listens; the one that comes
    // second to the socket must find the first one there, not take the name from it.
    void copiesStartedInTheSameInstant()
    {
        QTemporaryDir programDirectory;
        const QString title = uniqueTitle();
        SingleInstance first(title, programDirectory.path());
        SingleInstance second(title, programDirectory.path());
        QSignalSpy asked(&first, &SingleInstance::activationRequested);

        QVERIFY(!second.activateRunningCopy());
        QVERIFY(!first.activateRunningCopy());
        QCOMPARE(first.listen(), SingleInstance::Claim::Listening);
        QCOMPARE(second.listen(), SingleInstance::Claim::OtherCopyActivated);

        QVERIFY(first.isListening());
        QVERIFY(!second.isListening());
        QTRY_COMPARE(asked.size(), 1); // the first copy comes to the front
        // A third copy still finds the first one.
        SingleInstance third(title, programDirectory.path());
        QCOMPARE(third.claim(), SingleInstance::Claim::OtherCopyActivated);
        QTRY_COMPARE(asked.size(), 2);
    }

    // A later copy that asks while the running one is still starting, before its window is there
    // to be raised, is not forgotten: the window is raised once it is connected.
    void aRequestBeforeTheWindowWaitsForIt()
    {
        QTemporaryDir programDirectory;
        const QString title = uniqueTitle();
        SingleInstance running(title, programDirectory.path());
        QCOMPARE(running.listen(), SingleInstance::Claim::Listening);
        SingleInstance later(title, programDirectory.path());
        QVERIFY(later.activateRunningCopy());
        QTest::qWait(100); // the running copy reads the request with nothing connected yet

        int raised = 0;
        connect(&running, &SingleInstance::activationRequested, this, [&raised] { ++raised; });
        QTRY_COMPARE(raised, 1);
        QTest::qWait(50);
        QCOMPARE(raised, 1); // told once
    }

    // A copy that crashed leaves its socket behind; nobody answers on it, so it is taken over.
    void aSocketNobodyAnswersOnIsTakenOver()
    {
        QTemporaryDir programDirectory;
        const QString title = uniqueTitle();
        SingleInstance copy(title, programDirectory.path());
        // The socket of a copy that is gone: bound, never listened on, never removed.
        const QString stalePath = copy.socketPath();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(stalePath);
        QVERIFY(size_t(encoded.size()) < sizeof(address.sun_path));
        memcpy(address.sun_path, encoded.constData(), encoded.size());
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(stalePath));

        QCOMPARE(copy.claim(), SingleInstance::Claim::Listening);
        QVERIFY(copy.isListening());
        SingleInstance later(title, programDirectory.path());
        QCOMPARE(later.claim(), SingleInstance::Claim::OtherCopyActivated);
    }

    void secondCopyEndsAndTheFirstStays()
    {
        TestProgramDir dir;
        const QString program = installMemvora(dir);
        QVERIFY(!program.isEmpty());

        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("Memvora.ldb"))));
        QProcess first;
        startAndWaitForTheMenu(first, program);
        // The first copy holds the data base open once its start-up is done.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.file(QStringLiteral("Memvora.ldb"))), 10000);
        QCOMPARE(first.state(), QProcess::Running);

        // The second copy must not touch the data base: hide it, and the copy still ends well.
        QVERIFY(QFile::rename(dir.dataBase(), dir.file(QStringLiteral("hidden.mdb"))));
        QProcess second;
        startAndWaitForTheMenu(second, program);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(QFile::rename(dir.file(QStringLiteral("hidden.mdb")), dir.dataBase()));

        // Another program directory is another data file: its copy runs on its own.
        TestProgramDir otherDir;
        QVERIFY(!QFileInfo::exists(otherDir.file(QStringLiteral("Memvora.ldb"))));
        QProcess other;
        startAndWaitForTheMenu(other, installMemvora(otherDir));
        // Only a first copy opens its data base; a second one would have ended without.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(otherDir.file(QStringLiteral("Memvora.ldb"))), 10000);
        QCOMPARE(other.state(), QProcess::Running);

        other.terminate();
        first.terminate();
        QVERIFY(other.waitForFinished(5000));
        QVERIFY(first.waitForFinished(5000));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
