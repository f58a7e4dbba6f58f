/*
 * Reads the date forms of address book files into a PartialDate and writes one back as text.
 * parsePartialDate drops any time part, sends a leading "--" to the yearless MMDD or MM-DD reader,
 * and otherwise needs exactly 8 or 10 characters with a four-digit year, mapping placeholder years
 * to no year; partialDateText pads back to "YYYY-MM-DD" or "--MM-DD".
 */
#include "interchange/formats/PartialDateText.h"

namespace mv::interchange {

namespace {

// The number in text[from, from + count), or -1 when a character there is not a digit.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    // A span running past the text gives -1 as well, so callers need not check lengths.
    if (from + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Month and day from "MMDD" or "MM-DD" starting at `from` and filling the rest of text.
bool monthAndDay(QStringView text, qsizetype from, PartialDate &date)
{
    const qsizetype rest = text.size() - from;
    if (rest == 4) {
        date.month = digits(text, from, 2);
        date.day = digits(text, from + 2, 2);
    } else if (rest == 5 && text[from + 2] == u'-') {
        date.month = digits(text, from, 2);
        date.day = digits(text, from + 3, 2);
    } else {
        return false;
    }
    return date.month > 0 && date.day > 0;
}

} // namespace

std::optional<PartialDate> parsePartialDate(QStringView text, int omittedYear)
{
    text = text.trimmed();
    // Only a 'T' after the first character cuts: "1990-03-14T08:00:00Z" becomes "1990-03-14".
    if (const qsizetype time = text.indexOf(u'T'); time > 0)
        text = text.first(time);
    PartialDate date;
    if (text.startsWith(u"--")) {
        if (!monthAndDay(text, 2, date))
            return std::nullopt;
    } else {
        // "1990-03-14" is the extended form; "19900314" passes on its length of 8 alone.
        const bool extended = text.size() == 10 && text[4] == u'-' && text[7] == u'-';
        if (!extended && text.size() != 8)
            return std::nullopt;
        date.year = digits(text, 0, 4);
        date.month = digits(text, extended ? 5 : 4, 2);
        date.day = digits(text, extended ? 8 : 6, 2);
        if (date.year < 0 || date.month <= 0 || date.day <= 0)
            return std::nullopt;
        // Example: "1604-02-29" gives month 2, day 29 and no year.
        if (date.year == placeholderYear || (omittedYear != 0 && date.year == omittedYear))
            date.year = 0;
    }
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString partialDateText(const PartialDate &date)
{
    const QString monthDay =
        QStringLiteral("%1-%2").arg(date.month, 2, 10, QLatin1Char('0')).arg(date.day, 2, 10, QLatin1Char('0'));
    if (!date.hasYear())
        return QStringLiteral("--") + monthDay;
    return QStringLiteral("%1-").arg(date.year, 4, 10, QLatin1Char('0')) + monthDay;
}

} // namespace mv::interchange
