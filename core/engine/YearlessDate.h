#pragma once

#include <QDate>
#include <QLocale>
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
// The same in `locale`'s names of months and days.
QString toString(const QDate &date, const QString &format, const QLocale &locale);
// `format` without its year, nor the day of the week that the year decides, and the separators
// next to them: "M/d/yy" gives "M/d", "dddd, MMMM d, yyyy" "MMMM d", "yyyy" nothing.
QString formatWithoutYear(const QString &format);

// A day and month typed without a year: digits in `locale`'s order of day and month ("3/14" in
// the United States, "14/03" in Britain), with a month's name ("14 Mar", "March 14"), or as
// ISO 8601 writes it ("--03-14", "--0314"). The stored date, or invalid when the text is none
// (a text with a year included).
QDate parse(const QString &text, const QLocale &locale = QLocale());

} // namespace YearlessDate

} // namespace mv
