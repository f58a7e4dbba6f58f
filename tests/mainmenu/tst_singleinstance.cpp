// A second start of Memvora brings the running copy to the front and ends at once, without
// opening the data base; a copy in another program directory is another data file and runs.

#include "tests/support/TestProgramDir.h"

#include <QProcess>
#include <QtTest>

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

private Q_SLOTS:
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
