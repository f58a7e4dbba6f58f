#pragma once

#include <QDate>
#include <QString>

namespace mv {

// An occasion whose year nobody knows (a birthday imported from a phone as "--03-14") is stored
// with a placeholder year, so that it stays a plain DATE the due queries read like any other.
// The placeholder is a leap year, so 29 February is kept too. Nothing shows or exports it: every
// place that prints or edits a date to remember goes through these routines.
namespace YearlessDate {

inline constexpr int placeholderYear = 1604;

bool isYearless(const QDate &date);
// The stored date of month and day with no year; invalid when the day does not exist.
QDate make(int month, int day);
// `format` with its year and its separators next to it left out when the year is unknown,
// "d MMM yyyy" giving "14 Mar"; otherwise date.toString(format).
QString toString(const QDate &date, const QString &format);

} // namespace YearlessDate

} // namespace mv
