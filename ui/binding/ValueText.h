#pragma once

#include "core/engine/FieldType.h"

#include <QString>
#include <QVariant>

namespace mv::ValueText {

// The number formats a grid column or a window names: the locale's two date formats by
// name, otherwise a date pattern such as "MMMM d" (month name and day).
inline const QString ShortDate = QStringLiteral("Short Date");
inline const QString LongDate = QStringLiteral("Long Date");

// How a value reads in an entry control or a cell being edited: dates in the locale's
// short format (a date whose year is unknown without its year: "3/14"), so that what the user
// sees is what the engine, or the occasions grid for a date without a year, reads back.
QString editText(const QVariant &value);

// How a value is shown in a grid cell with the column's number format. A date still held as
// the text the user typed is shown formatted once it reads as a date, else as typed. A date
// whose year is unknown is shown without the year's part of the format.
QString displayText(const QVariant &value, DataType type, const QString &numberFormat);

// Whether a value is a date: a stored date, or text that reads as one (as the engine will
// read it when the value is stored). Empty text and null are no date.
bool isDate(const QVariant &value);

// Whether a text is a time of day, or empty (no time given): "19:30", "7:30 PM", "7pm", "7" (seven
// o'clock) or the locale's short form; "25:99" is none.
bool isTimeOfDay(const QVariant &value);

// The forms the user is shown when a date or a time is refused: as the user's locale writes
// them, today and half past seven in the evening as examples ("12/13/26"; "7:30 PM or 19:30").
QString dateExample();
QString timeExample();

// Text and null are one thing to a bound control: an empty entry stores nothing.
QVariant storedForm(const QVariant &value);

} // namespace mv::ValueText
