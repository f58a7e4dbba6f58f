/*
 * Parses a template text into literal and field parts, then renders it by asking a FieldValue for
 * each field and formatting the answer. parse splits at braces, keeping the text after a colon
 * inside the braces as the field's format. render drops literals that would only join or surround
 * empty fields, so a line of several optional fields leaves no stray separators. format turns
 * yes/no flags, check marks, upper case and dates into text.
 */
#include "printouts/engine/FieldText.h"

#include "core/engine/EngineError.h"
#include "core/engine/YearlessDate.h"
#include "printouts/engine/ReportErrors.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace mv {

FieldText FieldText::parse(const QString &text)
{
    FieldText result;
    QString literal;
    // A closing brace outside a field is plain text; "{City}, {State}" parses as the field City,
    // the literal ", " and the field State.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('{')) {
            literal += text[i];
            continue;
        }
        // The first closing brace ends the field, so a field's name or format cannot hold one.
        const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0)
            throw EngineError(
                ReportErr::TemplateInvalid,
                QStringLiteral("the field that begins at \"%1\" has no closing brace").arg(text.mid(i, 20)));
        const QString inside = text.mid(i + 1, close - i - 1);
        const qsizetype colon = inside.indexOf(QLatin1Char(':'));
        // Only the first colon splits: "{Born:d MMM}" has the name Born and the format "d MMM".
        Part field {true, (colon < 0 ? inside : inside.left(colon)).trimmed(),
                    colon < 0 ? QString() : inside.mid(colon + 1).trimmed()};
        if (field.text.isEmpty())
            throw EngineError(ReportErr::TemplateInvalid, QStringLiteral("a field in \"%1\" has no name").arg(text));
        if (!literal.isEmpty())
            result.m_parts.append({false, literal, {}});
        literal.clear();
        result.m_parts.append(field);
        i = close;
    }
    if (!literal.isEmpty())
        result.m_parts.append({false, literal, {}});
    return result;
}

QStringList FieldText::fields() const
{
    QStringList names;
    // Names beginning with @ are left out of this list, though render still asks the FieldValue
    // for them.
    for (const Part &part : m_parts)
        if (part.isField && !part.text.startsWith(QLatin1Char('@')))
            names << part.text;
    return names;
}

bool FieldText::hasFields() const
{
    return std::any_of(m_parts.begin(), m_parts.end(), [](const Part &part) { return part.isField; });
}

QString FieldText::render(const FieldValue &value) const
{
    QStringList values(m_parts.size());
    qsizetype lastField = -1;
    bool anyValue = false;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        if (!m_parts[i].isField)
            continue;
        values[i] = format(value(m_parts[i].text), m_parts[i].format);
        anyValue = anyValue || !values[i].isEmpty();
        lastField = i;
    }
    // With no field at all the literals are joined as written, without trimming.
    if (lastField < 0) {
        QString plain;
        for (const Part &part : m_parts)
            plain += part.text;
        return plain;
    }
    // When every field is empty the whole text is empty, literals included.
    if (!anyValue)
        return {};

    // A literal prints when the field before it has a value and some field after it has one;
    // the literal before the first field prints with any value, the one after the last field
    // with the last field's.
    QString out;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i].isField) {
            out += values[i];
            continue;
        }
        // Example for "{City}, {State} {Zip}" with City "Oslo", State empty and Zip "0150": ", "
        // prints because City has a value and Zip follows, " " does not because State is empty,
        // giving "Oslo, 0150".
        const bool leading = i == 0;
        const bool trailing = i > lastField;
        bool print;
        if (leading) {
            print = true;
        } else if (trailing) {
            print = !values[lastField].isEmpty();
        } else {
            bool valueAfter = false;
            for (qsizetype j = i + 1; j < m_parts.size() && !valueAfter; ++j)
                valueAfter = m_parts[j].isField && !values[j].isEmpty();
            print = !values[i - 1].isEmpty() && valueAfter;
        }
        if (print)
            out += m_parts[i].text;
    }
    return out.trimmed();
}

QString FieldText::format(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return {};
    // The keywords match in any letter case, but a date format is passed on as written.
    const QString fmt = format.toLower();
    if (fmt == QLatin1String("yesno"))
        return value.toLongLong() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (fmt == QLatin1String("check"))
        return value.toLongLong() != 0 ? QStringLiteral("\u2713") : QString();
    QString text = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString();
    if (fmt == QLatin1String("upper"))
        return text.toUpper();
    // Dates are kept as yyyy-MM-dd; they print in words, in the language of the program.
    static const QRegularExpression isoDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    const auto match = isoDate.match(text);
    // The pattern is anchored only at the start, so a text with a time after the date also prints
    // as a date.
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        // A date whose year is unknown prints without the year ("Since" of such a birthday is empty).
        if (date.isValid())
            return YearlessDate::toString(date, format.isEmpty() ? QStringLiteral("d MMMM yyyy") : format,
                                          QLocale::c());
    }
    // Reached for non-dates and for dates such as month 13 that QDate rejects; any format given is
    // then ignored.
    return text;
}

} // namespace mv
