#pragma once

#include "interchange/BookImport.h"

#include <QString>

namespace mv::ImportTexts {

// How the import window describes a person of the file and what the import does with them.

// "Ann Smith", or the company's name for a card without a person's name.
QString personName(const interchange::ContactRecord &record);
// The number a person is best called on: mobile, home, then work phone.
QString phone(const interchange::ContactRecord &record);
// "Birthday 14 Mar 1990; Anniversary 2 Jun": a date whose year is unknown without a year.
QString occasions(const interchange::ContactRecord &record);
// "Add", "Add to Ann Smith: e-mail address, mobile phone, 1 occasion", "Already in the book".
QString action(const interchange::ImportEntry &entry);
// "Import will add 12 people and 24 occasions, give 3 people already in the book new details and
// skip 2 people already in the book." What the preview found, before anything is written.
QString willHappen(const interchange::ImportSummary &summary);
// "line 240: the card has no END:VCARD", one line per problem, then the warnings.
QStringList notices(const interchange::ImportSummary &summary);

} // namespace mv::ImportTexts
