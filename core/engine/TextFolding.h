#pragma once

#include <QChar>
#include <QString>

namespace mv {

// How Memvora files and orders names as a reader does, whatever their case and accents: "Émile"
// is filed under E beside "emma", "Øyvind" under O, "Łukasz" under L and "ängel" under A. The
// address book's tree and its printed report group people by the same rule.
namespace TextFolding {

// The text in lower case without its accents: each character is decomposed (its compatibility
// decomposition, so that ligatures and full-width forms count as their letters), its combining
// marks dropped, and the Latin letters that do not decompose written as the letters they are
// read as (ø as o, ł as l, đ and ð as d, æ as ae, œ as oe, ß as ss, þ as th, ...). Characters
// that are no Latin letter are kept as they are, lower-cased.
QString fold(const QString &text);

// The letter "A" to "Z" that a name is filed under: its first character folded. A null QChar
// when the name is empty or begins with anything else (a digit, a blank, a punctuation mark, a
// letter of another script).
QChar initialLetter(const QString &name);

// The group a name is filed under wherever people are grouped by their initial (the address
// book's tree, its printed report), leading blanks passed over: the letter "A" to "Z" of
// initialLetter(), else the first letter of a name in another script in upper case ("М",
// "Γ", "太"), else "#" for a name that is empty or begins with a digit or a sign.
QString filingGroup(const QString &name);

// Orders two texts by their folded forms, and texts that fold alike by their exact characters,
// so that the order is total and the same on every run. Negative, zero or positive.
int compare(const QString &a, const QString &b);

// For sorting many texts without folding them at every comparison: a text's key is made once
// (the text itself when it is plain ASCII, its folded form otherwise), two keys compare as
// their texts' folded forms do, and texts with equal keys then compare by their characters.
QString sortKey(const QString &text);
int compareKeys(const QString &a, const QString &b);
bool isAscii(const QString &text);

} // namespace TextFolding

} // namespace mv
