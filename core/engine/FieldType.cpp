/*
 * Converts between a column's declared SQL type, the values a window holds and what the file
 * stores. fromDeclared turns a declaration into a DataType and a size. toStorage checks a value
 * before it is written: blanks become null, yes/no becomes 0 or 1, dates become ISO text, and
 * whole numbers are range-checked and rounded. It raises ConversionError or FieldTooSmall when a
 * value does not fit. fromStorage gives stored values back their types, and toStorage relies on
 * parseNumber and parseDate, which read typed text by the current locale.
 */
#include "core/engine/FieldType.h"

#include "core/engine/EngineError.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace mv::FieldTypes {

FieldInfo fromDeclared(const QString &name, const QString &declared)
{
    FieldInfo info;
    info.name = name;
    // Trimming and upper-casing first lets "varchar(35)" and " Date" match the same tests as their
    // upper-case forms.
    const QString decl = declared.trimmed().toUpper();
    // Anchored at the start, this matches VARCHAR(n), CHAR(n) and CHARACTER(n) with spaces allowed
    // inside the brackets. For example, "VARCHAR ( 35 )" gives Text of size 35, while a bare
    // "VARCHAR" falls through to the last branch.
    static const QRegularExpression sized(QStringLiteral("^(?:VAR)?CHAR(?:ACTER)?\\s*\\(\\s*(\\d+)\\s*\\)"));
    if (const auto m = sized.match(decl); m.hasMatch()) {
        info.type = DataType::Text;
        info.size = m.captured(1).toInt();
    } else if (decl.startsWith(QLatin1String("LONGTEXT")) || decl.startsWith(QLatin1String("MEMO"))) {
        info.type = DataType::Memo;
    } else if (decl.startsWith(QLatin1String("BOOLEAN")) || decl.startsWith(QLatin1String("YESNO"))) {
        info.type = DataType::Boolean;
        info.size = 1;
    } else if (decl.startsWith(QLatin1String("DATE"))) {
        info.type = DataType::Date;
        info.size = 8;
    } else if (decl.startsWith(QLatin1String("SMALLINT")) || decl.startsWith(QLatin1String("SHORT"))) {
        info.type = DataType::Integer;
        info.size = 2;
    } else if (decl.startsWith(QLatin1String("INT")) || decl.startsWith(QLatin1String("LONG"))
               || decl.startsWith(QLatin1String("COUNTER"))) {
        info.type = DataType::Long;
        info.size = 4;
    } else if (decl.startsWith(QLatin1String("CURRENCY"))) {
        info.type = DataType::Currency;
        info.size = 8;
    } else if (decl.startsWith(QLatin1String("SINGLE")) || decl.startsWith(QLatin1String("REAL"))) {
        info.type = DataType::Single;
        info.size = 4;
    } else if (decl.startsWith(QLatin1String("DOUBLE")) || decl.startsWith(QLatin1String("FLOAT"))) {
        info.type = DataType::Double;
        info.size = 8;
    } else {
        // Any declaration no branch knows, an empty one included, is read as Text of 255
        // characters.
        info.type = DataType::Text;
        info.size = 255;
    }
    return info;
}

DataType fromValue(const QVariant &value)
{
    // A QDateTime, a null QVariant and every other type fall to Text.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return DataType::Long;
    case QMetaType::Double: return DataType::Double;
    case QMetaType::Bool: return DataType::Boolean;
    case QMetaType::QDate: return DataType::Date;
    default: return DataType::Text;
    }
}

bool isNumeric(DataType type)
{
    switch (type) {
    case DataType::Integer:
    case DataType::Long:
    case DataType::Currency:
    case DataType::Single:
    case DataType::Double: return true;
    default: return false;
    }
}

bool isText(DataType type) { return type == DataType::Text || type == DataType::Memo; }

std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    // This uses the default locale. In an English locale, "1,250.5" gives 1250.5. Infinity and NaN
    // are refused like unreadable text.
    const double number = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QDate d = QDate::fromString(t, Qt::ISODate);
    // Only the full ten-character ISO form is taken here; shorter or longer forms go on to the
    // locale's formats.
    if (d.isValid() && t.size() == 10)
        return d;
    const QLocale locale;
    for (const QString &format : {locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat)}) {
        d = locale.toDate(t, format);
        if (d.isValid()) {
            // Two-digit years read as this century or the last, the way people write them.
            if (d.year() < 1930 && format.count(QLatin1Char('y')) == 2)
                d = d.addYears(100);
            return d;
        }
    }
    // This is the last resort: month, day and year separated by '/', '.' or '-'. A two-digit year
    // below 30 becomes 20yy and any other becomes 19yy.
    static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    if (const auto m = mdy.match(t); m.hasMatch()) {
        int year = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
        // An impossible month or day makes QDate invalid, which callers treat as no date at all.
        return QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
    }
    return {};
}

namespace {

// An emptied box, a blank date or a date that is no date at all stores nothing, as an empty
// field always has in Memvora's files.
bool isBlank(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString().isEmpty();
    case QMetaType::QDate: return !value.toDate().isValid();
    case QMetaType::QDateTime: return !value.toDateTime().isValid();
    default: return false;
    }
}

[[noreturn]] void conversionError() { throw EngineError::standard(Err::ConversionError); }

// A value bound for a number field: typed text in the locale's form, or a number already.
double numberOf(const QVariant &value)
{
    // Typed text is read by the locale, whereas any other type goes through QVariant's own
    // conversion, and either failure raises ConversionError.
    if (value.typeId() == QMetaType::QString) {
        if (const std::optional<double> n = parseNumber(value.toString()))
            return *n;
        conversionError();
    }
    bool ok = false;
    const double n = value.toDouble(&ok);
    if (!ok)
        conversionError();
    return n;
}

} // namespace

QVariant toStorage(const FieldInfo &field, const QVariant &value)
{
    if (isBlank(value))
        return QVariant();
    // Text of spaces alone stores null in a non-text field, but is kept as it is in a Text or Memo
    // field.
    if (!FieldTypes::isText(field.type) && value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return QVariant();
    switch (field.type) {
    case DataType::Text:
    case DataType::Memo: {
        // A QDate put into a text field is stored as ISO text rather than in the locale's form.
        QString text = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString();
        // The size is said, so that the user knows how far to shorten a value another program
        // stored longer than the field.
        if (field.type == DataType::Text && field.size > 0 && text.size() > field.size)
            throw EngineError(Err::FieldTooSmall,
                              EngineError::standardText(Err::FieldTooSmall) + QLatin1Char(' ')
                                  + QStringLiteral("%1 holds at most %2 characters; the text has %3.")
                                        .arg(field.name)
                                        .arg(field.size)
                                        .arg(text.size()));
        return text;
    }
    case DataType::Boolean: {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        const QString s = value.toString().trimmed();
        // Text is accepted as true, -1 or yes (case-insensitive) for 1, and as false or no for 0.
        // Any other text must be a number, read without the locale: "0.0" gives 0, "2" gives 1,
        // and "abc" raises ConversionError.
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("-1")
            || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return 1;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
            return 0;
        bool ok = false;
        const double n = s.toDouble(&ok);
        if (!ok)
            conversionError();
        return n != 0 ? 1 : 0;
    }
    case DataType::Date: {
        // A date-time keeps only its date. Every date is stored as ISO text, which fromStorage
        // reads back.
        QDate d;
        if (value.typeId() == QMetaType::QDate)
            d = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else
            d = parseDate(value.toString());
        if (!d.isValid())
            conversionError();
        return d.toString(Qt::ISODate);
    }
    case DataType::Integer:
    case DataType::Long: {
        const double n = numberOf(value);
        // The range is checked before rounding. For an Integer, 32767.4 passes and stores 32767,
        // while 32767.5 is refused. llround rounds halves away from zero, so -2.5 stores -3.
        const double limit = field.type == DataType::Integer ? 32767.0 : 2147483647.0;
        if (n > limit || n < -limit - 1)
            conversionError();
        return static_cast<qlonglong>(std::llround(n));
    }
    // Currency, Single and Double are stored as a double with no range check.
    default: return numberOf(value);
    }
}

QVariant fromStorage(DataType type, const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return QVariant();
    switch (type) {
    // Any non-zero stored number reads as true. Stored text that is not a number converts to 0 and
    // so reads as false.
    case DataType::Boolean: return stored.toLongLong() != 0;
    case DataType::Date: {
        // Only the first ten characters are read, so ISO text with a time after the date still
        // gives a QDate. Text that is no date is returned as stored.
        const QDate d = QDate::fromString(stored.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : stored;
    }
    case DataType::Integer:
    case DataType::Long:
        // Stored text or a real in an integer column is returned unchanged rather than forced to a
        // number.
        if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int)
            return stored.toLongLong();
        return stored;
    case DataType::Currency:
    case DataType::Single:
    case DataType::Double: return stored.toDouble();
    // This covers Text and Memo. A number stored in a text column comes back as its string form.
    default:
        if (stored.typeId() == QMetaType::QString)
            return stored;
        return stored.toString();
    }
}

} // namespace mv::FieldTypes
