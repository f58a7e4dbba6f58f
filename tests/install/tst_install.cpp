// The install as a user meets it: `cmake --install` of this build into a temporary prefix, the
// desktop entry and metainfo through the desktop's own validators, and the first start of the
// installed programs with a fresh home, which makes the user's data folder.

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment of a user whose home is `home` and who has never run Memvora.
QProcessEnvironment freshUser(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    return env;
}

// Runs a program as the user of `home`; as root, `asNobody` runs it as "nobody", who may write
// nowhere but in that home: permission bits do not stop root.
Run run(const QString &program, const QStringList &args, const QString &home, bool asNobody = false)
{
    QProcess p;
    p.setProcessEnvironment(freshUser(home));
    if (asNobody && ::geteuid() == 0)
        p.start(QStringLiteral("setpriv"),
                QStringList {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups"), program}
                    + args);
    else
        p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000))
        p.kill();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The line "name<TAB>value" of mvdb's folders command.
QString folderLine(const QString &out, const QString &name)
{
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.startsWith(name + QLatin1Char('\t')))
            return line.mid(name.size() + 1);
    return {};
}

// The search paths (RUNPATH and RPATH) of every ELF file under `folder` that names one the
// loader would take from the current folder or from a place relative to it: an empty element
// or a relative one. Only "$ORIGIN" paths are relative and safe.
QStringList unsafeSearchPaths(const QString &folder)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)
            || file.read(4)
                != QByteArray("\x7f"
                              "ELF",
                              4))
            continue;
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), path});
        if (!readelf.waitForFinished(30000))
            return {path + QStringLiteral(": readelf did not answer")};
        static const QRegularExpression entry(QStringLiteral("\\((?:RUNPATH|RPATH)\\).*\\[(.*)\\]"));
        for (const QString &line : QString::fromLocal8Bit(readelf.readAllStandardOutput()).split(u'\n')) {
            const QRegularExpressionMatch m = entry.match(line);
            if (!m.hasMatch())
                continue;
            for (const QString &element : m.captured(1).split(u':', Qt::KeepEmptyParts))
                if (element.isEmpty() || !(element.startsWith(u'/') || element.startsWith(QLatin1String("$ORIGIN"))))
                    found << path + QStringLiteral(": ") + m.captured(1);
        }
    }
    return found;
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;

    QString bin() const { return m_prefix.filePath(QStringLiteral("bin")); }
    QString share() const { return m_prefix.filePath(QStringLiteral("share/memvora")); }
    static QString dataFolderIn(const QString &home) { return home + QStringLiteral("/.local/share/Memvora"); }

    // A fresh home that whoever runs the programs may write in.
    static bool makeHome(QTemporaryDir &home, bool forNobody)
    {
        if (!home.isValid())
            return false;
        return !forNobody || ::geteuid() != 0
            || ::chown(QFile::encodeName(home.path()).constData(), kNobody, kNobody) == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // Everybody may run what is installed, as from /usr/local.
        QVERIFY(QFile::setPermissions(m_prefix.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(qEnvironmentVariable("MV_CMAKE"),
                      {QStringLiteral("--install"), qEnvironmentVariable("MV_BUILD_DIR"), QStringLiteral("--prefix"),
                       m_prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(install.readAll());
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, qPrintable(output));
    }

    void installsProgramsAndResources_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *file : {"bin/Memvora",
                                 "bin/Reminder",
                                 "bin/Utilities",
                                 "bin/webdial",
                                 "bin/MVEmail",
                                 "bin/mvdb",
                                 "lib/memvora/memvora-reminder-list",
                                 "lib/memvora/memvora-reminder-window",
                                 "lib/memvora/memvora-reminder-windows.so",
                                 "lib/memvora/libmemvora-core.so",
                                 "share/memvora/Memvora.hlp",
                                 "share/memvora/reminder.wav",
                                 "share/memvora/rusure.wav",
                                 "share/memvora/timetogo.wav",
                                 "share/memvora/icons/memvora.svg",
                                 "share/applications/org.memvora.Memvora.desktop",
                                 "share/applications/memvora-reminder.desktop",
                                 "share/applications/memvora-utilities.desktop",
                                 "share/icons/hicolor/scalable/apps/org.memvora.Memvora.svg",
                                 "share/metainfo/org.memvora.Memvora.metainfo.xml",
                                 "share/memvora/AddressBook.rpt",
                                 "share/memvora/Av5160.rpt",
                                 "share/memvora/StonesFlowers.rpt",
                                 "share/memvora/AnniversarySymbols.csv",
                                 "share/memvora/StonesFlowers.csv"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }

    void installsProgramsAndResources()
    {
        QFETCH(QString, file);
        const QFileInfo info(m_prefix.filePath(file));
        QVERIFY2(info.isFile() && info.size() > 0, qPrintable(file));
        if (file.startsWith(QLatin1String("bin/")))
            QVERIFY(info.isExecutable());
    }

    // Only the programs: no test, benchmark or build tool, and never a data base, which would
    // make the install's bin folder everybody's data folder.
    void installsNothingElseInBin()
    {
        QStringList programs = QDir(bin()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        programs.sort();
        QCOMPARE(programs,
                 (QStringList {QStringLiteral("MVEmail"), QStringLiteral("Memvora"), QStringLiteral("Reminder"),
                               QStringLiteral("Utilities"), QStringLiteral("mvdb"), QStringLiteral("webdial")}));
    }

    // A library planted in the folder a user starts a program from must never load into it:
    // no program or module, built or installed, searches an empty or relative folder.
    void noProgramSearchesTheCurrentFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("build") << qEnvironmentVariable("MV_BUILD_DIR");
        QTest::newRow("install") << m_prefix.path();
    }
    void noProgramSearchesTheCurrentFolder()
    {
        QFETCH(QString, folder);
        QVERIFY(QDir(folder).exists());
        QCOMPARE(unsafeSearchPaths(folder), QStringList());
    }

    void desktopFilesPassTheirValidators_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("desktop entry") << "desktop-file-validate"
                                       << QStringList {
                                              QStringLiteral("share/applications/org.memvora.Memvora.desktop")};
        QTest::newRow("Reminder's desktop entry")
            << "desktop-file-validate" << QStringList {QStringLiteral("share/applications/memvora-reminder.desktop")};
        QTest::newRow("Utilities' desktop entry")
            << "desktop-file-validate" << QStringList {QStringLiteral("share/applications/memvora-utilities.desktop")};
        QTest::newRow("metainfo") << "appstreamcli"
                                  << QStringList {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                  QStringLiteral("share/metainfo/org.memvora.Memvora.metainfo.xml")};
    }

    void desktopFilesPassTheirValidators()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        const QString path = QStandardPaths::findExecutable(tool);
        QVERIFY2(!path.isEmpty(), qPrintable(tool + QStringLiteral(" is missing: run scripts/install-deps.sh")));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(m_prefix.path());
        p.start(path, args);
        QVERIFY(p.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(p.readAll());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(output));
        // desktop-file-validate reports hints on success too; a clean entry has none.
        if (tool == QLatin1String("desktop-file-validate"))
            QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));
    }

    // The maintainers' tool, installed, run by a user who has never run Memvora: it resolves the
    // data folder as the programs do and makes it on first use, for the user alone.
    void firstStartOfTheInstalledTool()
    {
        QTemporaryDir home;
        QVERIFY(makeHome(home, false));
        const QString data = dataFolderIn(home.path());
        const Run folders = run(bin() + QStringLiteral("/mvdb"), {QStringLiteral("folders")}, home.path());
        QVERIFY2(folders.exitCode == 0, qPrintable(folders.err));
        QCOMPARE(folderLine(folders.out, QStringLiteral("program directory")), bin());
        QCOMPARE(folderLine(folders.out, QStringLiteral("data folder")), data);
        QCOMPARE(folderLine(folders.out, QStringLiteral("help file")), share() + QStringLiteral("/Memvora.hlp"));
        QCOMPARE(modeOf(data), 0700);
        QCOMPARE(modeOf(data + QStringLiteral("/Memvora.mdb")), 0600);
        QCOMPARE(modeOf(data + QStringLiteral("/MVSYSTEM.MDW")), 0600);

        const Run tables = run(bin() + QStringLiteral("/mvdb"), {QStringLiteral("tables")}, home.path());
        QVERIFY2(tables.exitCode == 0, qPrintable(tables.err));
        QVERIFY(tables.out.contains(QStringLiteral("\nTblNameAddress\tFirstName\t")));
        installsNothingElseInBin();
    }

    // The installed Reminder's listing, run from a terminal by a user who has never run Memvora:
    // no window, the user's data folder made, and the options that are still missing told on
    // standard error with a non-zero exit code.
    void firstListingOfTheInstalledReminder()
    {
        QTemporaryDir home;
        QVERIFY(makeHome(home, false));
        const Run list = run(bin() + QStringLiteral("/Reminder"), {QStringLiteral("--list")}, home.path());
        QCOMPARE(list.exitCode, 2);
        QCOMPARE(list.out, QString());
        QCOMPARE(list.err,
                 QStringLiteral("Could not retrieve options - Please start Memvora and set up options first!\n"));
        QCOMPARE(modeOf(dataFolderIn(home.path()) + QStringLiteral("/Memvora.mdb")), 0600);
    }

    // The installed Reminder, started without an option, becomes its window program from
    // lib/memvora, which works on the user's data folder: a user who has never set up the options
    // is told so in a message box, which stays until answered, so the program is then terminated.
    void theInstalledReminderBecomesItsWindow()
    {
        QTemporaryDir home;
        QVERIFY(makeHome(home, false));
        QProcess reminder;
        QProcessEnvironment env = freshUser(home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        reminder.setProcessEnvironment(env);
        reminder.start(bin() + QStringLiteral("/Reminder"), QStringList());
        QVERIFY(reminder.waitForStarted());
        const QString exe = QStringLiteral("/proc/%1/exe").arg(reminder.processId());
        const QString window =
            QFileInfo(m_prefix.filePath(QStringLiteral("lib/memvora/memvora-reminder-window"))).canonicalFilePath();
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(exe).canonicalFilePath(), window, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dataFolderIn(home.path()) + QStringLiteral("/Memvora.mdb")), 30000);
        // Its windows and the core they share come from the installation, not from the build.
        const auto mapped = [&reminder] {
            QFile maps(QStringLiteral("/proc/%1/maps").arg(reminder.processId()));
            return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
        };
        const QString libraries = QFileInfo(window).path();
        QTRY_VERIFY_WITH_TIMEOUT(mapped().contains(libraries + QStringLiteral("/memvora-reminder-windows.so")), 30000);
        QVERIFY(mapped().contains(libraries + QStringLiteral("/libmemvora-core.so")));
        QCOMPARE(reminder.state(), QProcess::Running);
        reminder.terminate();
        if (!reminder.waitForFinished(10000))
            reminder.kill();
    }

    // The installed main program, started on a desktop without a screen by a user with a fresh
    // home: it makes the data base in the user's data folder and starts on it (the settings row
    // the first start writes). It has no way to end by itself, so once started it is terminated.
    void firstStartOfTheInstalledProgram()
    {
        QTemporaryDir home;
        QVERIFY(makeHome(home, false));
        const QString data = dataFolderIn(home.path());
        QProcess memvora;
        QProcessEnvironment env = freshUser(home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        memvora.setProcessEnvironment(env);
        memvora.start(bin() + QStringLiteral("/Memvora"), QStringList());
        QVERIFY(memvora.waitForStarted());

        const QStringList settingsRow = {QStringLiteral("--dir"), data, QStringLiteral("sql"),
                                         QStringLiteral("SELECT count(*) AS n FROM TblPersonalInfo")};
        QDeadlineTimer deadline(60000);
        bool started = false;
        while (!started && !deadline.hasExpired() && memvora.state() == QProcess::Running) {
            QTest::qWait(250);
            started = QFileInfo::exists(data + QStringLiteral("/Memvora.ldb"))
                && run(bin() + QStringLiteral("/mvdb"), settingsRow, home.path()).out == QStringLiteral("n\n1\n");
        }
        const bool stillRunning = memvora.state() == QProcess::Running;
        memvora.terminate();
        if (!memvora.waitForFinished(10000))
            memvora.kill();
        QVERIFY2(started && stillRunning, qPrintable(QString::fromLocal8Bit(memvora.readAllStandardError())));
        QCOMPARE(modeOf(data), 0700);
        QCOMPARE(modeOf(data + QStringLiteral("/Memvora.mdb")), 0600);
        QCOMPARE(modeOf(data + QStringLiteral("/MVSYSTEM.MDW")), 0600);
        QCOMPARE(modeOf(data + QStringLiteral("/Memvora.ldb")), 0600);
        installsNothingElseInBin();
    }

    // Whether the data base stays beside the programs is decided by trying to write there: a
    // copy of the programs the user may write keeps it beside them, one the user may not write
    // (a read-only copy, an install) sends it to the user's data folder.
    void dataFolderOfProgramsTheUserCannotWrite_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("userMayWrite");
        QTest::newRow("a copy the user may write") << false << true;
        QTest::newRow("a copy the user may not write") << false << false;
        QTest::newRow("the install, by a user who may not write there") << true << false;
    }

    void dataFolderOfProgramsTheUserCannotWrite()
    {
        QFETCH(bool, installed);
        QFETCH(bool, userMayWrite);
        const bool asNobody = !userMayWrite;
        QTemporaryDir home;
        QVERIFY(makeHome(home, asNobody));
        QTemporaryDir copy;
        QVERIFY(copy.isValid());
        const QString programs = installed ? bin() : copy.path();
        if (!installed)
            QVERIFY(QFile::copy(bin() + QStringLiteral("/mvdb"), copy.filePath(QStringLiteral("mvdb"))));
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther;
        const QFile::Permissions writable = readOnly | QFile::WriteOwner;
        // Root is stopped by nothing but another user id; anyone else by the permission bits.
        QVERIFY(QFile::setPermissions(programs, ::geteuid() == 0 || userMayWrite ? writable : readOnly));
        const auto restore = qScopeGuard([&] { QFile::setPermissions(programs, writable); });

        const QString mvdb = programs + QStringLiteral("/mvdb");
        const QString expected = userMayWrite ? programs : dataFolderIn(home.path());
        const Run folders = run(mvdb, {QStringLiteral("folders")}, home.path(), asNobody);
        QVERIFY2(folders.exitCode == 0, qPrintable(folders.err));
        QCOMPARE(folderLine(folders.out, QStringLiteral("data folder")), expected);
        const Run init = run(mvdb, {QStringLiteral("init")}, home.path(), asNobody);
        QVERIFY2(init.exitCode == 0, qPrintable(init.err));
        const Run tables = run(mvdb, {QStringLiteral("tables")}, home.path(), asNobody);
        QVERIFY2(tables.exitCode == 0, qPrintable(tables.err));
        QVERIFY(QFileInfo(expected + QStringLiteral("/Memvora.mdb")).isFile());
        QCOMPARE(QFileInfo::exists(programs + QStringLiteral("/Memvora.mdb")), userMayWrite);
        if (!userMayWrite)
            QCOMPARE(modeOf(expected), 0700);
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
