#include "core/engine/YearlessDate.h"

#include <QRegularExpression>

namespace mv::YearlessDate {

bool isYearless(const QDate &date)
{
    return date.isValid() && date.year() == placeholderYear;
}

QDate make(int month, int day)
{
    return QDate(placeholderYear, month, day);
}

QString toString(const QDate &date, const QString &format)
{
    if (!isYearless(date))
        return date.toString(format);
    // The year's letters, with the separators that join them to the rest, on either side.
    static const QRegularExpression year(QStringLiteral("[\\s,./-]*y+[\\s,./-]*"));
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
            const QString around = m.captured().remove(QLatin1Char('y'));
            keep = around.isEmpty() ? QString() : QString(around.front());
        }
        withoutYear.replace(m.capturedStart(), m.capturedLength(), keep);
    }
    return date.toString(withoutYear);
}

} // namespace mv::YearlessDate
