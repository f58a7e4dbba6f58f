#include "core/Sound.h"

#include "core/Connection.h"
#include "core/Log.h"
#include "core/ProgramDirectory.h"
#include "core/Settings.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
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
    QPointer<QSoundEffect> effect;
    QElapsedTimer started;
    int playingMs = 0;
};

State &state()
{
    static State s;
    return s;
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
    if (!s.effect || !s.effect->isPlaying())
        return false;
    if (s.started.isValid() && s.started.elapsed() > s.playingMs + kGraceMs) {
        s.effect->stop();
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

    if (!s.effect)
        s.effect = new QSoundEffect(QCoreApplication::instance());
    QSoundEffect *effect = s.effect;
    effect->stop();
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
    s.started.start();
    s.playingMs = length;
    if (flags & Async)
        return true;

    // Wait for the end without taking the user's clicks and keys meanwhile, as a blocking
    // player would; the deadline holds even when the audio system never reports the end.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (!effect->isPlaying() && effect->status() != QSoundEffect::Loading)
            loop.quit();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect->status() == QSoundEffect::Error)
            loop.quit();
    });
    deadline.start(qMin(length + kGraceMs, kLongestWaitMs));
    if (effect->status() != QSoundEffect::Error)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const bool ok = effect->status() != QSoundEffect::Error;
    effect->stop();
    if (!ok)
        logIgnored(lcCore(), "Playing a sound", QStringLiteral("the audio system could not play ") + path);
    return ok;
}

bool Sound::audioDeviceAvailable() { return !QMediaDevices::defaultAudioOutput().isNull(); }

void Sound::setTestMode(bool on) { state().testMode = on; }
QList<PlayedSound> Sound::played() { return state().played; }
void Sound::clearPlayed() { state().played.clear(); }

} // namespace mv
