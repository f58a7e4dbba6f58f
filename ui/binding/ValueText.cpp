/*
 * Turns field values into the text shown in grid cells and entry boxes, and checks typed text for
 * dates and times of day. Dates are formatted with the system locale through YearlessDate, so that
 * a date without a year never shows one. Text in a date column is parsed as FieldTypes reads it.
 * storedForm makes an empty entry into null before it is stored.
 */
#include "ui/binding/ValueText.h"

#include "core/TimeOfDay.h"
#include "core/engine/Clock.h"
#include "core/engine/YearlessDate.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace mv::ValueText {

QString editText(const QVariant &value)
{
    // Invalid and null values both read as empty text.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate) {
        // A date without a year is edited without one ("3/14"), so that it is read back the same.
        const QLocale locale;
        return YearlessDate::toString(value.toDate(), locale.dateFormat(QLocale::ShortFormat), locale);
    }
    return value.toString();
}

QString displayText(const QVariant &value, DataType type, const QString &numberFormat)
{
    if (!value.isValid() || value.isNull())
        return {};
    QDate date;
    if (value.typeId() == QMetaType::QDate)
        date = value.toDate();
    else if (type == DataType::Date)
        date = FieldTypes::parseDate(value.toString());
    // Anything that is not a date is shown through QVariant's own text.
    if (!date.isValid())
        return value.toString();
    const QLocale locale;
    QString format = numberFormat;
    // An empty format and "Short Date" in any case both use the locale's short format.
    if (numberFormat.isEmpty() || numberFormat.compare(ShortDate, Qt::CaseInsensitive) == 0)
        format = locale.dateFormat(QLocale::ShortFormat);
    else if (numberFormat.compare(LongDate, Qt::CaseInsensitive) == 0)
        format = locale.dateFormat(QLocale::LongFormat);
    // A date whose year nobody knows never shows the year it is stored with.
    return YearlessDate::toString(date, format, locale);
}

bool isDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid();
    // A QDate counts only if valid; null never counts.
    return !value.isNull() && FieldTypes::parseDate(value.toString()).isValid();
}

bool isTimeOfDay(const QVariant &value)
{
    const QString text = value.toString().simplified();
    // Whitespace is collapsed first, so blank text counts as "no time given".
    return text.isEmpty() || TimeOfDay::parse(text).isValid();
}

QString dateExample() { return QLocale().toString(Clock::today(), QLocale::ShortFormat); }

QString timeExample()
{
    const QTime evening(19, 30);
    const QString local = QLocale().toString(evening, QLocale::ShortFormat);
    const QString plain = evening.toString(QStringLiteral("HH:mm"));
    // When the locale's short form is already "19:30", the example is given once.
    return local == plain ? plain : local + QStringLiteral(" or ") + plain;
}

QVariant storedForm(const QVariant &value)
{
    // Only empty strings become null; any other value, whitespace included, passes unchanged.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    return value;
}

} // namespace mv::ValueText
