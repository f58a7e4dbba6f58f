#pragma once

#include <QChar>
#include <QString>

namespace mv {

// Names compared the way a person reads them: case and accents ignored, so "Émile", "emile"
// and "Emile" sort together and belong under E. Letters that carry no accent to take off
// (Ø, Ł, Đ, Æ, Œ, ß, Þ, ...) fold to the Latin letters they are filed under.
namespace TextFolding {

QString fold(const QString &text);
// The letter A to Z a name is filed under, or a null QChar when its first character is no
// Latin letter (a digit, punctuation, another script, an empty name).
QChar initial(const QString &text);
// Orders two texts by their folded forms, then by the texts themselves so that the order is total.
int compare(const QString &a, const QString &b);

} // namespace TextFolding

} // namespace mv
