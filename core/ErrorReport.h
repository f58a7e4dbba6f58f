#pragma once

#include "core/Messages.h"

#include <QString>

#include <exception>

namespace mv {

class EngineError;

// The one way a handler reports a failure: a beep, then "Error: " + number + " - " +
// description in a box titled after the operation. Lack of memory has its own wording,
// and error 20 is never reported.
namespace ErrorReport {

constexpr int ResumeWithoutError = 20;

// Shows the common report; returns false when nothing was shown (error 20).
bool show(int number, const QString &description, const QString &title, int icon = Msg::Information, int helpTopic = 0,
          const QString &suffix = {});
bool show(const EngineError &error, const QString &title, int icon = Msg::Information);
// Any failure a handler caught, as `describe` gives it.
bool show(const std::exception &error, const QString &title, int icon = Msg::Information);

// The number and description of a caught failure: an engine error's own, lack of memory as
// error 7, anything else as number 0 with its text.
struct Failure {
    int number = 0;
    QString description;
};
Failure describe(const std::exception &error);

// "Error: " + number + " - " + description, the common text of every report.
QString text(int number, const QString &description);

bool isOutOfMemory(int number);
// The two fixed texts for running out of memory.
QString outOfMemoryOpeningWindow(); // "There is not enough free memory ..."
QString outOfMemoryLoading(); // "Not enough memory to run program; ..." + press F1

} // namespace ErrorReport

} // namespace mv
