#include "ui/binding/ValueText.h"

#include <QDate>
#include <QLocale>

namespace mv::ValueText {

QString editText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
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
    if (!date.isValid())
        return value.toString();
    const QLocale locale;
    if (numberFormat.isEmpty() || numberFormat.compare(ShortDate, Qt::CaseInsensitive) == 0)
        return locale.toString(date, QLocale::ShortFormat);
    if (numberFormat.compare(LongDate, Qt::CaseInsensitive) == 0)
        return locale.toString(date, QLocale::LongFormat);
    return locale.toString(date, numberFormat);
}

bool isDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid();
    return !value.isNull() && FieldTypes::parseDate(value.toString()).isValid();
}

QVariant storedForm(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    return value;
}

} // namespace mv::ValueText
