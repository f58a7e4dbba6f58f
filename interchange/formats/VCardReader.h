#pragma once

#include "interchange/formats/ContactRecord.h"
#include "interchange/formats/VCardLines.h"

#include <QIODevice>

#include <memory>

namespace mv::interchange {

// Reads the cards of a vCard file (4.0, 3.0 or 2.1) one person at a time. The file is read line by
// line: a property the address book has no field for (a photo of several megabytes) is passed over
// without being kept, so memory stays the same whatever the file's size.
class VCardReader : public ContactReader {
public:
    // `device` is open for reading.
    explicit VCardReader(std::unique_ptr<QIODevice> device);
    ~VCardReader() override;

    Result next(ContactRecord &record, ReadProblem &problem) override;
    qint64 position() const override;
    qint64 size() const override { return m_size; }

    // See VCardRecordBuilder::setKeepUnmappedInNotes; kept by default.
    void setKeepUnmappedInNotes(bool keep) { m_keepUnmapped = keep; }

private:
    Result readCard(qint64 beginLine, ContactRecord &record, ReadProblem &problem);

    std::unique_ptr<QIODevice> m_device;
    VCardLineReader m_lines;
    VCardProperty m_property;
    qint64 m_size = 0;
    bool m_keepUnmapped = true;
    qint64 m_pendingBegin = 0; // the line of a BEGIN:VCARD already read, which starts the next card
};

} // namespace mv::interchange
