#pragma once

#include "interchange/formats/ContactRecord.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace mv::interchange {

// The year that stands for an unknown one in files that cannot leave it out (vCard 3.0 with
// X-APPLE-OMIT-YEAR), a leap year so that 29 February is kept: the one the book stores too.
inline constexpr int placeholderYear = 1604;

// Dates as address book files write them, read into a PartialDate: "1990-03-14", "19900314", a time
// after the day ("1990-03-14T08:00:00Z"), and without a year "--03-14" or "--0314". The placeholder
// year that some exporters write for an unknown one (1604, or the year `omittedYear` names) reads as
// no year. Anything else, or a day that does not exist, gives nothing.
std::optional<PartialDate> parsePartialDate(QStringView text, int omittedYear = 0);

// "1990-03-14", or "--03-14" without a year: the form the user reads in a notice or a note.
QString partialDateText(const PartialDate &date);

} // namespace mv::interchange
