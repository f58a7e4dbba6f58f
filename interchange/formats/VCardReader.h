#pragma once

#include "interchange/formats/ContactRecord.h"

#include <QByteArray>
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
    qint64 position() const override { return m_position; }
    qint64 size() const override { return m_size; }

    // One content line with its folded continuations put back together.
    struct Property;

private:
    enum class LineEnd { More, Ended, EndOfFile };

    bool readProperty(Property &property);
    bool fill();
    LineEnd readPiece(QByteArray &into, bool keep);
    bool nextLineIsFolded();
    bool readPhysicalLine(QByteArray &into, bool keep);
    Result readCard(qint64 beginLine, ContactRecord &record, ReadProblem &problem);

    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<Property> m_property;
    QByteArray m_block; // bytes read from the device; those from m_blockPos to m_blockEnd are not parsed yet
    qsizetype m_blockPos = 0;
    qsizetype m_blockEnd = 0;
    qint64 m_size = 0;
    qint64 m_position = 0;
    qint64 m_lineNumber = 0;
    bool m_atLineStart = true;
    char m_lastBytes[2] = {}; // the last two bytes of the current physical line, line end left out
    qint64 m_pendingBegin = 0; // the line of a BEGIN:VCARD already read, which starts the next card
};

} // namespace mv::interchange
