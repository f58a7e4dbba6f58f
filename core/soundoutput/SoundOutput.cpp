/*
 * Plays one wave file at a time through a single QSoundEffect, created on first use and owned by
 * the application object, for callers that look the C functions up by name. Starting a sound stops
 * the previous one. mvSoundWait() runs a local event loop until playing ends, the status turns to
 * Error or the deadline passes.
 */
#include "core/soundoutput/SoundOutput.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

QPointer<QSoundEffect> &effect()
{
    // The QPointer turns null when the application object destroys the effect, so the functions
    // then find no effect instead of a dangling one.
    static QPointer<QSoundEffect> e;
    return e;
}

} // namespace

extern "C" {

Q_DECL_EXPORT bool mvSoundOutputAvailable() { return !QMediaDevices::defaultAudioOutput().isNull(); }

Q_DECL_EXPORT void mvSoundStart(const QString &path)
{
    if (!effect())
        effect() = new QSoundEffect(QCoreApplication::instance());
    effect()->stop();
    effect()->setSource(QUrl::fromLocalFile(path));
    effect()->play();
}

Q_DECL_EXPORT bool mvSoundPlaying() { return effect() && effect()->isPlaying(); }

Q_DECL_EXPORT void mvSoundStop()
{
    if (effect())
        effect()->stop();
}

Q_DECL_EXPORT bool mvSoundWait(int ms)
{
    QSoundEffect *sound = effect();
    if (!sound)
        return false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sound, &QSoundEffect::playingChanged, &loop, [&] {
        // Playing can stop while the source is still loading, so the loop quits only once the
        // sound is neither playing nor loading.
        if (!sound->isPlaying() && sound->status() != QSoundEffect::Loading)
            loop.quit();
    });
    QObject::connect(sound, &QSoundEffect::statusChanged, &loop, [&] {
        if (sound->status() == QSoundEffect::Error)
            loop.quit();
    });
    deadline.start(ms);
    // An effect already in Error sends no further change, so the loop is not entered.
    if (sound->status() != QSoundEffect::Error)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const bool ok = sound->status() != QSoundEffect::Error;
    // The sound is stopped however the wait ended, also when the deadline passed.
    sound->stop();
    return ok;
}
}
