#pragma once

#include "interchange/formats/ContactRecord.h"

#include <QString>

#include <functional>

class QIODevice;

namespace mv {
class Database;
}

namespace mv::interchange {

// Writes the book out, a person at a time, in the order of last and first name.
class BookExport {
public:
    enum class Format { VCard40, VCard30, Csv, ICalendar };

    explicit BookExport(Database &db);

    // Every person with their occasions (vCard, CSV), or every occasion and to-do entry
    // (iCalendar), to `path`, replaced whole only once it is written. False with the message for
    // the user in `error`; the file that was there stays as it was. `exported` counts the people,
    // or for iCalendar the events and to-dos.
    bool write(Format format, const QString &path, int &exported, QString &error,
               const std::function<bool(int done, int total)> &progress = {});

private:
    Database &m_db;
};

} // namespace mv::interchange
