/*
 * needsGuard looks past leading apostrophes to the value beneath, so guarded adds one exactly when
 * that value would start a formula and unguarded takes one off only under the same test, making
 * the two inverse.
 */
#include "interchange/formats/SpreadsheetCell.h"

#include <algorithm>

namespace mv::interchange::SpreadsheetCell {

namespace {

bool startsAFormula(QChar c) { return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r'; }

bool isTelephoneCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u' ' || c == u'+' || c == u'-' || c == u'(' || c == u')' || c == u'.'
        || c == u'/';
}

} // namespace

bool needsGuard(const QString &value)
{
    if (value.isEmpty())
        return false;
    if (value.front() == u'\'')
        return needsGuard(value.mid(1));
    // Example: "+1 555 0111" is all telephone characters and stays as it is, while "=1+1" holds
    // '=' and gets the apostrophe.
    return startsAFormula(value.front()) && !std::all_of(value.cbegin(), value.cend(), isTelephoneCharacter);
}

QString guarded(const QString &value) { return needsGuard(value) ? u'\'' + value : value; }

QString unguarded(const QString &cell)
{
    return cell.startsWith(u'\'') && needsGuard(cell.mid(1)) ? cell.mid(1) : cell;
}

} // namespace mv::interchange::SpreadsheetCell
