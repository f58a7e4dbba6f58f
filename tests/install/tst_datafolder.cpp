// Where the data base lives: beside the programs in the build output or a portable copy, in the
// user's own data folder for an install; and what a first start there makes.

#include "core/Connection.h"
#include "core/HelpFile.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "core/engine/Workspace.h"
#include "core/schema/DeliveredSchema.h"
#include "tests/support/TestProgramDir.h"

#include <QtTest>

#include <sys/stat.h>

using namespace mv;

namespace {

const QString kPressF1 = QStringLiteral("Press F1 to get more information about this Message.");

int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool copyDelivered(const QString &name, const QString &toFolder)
{
    QDir().mkpath(toFolder);
    return QFile::copy(TestProgramDir::programBin() + QLatin1Char('/') + name, toFolder + QLatin1Char('/') + name);
}

} // namespace

class TestDataFolder : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;

    // The user's own data folder: TestProgramDir points XDG_DATA_HOME into itself.
    QString userFolder() const { return m_dir->file(QStringLiteral("xdg/Memvora")); }
    // Programs installed under a prefix: bin beside share/memvora with the resources.
    QString installedBin() const { return m_dir->file(QStringLiteral("prefix/bin")); }
    QString installedShare() const { return m_dir->file(QStringLiteral("prefix/share/memvora")); }
    // Programs with their resources beside them, as the build output and a portable copy.
    QString portable() const { return m_dir->file(QStringLiteral("portable")); }

    void makeInstall()
    {
        QVERIFY(QDir().mkpath(installedBin()));
        QVERIFY(writeFile(installedBin() + QStringLiteral("/webdial"), "#!/bin/sh\n"));
        QVERIFY(copyDelivered(QStringLiteral("Memvora.hlp"), installedShare()));
        for (const QString &sound : {Sound::reminder(), Sound::areYouSure(), Sound::timeToGo()})
            QVERIFY(copyDelivered(sound, installedShare()));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TestProgramDir>(false);
        Messages::setTestMode(true);
        Messages::clearLog();
        Connection::instance().setProgram(Connection::Program::Memvora);
        Connection::instance().setRepairFailed(false);
    }

    void cleanup()
    {
        Connection::instance().closeStandingRecordsets();
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    void dataFolderForEachKindOfProgramDirectory_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("holdsDataBase");
        QTest::addColumn<bool>("dataBeside");
        QTest::newRow("build output or portable copy, writable") << false << false << true;
        QTest::newRow("portable copy with its data base") << false << true << true;
        QTest::newRow("install") << true << false << false;
        QTest::newRow("install with a data base put beside the programs") << true << true << true;
    }

    void dataFolderForEachKindOfProgramDirectory()
    {
        QFETCH(bool, installed);
        QFETCH(bool, holdsDataBase);
        QFETCH(bool, dataBeside);
        if (installed)
            makeInstall();
        const QString programs = installed ? installedBin() : portable();
        QVERIFY(QDir().mkpath(programs));
        if (holdsDataBase)
            QVERIFY(writeFile(programs + QStringLiteral("/Memvora.mdb"), "someone's data"));

        ProgramDirectory::set(programs);
        const QString expected = dataBeside ? programs : userFolder();
        QCOMPARE(ProgramDirectory::dataFolder(), expected);
        QCOMPARE(Connection::instance().dataBasePath(), expected + QStringLiteral("/Memvora.mdb"));
        QCOMPARE(Connection::instance().workgroupPath(), expected + QStringLiteral("/MVSYSTEM.MDW"));
        QCOMPARE(QFileInfo::exists(userFolder()), !dataBeside);
        // Deciding leaves nothing behind in the program directory, not even the write test.
        QCOMPARE(QDir(programs).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                 (holdsDataBase ? 1 : 0) + (installed ? 1 : 0));
    }

    // The first start of an installed program: the user's data folder is made for the user alone,
    // with the delivered data base and work group file in it; the resources come from the
    // install's share folder, the companion programs from beside the program.
    void firstStartOfAnInstall()
    {
        makeInstall();
        ProgramDirectory::set(installedBin());
        Connection &c = Connection::instance();
        QVERIFY(c.openDataBase());
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(modeOf(userFolder()), 0700);
        QCOMPARE(modeOf(userFolder() + QStringLiteral("/Memvora.mdb")), 0600);
        QCOMPARE(modeOf(userFolder() + QStringLiteral("/MVSYSTEM.MDW")), 0600);
        QCOMPARE(modeOf(userFolder() + QStringLiteral("/Memvora.ldb")), 0600);
        QVERIFY(c.database()->tableNames().contains(QStringLiteral("TblNameAddress")));

        QCOMPARE(ProgramDirectory::file(QStringLiteral("Memvora.hlp")),
                 installedShare() + QStringLiteral("/Memvora.hlp"));
        HelpFile help;
        QVERIFY2(help.load(ProgramDirectory::file(QStringLiteral("Memvora.hlp"))), qPrintable(help.errorString()));
        QCOMPARE(ProgramDirectory::file(QStringLiteral("webdial")), installedBin() + QStringLiteral("/webdial"));
        c.openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
        Sound::setTestMode(true);
        Sound::clearPlayed();
        QVERIFY(Sound::play(Sound::reminder(), Sound::AsyncFlags));
        QCOMPARE(Sound::played().size(), 1);
        QCOMPARE(Sound::played().first().file, installedShare() + QStringLiteral("/reminder.wav"));

        // The next start finds the same data base, with what the user put in it.
        c.database()->execute(
            QStringLiteral("INSERT INTO TblNameAddress (FirstName, LastName) VALUES ('Anna', 'Able')"), FailOnError);
        c.closeStandingRecordsets();
        c.closeDataBase();
        ProgramDirectory::set(installedBin());
        QVERIFY(c.openDataBase());
        QCOMPARE(c.database()
                     ->openRecordset(QStringLiteral("SELECT FirstName FROM TblNameAddress"), RecordsetType::Snapshot)
                     ->value(0)
                     .toString(),
                 QStringLiteral("Anna"));
    }

    // A resource beside the program wins over the install's copy: a portable copy carries its own.
    void resourceBesideTheProgramComesFirst()
    {
        makeInstall();
        QVERIFY(writeFile(installedBin() + QStringLiteral("/Memvora.hlp"), "@topic 1 Own copy\n"));
        ProgramDirectory::set(installedBin());
        QCOMPARE(ProgramDirectory::file(QStringLiteral("Memvora.hlp")),
                 installedBin() + QStringLiteral("/Memvora.hlp"));
        QCOMPARE(ProgramDirectory::file(QStringLiteral("reminder.wav")),
                 installedShare() + QStringLiteral("/reminder.wav"));
        // A resource found nowhere is looked for beside the program, as the messages name it.
        QCOMPARE(ProgramDirectory::file(QStringLiteral("labels.rpt")), installedBin() + QStringLiteral("/labels.rpt"));
    }

    // What stands in the user's data folder is never replaced or removed: opening reports it.
    void unusableDataFolder_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        const QString br = QStringLiteral("\r");
        const QString noWorkgroup =
            QStringLiteral(
                "Error: Could not open system database - MVSYSTEM.MDW; please make sure this file is present "
                "in the application directory")
            + br + br + QStringLiteral("If required please restore this file from backups") + br + kPressF1;
        const QString notFound = QStringLiteral("Error: 3024 - Could not find file '%1'.") + br + kPressF1;
        QTest::newRow("a file in the way of the folder")
            << "file" << noWorkgroup << QStringLiteral("The data folder .*/xdg/Memvora is taken by a file");
        QTest::newRow("a folder named Memvora.mdb") << "folder-mdb" << notFound << QString();
        QTest::newRow("a folder named Memvora.mdb, no work group file")
            << "folder-mdb-only" << noWorkgroup << QString();
        // A data base gone from a folder in use is restored from a backup, not made empty again.
        QTest::newRow("only the work group file left") << "mdw-only" << notFound << QString();
    }

    void unusableDataFolder()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        makeInstall();
        const QString mdb = userFolder() + QStringLiteral("/Memvora.mdb");
        const QString mdw = userFolder() + QStringLiteral("/MVSYSTEM.MDW");
        if (obstacle == QLatin1String("file"))
            QVERIFY(writeFile(userFolder(), "not a folder"));
        if (obstacle.startsWith(QLatin1String("folder-mdb")))
            QVERIFY(QDir().mkpath(mdb));
        if (obstacle == QLatin1String("folder-mdb") || obstacle == QLatin1String("mdw-only")) {
            QVERIFY(QDir().mkpath(userFolder()));
            Workspace::createSystemDatabase(mdw, QString::fromLatin1(DeliveredSchema::userName()),
                                            QString::fromLatin1(DeliveredSchema::password()));
        }

        ProgramDirectory::set(installedBin());
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(logged));
        QVERIFY(!Connection::instance().openDataBase());
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage m = Messages::log().first();
        QCOMPARE(m.text, text.contains(QLatin1String("%1")) ? text.arg(mdb) : text);
        QCOMPARE(m.icon, Msg::Critical);
        QCOMPARE(m.title, QStringLiteral("Memvora"));
        QCOMPARE(m.helpTopic, 1011);
        if (obstacle == QLatin1String("file")) {
            QFile f(userFolder());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("not a folder"));
        }
        if (obstacle.startsWith(QLatin1String("folder-mdb")))
            QVERIFY(QFileInfo(mdb).isDir());
        if (obstacle == QLatin1String("mdw-only"))
            QVERIFY(!QFileInfo::exists(mdb));
    }
};

QTEST_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
