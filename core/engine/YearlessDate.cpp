#include "core/engine/YearlessDate.h"

#include <QRegularExpression>

namespace mv::YearlessDate {

bool isYearless(const QDate &date) { return date.isValid() && date.year() == placeholderYear; }

QDate make(int month, int day) { return QDate(placeholderYear, month, day); }

QString formatWithoutYear(const QString &format)
{
    // The year's letters, and the day of the week's (which the year decides), with the separators
    // that join them to the rest on either side, and a quoted word before them ("'de' yyyy").
    static const QRegularExpression year(QStringLiteral("(?:\\s*'[^']*')?[\\s,./-]*(?:y+|d{3,})[\\s,./-]*"));
    QString withoutYear = format;
    QRegularExpressionMatchIterator it = year.globalMatch(format);
    QList<QRegularExpressionMatch> matches;
    while (it.hasNext())
        matches.prepend(it.next());
    for (const QRegularExpressionMatch &m : matches) {
        const bool atStart = m.capturedStart() == 0;
        const bool atEnd = m.capturedEnd() == format.size();
        // Inside the format the year was between two parts: keep one separator between them.
        QString keep;
        if (!atStart && !atEnd) {
            static const QRegularExpression letters(QStringLiteral("'[^']*'|y|d"));
            const QString around = m.captured().remove(letters);
            keep = around.isEmpty() ? QString() : QString(around.front());
        }
        withoutYear.replace(m.capturedStart(), m.capturedLength(), keep);
    }
    return withoutYear;
}

QString toString(const QDate &date, const QString &format)
{
    if (!isYearless(date))
        return date.toString(format);
    return date.toString(formatWithoutYear(format));
}

QString toString(const QDate &date, const QString &format, const QLocale &locale)
{
    if (!isYearless(date))
        return locale.toString(date, format);
    const QString withoutYear = formatWithoutYear(format);
    // A format of the year alone ("Since {DateToRemember:yyyy}") leaves nothing to show.
    return withoutYear.isEmpty() ? QString() : locale.toString(date, withoutYear);
}

namespace {

// The month a name or its abbreviation stands for, in `locale`'s words or in English; 0 for none.
int monthNamed(const QString &name, const QLocale &locale)
{
    const QString wanted = name.toCaseFolded();
    for (const QLocale &words : {locale, QLocale::c()})
        for (int month = 1; month <= 12; ++month)
            for (const QLocale::FormatType form : {QLocale::LongFormat, QLocale::ShortFormat}) {
                QString candidate = words.monthName(month, form).toCaseFolded();
                if (candidate.endsWith(QLatin1Char('.')))
                    candidate.chop(1);
                if (!candidate.isEmpty() && candidate == wanted)
                    return month;
            }
    return 0;
}

bool dayComesFirst(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    return day >= 0 && month >= 0 && day < month;
}

} // namespace

QDate parse(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    static const QRegularExpression iso(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    if (const auto m = iso.match(t); m.hasMatch())
        return make(m.captured(1).toInt(), m.captured(2).toInt());

    // "3/14", "14.03.", "14-3": two numbers, read in the order the locale writes dates.
    static const QRegularExpression digits(QStringLiteral("^(\\d{1,2})\\s*[/.-]\\s*(\\d{1,2})\\.?$"));
    if (const auto m = digits.match(t); m.hasMatch()) {
        const int first = m.captured(1).toInt();
        const int second = m.captured(2).toInt();
        return dayComesFirst(locale) ? make(second, first) : make(first, second);
    }

    // "14 Mar", "14. März", "March 14", "Mar 14th".
    static const QRegularExpression dayMonth(QStringLiteral("^(\\d{1,2})\\.?\\s*([^\\d\\s.,]+)\\.?$"));
    if (const auto m = dayMonth.match(t); m.hasMatch())
        if (const int month = monthNamed(m.captured(2), locale))
            return make(month, m.captured(1).toInt());
    static const QRegularExpression monthDay(QStringLiteral("^([^\\d\\s.,]+)\\.?,?\\s*(\\d{1,2})(?:st|nd|rd|th)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const auto m = monthDay.match(t); m.hasMatch())
        if (const int month = monthNamed(m.captured(1), locale))
            return make(month, m.captured(2).toInt());
    return {};
}

} // namespace mv::YearlessDate
