#include "core/Sound.h"

#include "core/Connection.h"
#include "core/Log.h"
#include "core/ProgramDirectory.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QtEndian>

namespace mv {

namespace {

// The longest wait for a synchronous sound, whatever a file claims: the program must end.
constexpr int kLongestWaitMs = 15000;
// Time allowed beyond a sound's length for the audio system to start and drain.
constexpr int kGraceMs = 1500;

struct State {
    bool testMode = false;
    QList<PlayedSound> played;
    QElapsedTimer started;
    int playingMs = 0;
};

State &state()
{
    static State s;
    return s;
}

// The audio output module (soundoutput/SoundOutput.h), loaded on the first sound: beside the
// programs in the build, in ../lib/memvora once installed. Without it every sound is silence.
struct Output {
    bool (*available)() = nullptr;
    void (*start)(const QString &) = nullptr;
    bool (*playing)() = nullptr;
    void (*stop)() = nullptr;
    bool (*wait)(int) = nullptr;
    bool loaded() const { return available && start && playing && stop && wait; }
};

const Output &output()
{
    static const Output o = [] {
        Output found;
        const QString programs = QCoreApplication::applicationDirPath();
        for (const QString &folder : {programs, programs + QStringLiteral("/../lib/memvora")}) {
            QLibrary module(folder + QStringLiteral("/memvora-sound"));
            if (!module.load())
                continue;
            found.available = reinterpret_cast<bool (*)()>(module.resolve("mvSoundOutputAvailable"));
            found.start = reinterpret_cast<void (*)(const QString &)>(module.resolve("mvSoundStart"));
            found.playing = reinterpret_cast<bool (*)()>(module.resolve("mvSoundPlaying"));
            found.stop = reinterpret_cast<void (*)()>(module.resolve("mvSoundStop"));
            found.wait = reinterpret_cast<bool (*)(int)>(module.resolve("mvSoundWait"));
            if (found.loaded())
                return found;
            found = {};
        }
        logIgnored(lcCore(), "Loading the sound module",
                   QStringLiteral("memvora-sound was not found beside ") + programs);
        return found;
    }();
    return o;
}

QString fullPath(const QString &fileName)
{
    return QDir::isAbsolutePath(fileName) ? fileName : ProgramDirectory::file(fileName);
}

// True while the last sound is still within its length; an audio system that never reports
// the end cannot keep every later sound silent.
bool stillPlaying()
{
    State &s = state();
    if (!output().loaded() || !output().playing())
        return false;
    if (s.started.isValid() && s.started.elapsed() > s.playingMs + kGraceMs) {
        output().stop();
        return false;
    }
    return true;
}

} // namespace

int Sound::durationMs(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return -1;
    quint32 byteRate = 0;
    quint16 format = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return -1;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const qint64 next = file.pos() + size + (size & 1);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(16);
            if (fmt.size() < 16)
                return -1;
            format = qFromLittleEndian<quint16>(fmt.constData());
            byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
        } else if (chunk.startsWith("data")) {
            if (format != 1 || byteRate == 0)
                return -1;
            const qint64 available = qMin<qint64>(size, file.size() - file.pos());
            return int(available * 1000 / byteRate);
        }
        if (!file.seek(next))
            return -1;
    }
    return -1;
}

bool Sound::play(const QString &fileName, int flags)
{
    if (!Settings::playSounds())
        return false;
    const QString path = fullPath(fileName);
    const int length = durationMs(path);
    if (length < 0) {
        logIgnored(lcCore(), "Playing a sound", path + QStringLiteral(" is missing or not a PCM wave file"));
        return false;
    }

    State &s = state();
    if (s.testMode) {
        s.played.append({path, flags, length});
        return true;
    }
    if ((flags & NoStop) && stillPlaying())
        return false;
    if (!audioDeviceAvailable())
        return false;

    output().start(path);
    s.started.start();
    s.playingMs = length;
    if (flags & Async)
        return true;

    // Wait for the end without taking the user's clicks and keys meanwhile, as a blocking
    // player would; the deadline holds even when the audio system never reports the end.
    const bool ok = output().wait(qMin(length + kGraceMs, kLongestWaitMs));
    if (!ok)
        logIgnored(lcCore(), "Playing a sound", QStringLiteral("the audio system could not play ") + path);
    return ok;
}

bool Sound::audioDeviceAvailable() { return output().loaded() && output().available(); }

void Sound::setTestMode(bool on) { state().testMode = on; }
QList<PlayedSound> Sound::played() { return state().played; }
void Sound::clearPlayed() { state().played.clear(); }

} // namespace mv
