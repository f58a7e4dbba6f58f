/*
 * Folds names to a lower-case form without accents, for filing and ordering them. fold()
 * lower-cases plain ASCII directly and hands every other code point to foldCharacter(), which
 * decomposes it, drops combining marks, lower-cases what is left and maps Latin letters that do
 * not decompose through plainLatin(). initialLetter() and filingGroup() fold only a name's first
 * character, and compare(), sortKey() and compareKeys() order texts by their folded forms,
 * breaking ties on the exact characters.
 */
#include "core/engine/TextFolding.h"

#include <QList>

#include <algorithm>

namespace mv {

namespace {

// Lower-case Latin letters that no Unicode decomposition takes apart, as the letters they are
// read as.
const char *plainLatin(char32_t c)
{
    // Only lower-case letters are looked up, since foldCharacter lower-cases first: "Ø" has no
    // decomposition, lower-cases to "ø" and comes out as "o".
    switch (c) {
    case U'ø': return "o";
    case U'ł': return "l";
    case U'đ':
    case U'ð': return "d";
    case U'æ': return "ae";
    case U'œ': return "oe";
    case U'ß': return "ss";
    case U'þ': return "th";
    case U'ħ': return "h";
    case U'ı': return "i";
    case U'ĸ': return "k";
    case U'ŋ': return "n";
    case U'ŧ': return "t";
    case U'ƀ':
    case U'ɓ': return "b";
    case U'ƒ': return "f";
    case U'ǥ': return "g";
    case U'ȼ': return "c";
    case U'ɇ': return "e";
    case U'ɉ': return "j";
    case U'ɍ': return "r";
    case U'ɏ': return "y";
    case U'ɨ': return "i";
    case U'ƶ':
    case U'ȥ': return "z";
    default: return nullptr;
    }
}

bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}

void appendCodePoint(QString &out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

// Folds one character that is not plain ASCII.
void foldCharacter(QString &out, char32_t c)
{
    // Compatibility decomposition splits "é" into "e" and a combining acute accent, which is then
    // skipped, and turns a ligature such as "ﬁ" into "fi".
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    for (const char32_t part : decomposed.toUcs4()) {
        if (isMark(part))
            continue;
        const char32_t lower = QChar::toLower(part);
        if (lower < 0x80)
            out += QChar(char16_t(lower));
        else if (const char *latin = plainLatin(lower))
            out += QLatin1String(latin);
        else
            appendCodePoint(out, lower);
    }
}

} // namespace

bool TextFolding::isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

QString TextFolding::fold(const QString &text)
{
    // Most names are plain ASCII: they are only lower-cased.
    if (isAscii(text))
        return text.toLower();
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            // ASCII characters are lower-cased here, without going through foldCharacter.
            out += QChar(u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u);
            continue;
        }
        char32_t c = u;
        // A high surrogate without a low surrogate after it is folded on its own.
        if (QChar::isHighSurrogate(u) && i + 1 < n && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(u, text[++i].unicode());
        foldCharacter(out, c);
    }
    return out;
}

QChar TextFolding::initialLetter(const QString &name)
{
    if (name.isEmpty())
        return {};
    const char16_t u = name[0].unicode();
    if (u < 0x80)
        return u >= 'a' && u <= 'z' ? QChar(char16_t(u - ('a' - 'A'))) : u >= 'A' && u <= 'Z' ? QChar(u) : QChar();
    // A surrogate pair is folded whole, so a letter outside the basic plane is one code point.
    const qsizetype length = name[0].isHighSurrogate() && name.size() > 1 ? 2 : 1;
    const QString folded = fold(name.left(length));
    if (folded.isEmpty())
        return {};
    const char16_t first = folded[0].unicode();
    // "Łukasz" folds to "lukasz" and gives 'L'. A first character that folds to something other
    // than a-z, such as a Cyrillic letter, gives a null QChar.
    return first >= 'a' && first <= 'z' ? QChar(char16_t(first - ('a' - 'A'))) : QChar();
}

QString TextFolding::filingGroup(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (const QChar latin = initialLetter(trimmed); !latin.isNull())
        return QString(latin);
    if (!trimmed.isEmpty() && trimmed.at(0).isLetter())
        return trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1).toUpper();
    return QStringLiteral("#");
}

QString TextFolding::sortKey(const QString &text) { return isAscii(text) ? text : fold(text); }

// An ASCII key compared without case stands for its lower-cased (folded) form; a folded key is
// in lower case already.
int TextFolding::compareKeys(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive); }

int TextFolding::compare(const QString &a, const QString &b)
{
    const int byFold = compareKeys(sortKey(a), sortKey(b));
    // Texts that fold alike, such as "Emile" and "emile", are ordered by their exact characters,
    // so only identical texts compare equal.
    return byFold ? byFold : a.compare(b);
}

} // namespace mv
