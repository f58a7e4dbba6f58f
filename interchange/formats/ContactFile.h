#pragma once

#include "interchange/formats/ContactRecord.h"
#include "interchange/formats/CsvColumnMapping.h"

#include <QString>

#include <memory>

namespace mv::interchange {

// A file chosen for import: what it is, found from its first bytes, and for CSV the mapping of its
// columns. Each reader it makes reads the file again from its start, so the preview and the import
// both stream it.
class ContactFile {
public:
    enum class Format { VCard, Csv };

    // Opens `path` and looks at its start. A missing or unreadable file, an empty one, or one that
    // is neither vCard nor CSV with a header row gives null and a message for the user in `error`.
    static std::unique_ptr<ContactFile> open(const QString &path, QString &error);

    const QString &path() const { return m_path; }
    Format format() const { return m_format; }
    // CSV only: the mapping the next reader uses; the import window lets the user change it.
    CsvColumnMapping &csvMapping() { return m_mapping; }
    const CsvColumnMapping &csvMapping() const { return m_mapping; }

    // A reader from the file's start; null with `error` set when the file can no longer be read.
    std::unique_ptr<ContactReader> reader(QString &error) const;

private:
    ContactFile() = default;
    QString m_path;
    Format m_format = Format::VCard;
    CsvColumnMapping m_mapping;
};

} // namespace mv::interchange
