/*
 * Writes text a user typed into lines bound for a terminal, so that no character in it acts on the
 * terminal. appendField escapes one field in place, and visible does the same into a new string.
 */
#include "core/TerminalText.h"

namespace mv::TerminalText {

namespace {

// Control characters are not the only risk: these marks are printable, yet they change the order
// in which the screen shows what follows.
bool reordersText(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F;
}

// Upper-case hex padded to `digits` places: c = 0x7 with 2 digits gives "07", so the field shows
// \x07.
QString hex(char16_t c, int digits)
{
    return QString::number(uint(c), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

} // namespace

void appendField(QString &line, QStringView text)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // These three are tested first, because they also lie in the C0 range. A blank keeps the
        // field on one line instead of becoming a visible \x09.
        if (c == u'\t' || c == u'\n' || c == u'\r')
            line += QLatin1Char(' ');
        else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            line += QStringLiteral("\\x") + hex(c, 2);
        else if (reordersText(c))
            line += QStringLiteral("\\u") + hex(c, 4);
        else
            line += qc;
    }
}

QString visible(QStringView text)
{
    QString result;
    // Escaping only ever lengthens the text, so its own size is the least the result needs.
    result.reserve(text.size());
    appendField(result, text);
    return result;
}

} // namespace mv::TerminalText
