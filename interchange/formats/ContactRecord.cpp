#include "interchange/formats/ContactRecord.h"

#include <QDate>
#include <QFileDevice>

namespace mv::interchange {

bool PartialDate::isValid() const
{
    // A leap year stands in for an unknown one, so 29 February is a day without a year.
    return QDate::isValid(hasYear() ? year : 2000, month, day);
}

bool finishDevice(QIODevice *device, bool failed, QString &error)
{
    if (auto *file = qobject_cast<QFileDevice *>(device); file && !file->flush())
        failed = true;
    if (failed)
        error = device->errorString();
    return !failed;
}

} // namespace mv::interchange
