// The sound routine: the delivered sounds, the caller's flags, the PlaySounds setting, and
// silence whenever a sound cannot be played.

#include "core/Connection.h"
#include "core/Messages.h"
#include "core/ProgramDirectory.h"
#include "core/Settings.h"
#include "core/Sound.h"
#include "tests/support/TestProgramDir.h"

#include <QtTest>

#include <memory>

using namespace mv;

// Each test copies the three delivered sounds from the build into a fresh program directory. Sound
// test mode records every play in Sound::played() with its file, flags and duration.
class TestSounds : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramDir> m_dir;

    // Truncate replaces any earlier content, and a failed open ends only this helper.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir->file(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TestProgramDir>();
        ProgramDirectory::set(m_dir->path());
        Messages::setTestMode(true);
        Messages::clearLog();
        Connection &c = Connection::instance();
        QVERIFY(c.openDataBase());
        c.openStandingRecordsets();
        QVERIFY(Settings::createDefaults());
        // The copies must succeed: every play test resolves sounds against this directory, not the
        // build's.
        for (const QString &name : {Sound::reminder(), Sound::areYouSure(), Sound::timeToGo()})
            QVERIFY(QFile::copy(TestProgramDir::programBin() + QLatin1Char('/') + name, m_dir->file(name)));
        Sound::setTestMode(true);
        Sound::clearPlayed();
    }

    void cleanup()
    {
        // Test mode is turned back on here because withoutAudioDeviceItIsSilent switches it off.
        Sound::setTestMode(true);
        Connection::instance().closeStandingRecordsets();
        Connection::instance().closeDataBase();
        m_dir.reset();
    }

    void deliveredSoundsArePcmWaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("reminder") << Sound::reminder();
        QTest::newRow("are you sure") << Sound::areYouSure();
        QTest::newRow("time to go") << Sound::timeToGo();
    }

    void deliveredSoundsArePcmWaves()
    {
        QFETCH(QString, name);
        // The duration comes from the build's own copies; on failure, the message prints the
        // measured length.
        const int length = Sound::durationMs(TestProgramDir::programBin() + QLatin1Char('/') + name);
        // Long enough to hear, short enough never to hold anyone up.
        QVERIFY2(length >= 300 && length <= 2000, qPrintable(QString::number(length)));
    }

    void playsFromTheProgramDirectoryWithTheCallersFlags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("flags");
        QTest::newRow("reminder window opens") << Sound::reminder() << Sound::AsyncFlags;
        QTest::newRow("before a delete question") << Sound::areYouSure() << Sound::AsyncFlags;
        QTest::newRow("program ends, waiting") << Sound::timeToGo() << Sound::SyncFlags;
    }

    // A bare name resolves against the program directory, so the recorded file is the copy in
    // m_dir. The flags pass through unchanged, and the recorded duration matches durationMs of
    // that copy.
    void playsFromTheProgramDirectoryWithTheCallersFlags()
    {
        QFETCH(QString, name);
        QFETCH(int, flags);
        QVERIFY(Sound::play(name, flags));
        QCOMPARE(Sound::played().size(), 1);
        const PlayedSound played = Sound::played().first();
        QCOMPARE(played.file, m_dir->file(name));
        QCOMPARE(played.flags, flags);
        QCOMPARE(played.durationMs, Sound::durationMs(m_dir->file(name)));
        QVERIFY(Messages::log().isEmpty());
    }

    void flagValuesAreThoseOfTheCallers()
    {
        QCOMPARE(Sound::AsyncFlags, 19);
        QCOMPARE(Sound::SyncFlags, 18);
    }

    // With PlaySounds off, play returns false and records nothing; switching it on plays again.
    // Without a settings row, sounds count as off and no error is shown.
    void playSoundsFalseOpensNothing()
    {
        Settings::setPlaySounds(false);
        QVERIFY(!Sound::play(Sound::reminder(), Sound::AsyncFlags));
        QVERIFY(!Sound::play(Sound::timeToGo(), Sound::SyncFlags));
        QVERIFY(Sound::played().isEmpty());

        Settings::setPlaySounds(true);
        QVERIFY(Sound::play(Sound::reminder(), Sound::AsyncFlags));
        QCOMPARE(Sound::played().size(), 1);

        // Without a settings row nobody has asked for sounds.
        Connection::instance().closeStandingRecordsets();
        QVERIFY(!Sound::play(Sound::reminder(), Sound::AsyncFlags));
        QCOMPARE(Sound::played().size(), 1);
        QVERIFY(Messages::log().isEmpty());
    }

    // An empty content means broken.wav is never written, which covers the missing-file case.
    void unplayableFileIsSilent_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QByteArray floatFormat;
        {
            QFile f(TestProgramDir::programBin() + QStringLiteral("/rusure.wav"));
            if (f.open(QIODevice::ReadOnly))
                floatFormat = f.readAll();
            floatFormat[20] = 3; // IEEE float instead of PCM
        }
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a wave file") << QByteArray("This is a text file, not a sound.\n");
        // The explicit length 16 is needed because the literal holds zero bytes; without it
        // QByteArray would stop at the first one. The data ends right after "fmt ", with no format
        // fields.
        QTest::newRow("header cut short") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
        QTest::newRow("not PCM") << floatFormat;
    }

    // Both the async and the sync call refuse. Nothing is recorded, and there is no message and no
    // beep.
    void unplayableFileIsSilent()
    {
        QFETCH(QByteArray, content);
        const QString name = QStringLiteral("broken.wav");
        if (!content.isEmpty())
            writeFile(name, content);
        QVERIFY(!Sound::play(name, Sound::AsyncFlags));
        QVERIFY(!Sound::play(name, Sound::SyncFlags));
        QVERIFY(Sound::played().isEmpty());
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(Messages::beeps(), 0);
    }

    // Runs only on a machine with no audio device. With test mode off, real playback fails
    // quietly: false, and no message.
    void withoutAudioDeviceItIsSilent()
    {
        if (Sound::audioDeviceAvailable())
            QSKIP("this computer has an audio device");
        Sound::setTestMode(false);
        QVERIFY(!Sound::play(Sound::timeToGo(), Sound::SyncFlags));
        QVERIFY(!Sound::play(Sound::reminder(), Sound::AsyncFlags));
        QVERIFY(Messages::log().isEmpty());
    }
};

QTEST_MAIN(TestSounds)
#include "tst_sounds.moc"
