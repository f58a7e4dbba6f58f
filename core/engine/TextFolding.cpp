#include "core/engine/TextFolding.h"

#include <QHash>

namespace mv {

namespace {

// Latin letters without a decomposition, and what they are filed under.
const QHash<char16_t, QString> &undecomposable()
{
    static const QHash<char16_t, QString> table = {
        {u'Ø', QStringLiteral("o")},  {u'ø', QStringLiteral("o")},  {u'Ł', QStringLiteral("l")},
        {u'ł', QStringLiteral("l")},  {u'Đ', QStringLiteral("d")},  {u'đ', QStringLiteral("d")},
        {u'Ð', QStringLiteral("d")},  {u'ð', QStringLiteral("d")},  {u'Æ', QStringLiteral("ae")},
        {u'æ', QStringLiteral("ae")}, {u'Œ', QStringLiteral("oe")}, {u'œ', QStringLiteral("oe")},
        {u'ß', QStringLiteral("ss")}, {u'ẞ', QStringLiteral("ss")}, {u'Þ', QStringLiteral("th")},
        {u'þ', QStringLiteral("th")}, {u'Ħ', QStringLiteral("h")},  {u'ħ', QStringLiteral("h")},
        {u'ı', QStringLiteral("i")},  {u'Ŧ', QStringLiteral("t")},  {u'ŧ', QStringLiteral("t")},
        {u'Ŋ', QStringLiteral("n")},  {u'ŋ', QStringLiteral("n")},  {u'Ƒ', QStringLiteral("f")},
        {u'ƒ', QStringLiteral("f")},
    };
    return table;
}

} // namespace

QString TextFolding::fold(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining
            || c.category() == QChar::Mark_Enclosing)
            continue;
        const auto special = undecomposable().constFind(c.unicode());
        if (special != undecomposable().constEnd())
            folded += *special;
        else
            folded += c;
    }
    return folded.toCaseFolded();
}

QChar TextFolding::initial(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Only the first character decides; a surrogate pair is never a Latin letter.
    const QString first = fold(text.left(1));
    if (first.isEmpty())
        return {};
    const char16_t c = first.at(0).unicode();
    if (c >= u'a' && c <= u'z')
        return QChar(c - u'a' + u'A');
    return {};
}

int TextFolding::compare(const QString &a, const QString &b)
{
    const int folded = fold(a).compare(fold(b));
    return folded != 0 ? folded : a.compare(b);
}

} // namespace mv
