#include "interchange/formats/ContactRecord.h"

#include <QDate>

namespace mv::interchange {

bool PartialDate::isValid() const
{
    // A leap year stands in for an unknown one, so 29 February is a day without a year.
    return QDate::isValid(hasYear() ? year : 2000, month, day);
}

} // namespace mv::interchange
