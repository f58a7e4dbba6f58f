#pragma once

#include <QString>
#include <QTime>

namespace mv {

// A time of day as a person types it into the to-do list's appointment time: "19:30",
// "7:30 PM", "7pm", "7" (seven o'clock) or the locale's short form. The to-do list checks what
// is typed with it, and the resident reminder reads the stored text with it.
namespace TimeOfDay {

// The time the text gives; invalid for empty text and for text that is no time ("25:99").
QTime parse(const QString &text);

} // namespace TimeOfDay

} // namespace mv
