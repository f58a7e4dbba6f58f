/*
 * Turns what a person typed as an appointment time into a QTime. The written forms ("19:30", "7:30
 * p.m.", "7pm", "7") are tried first, and only text they do not fit goes to the locale's short
 * format. An invalid QTime means no time.
 */
#include "core/TimeOfDay.h"

#include <QLocale>
#include <QRegularExpression>

namespace mv::TimeOfDay {

QTime parse(const QString &typed)
{
    // simplified() trims the ends and turns each run of blanks into one, so "7   pm" still fits
    // the single optional blank of the pattern.
    const QString text = typed.simplified();
    if (text.isEmpty())
        return {};
    static const QRegularExpression written(QStringLiteral("^(\\d{1,2})(?::(\\d{2}))? ?(?:([ap])\\.? ?m\\.?)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = written.match(text); m.hasMatch()) {
        int hour = m.captured(1).toInt();
        const int minute = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        const QString half = m.captured(3).toLower();
        // Text the pattern fits but whose numbers are out of range is refused here and not passed
        // on to the locale, so "25:99" is invalid.
        if (minute >= 60)
            return {};
        if (!half.isEmpty()) {
            if (hour < 1 || hour > 12)
                return {};
            // 12-hour clock: "12 am" gives 12 % 12 + 0 = 0, "12 pm" gives 0 + 12 = 12, and "7pm"
            // gives 19.
            hour = hour % 12 + (half == QLatin1String("p") ? 12 : 0);
        } else if (hour >= 24) {
            return {};
        }
        return QTime(hour, minute);
    }
    return QLocale().toTime(text, QLocale::ShortFormat);
}

} // namespace mv::TimeOfDay
