/*
 * Turns a caught failure into the single report form. `text` builds "Error: N - description", and
 * `show` beeps and displays it unless the number is 20. The exception overloads go through
 * `describe` to get a number and description first. The out-of-memory texts are fixed strings that
 * callers pick when `isOutOfMemory` matches.
 */
#include "core/ErrorReport.h"

#include "core/engine/EngineError.h"

#include <new>

namespace mv::ErrorReport {

QString text(int number, const QString &description)
{
    return QStringLiteral("Error: %1 - %2").arg(number).arg(description);
}

bool show(int number, const QString &description, const QString &title, int icon, int helpTopic, const QString &suffix)
{
    if (number == ResumeWithoutError)
        return false;
    Messages::beep();
    Messages::show(text(number, description) + suffix, Msg::OkOnly | icon, title, helpTopic);
    return true;
}

bool show(const EngineError &error, const QString &title, int icon)
{
    return show(error.number(), error.description(), title, icon);
}

Failure describe(const std::exception &error)
{
    // An engine error keeps its own number, `bad_alloc` becomes the out-of-memory error, and any
    // other exception is numbered 0 with `what()` decoded in the local 8-bit encoding.
    if (const auto *engine = dynamic_cast<const EngineError *>(&error))
        return {engine->number(), engine->description()};
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return {Err::OutOfMemory, QStringLiteral("Out of memory")};
    return {0, QString::fromLocal8Bit(error.what())};
}

bool show(const std::exception &error, const QString &title, int icon)
{
    const Failure failure = describe(error);
    return show(failure.number, failure.description, title, icon);
}

bool isOutOfMemory(int number) { return number == 7 || number == 2004; }

QString outOfMemoryOpeningWindow()
{
    return QStringLiteral(
        "There is not enough free memory to run this program. Quit one or more programs, and then try again");
}

QString outOfMemoryLoading()
{
    return QStringLiteral("Not enough memory to run program; Please close some applications and try again. ")
        + Msg::pressF1();
}

} // namespace mv::ErrorReport
