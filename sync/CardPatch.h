#pragma once

#include "interchange/formats/ContactRecord.h"

#include <QByteArray>

namespace mv::sync {

// The cards as they travel between the book and the server. Memvora owns the properties it
// writes for a person (N, FN, NICKNAME, the e-mail and phones it maps, the home address, ORG,
// TITLE, NOTE, BDAY, ANNIVERSARY, X-MEMVORA-...); everything else on a server's card (PHOTO,
// URL, further addresses, other programs' X- properties) is the server's and is sent back as
// it came.
namespace CardPatch {

// The person a card's text describes, with only the fields the book maps: what the card holds
// beyond them stays in the card, not in the notes. A card without a first name gets the one an
// import gives it. False when the text holds no readable card.
bool read(const QByteArray &card, interchange::ContactRecord &record);

// A new card for a person that the server does not have yet, with `uid` as its UID.
QByteArray create(const interchange::ContactRecord &record, const QString &uid);

// The server's card text with the properties Memvora owns rewritten from `before` (the person
// as read from that text) to `after`; every line whose value did not change, and every line
// Memvora does not own, is kept as the server wrote it.
QByteArray patch(const QByteArray &serverCard, const interchange::ContactRecord &before,
                 const interchange::ContactRecord &after);

} // namespace CardPatch

} // namespace mv::sync
