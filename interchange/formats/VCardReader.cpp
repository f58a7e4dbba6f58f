/*
 * Turns the content lines of VCardLineReader into contact records, one card per call of next().
 * next() skips ahead to the next BEGIN:VCARD and reports any non-blank text before it as one
 * problem, and readCard() feeds each property to a VCardRecordBuilder until END:VCARD. A BEGIN
 * found while a card is still open, or after stray text, is remembered in m_pendingBegin, so the
 * following call starts that card without reading it again. m_property is the one buffer that
 * every line is read into.
 */
#include "interchange/formats/VCardReader.h"

#include "interchange/formats/VCardRecordBuilder.h"

#include <algorithm>
#include <utility>

namespace mv::interchange {

namespace {

using Known = VCardProperty::Known;

// True when each byte could belong to base64 text, its padding or folding white space; an empty
// view also gives true.
bool isBase64Line(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
            || c == '=' || c == ' ' || c == '\t';
    });
}

} // namespace

VCardReader::VCardReader(std::unique_ptr<QIODevice> device) : m_device(std::move(device)), m_lines(*m_device)
{
    // A sequential device has no known size, so size() reports 0 for it.
    m_size = m_device->isSequential() ? 0 : m_device->size();
}

VCardReader::~VCardReader() = default;

qint64 VCardReader::position() const { return m_lines.position(); }

namespace {

const QString missingEnd = QStringLiteral("The card has no END:VCARD; it was not read.");
const QString outsideCard = QStringLiteral("Text outside any card was skipped.");

} // namespace

ContactReader::Result VCardReader::next(ContactRecord &record, ReadProblem &problem)
{
    // A BEGIN:VCARD already consumed by the call before is started here, because the line reader
    // cannot step back.
    if (m_pendingBegin != 0)
        return readCard(std::exchange(m_pendingBegin, 0), record, problem);
    VCardProperty &property = m_property;
    // Stays 0 while no stray line has been seen; the reader's line numbers are taken to start
    // above 0.
    qint64 outsideLine = 0; // the first line of a run of text between cards
    while (m_lines.read(property)) {
        if (property.isCard(Known::Begin)) {
            // With no stray text before it, the card is read at once; otherwise the stray text is
            // reported first and the card waits in m_pendingBegin for the next call.
            if (outsideLine == 0)
                return readCard(property.line, record, problem);
            m_pendingBegin = property.line;
            break;
        }
        if (!property.blank && outsideLine == 0)
            outsideLine = property.line;
    }
    // Only blank lines up to the end of the file mean the file is done.
    if (outsideLine == 0)
        return Result::End;
    problem = {outsideLine, outsideCard};
    return Result::Problem;
}

ContactReader::Result VCardReader::readCard(qint64 beginLine, ContactRecord &record, ReadProblem &problem)
{
    VCardProperty &property = m_property;
    VCardRecordBuilder card(beginLine);
    card.setKeepUnmappedInNotes(m_keepUnmapped);
    int nesting = 0; // cards inside this one (a 2.1 AGENT), passed over whole
    bool emptyAgent = false; // the property before was an AGENT whose card follows
    bool inBase64 = false; // after a 2.1 base64 value, whose lines need not be folded
    while (m_lines.read(property)) {
        // Both flags are computed before the nesting check, because BEGIN and END lines inside a
        // passed-over card must still be counted.
        const bool begin = property.isCard(Known::Begin), end = property.isCard(Known::End);
        if (nesting > 0) {
            // Example: a BEGIN inside the agent card takes nesting from 1 to 2, and two END lines
            // bring it back to 0; from then on, lines belong to the outer card again.
            nesting += begin ? 1 : end ? -1 : 0;
            continue;
        }
        if (begin) {
            // An AGENT with an empty value is followed by the agent's own card, which is passed
            // over rather than taken as a missing END.
            if (emptyAgent) {
                nesting = 1;
                continue;
            }
            // The card before never ended: it is reported, and this one is read next.
            m_pendingBegin = property.line;
            problem = {beginLine, missingEnd};
            return Result::Problem;
        }
        if (end) {
            card.finish(record);
            return Result::Record;
        }
        // A line that is no property: a blank line ends a base64 run. Lines that look like base64
        // right after such a value are its unfolded continuation and are dropped without a notice,
        // and only their first 256 bytes are checked, so a photo line of megabytes costs no more.
        // Any other such line is noted as skipped.
        if (property.valueStart < 0) {
            if (property.blank)
                inBase64 = false;
            else if (!(inBase64
                       && isBase64Line(
                           QByteArrayView(property.text).first(std::min<qsizetype>(property.text.size(), 256)))))
                card.skippedLine(property.line);
            continue;
        }
        card.add(property);
        // Holds only for the property directly after the AGENT; any other property in between
        // clears it.
        emptyAgent = property.known == Known::Agent && property.value().trimmed().isEmpty();
        inBase64 = property.isBase64();
    }
    // End of file with the card still open: the card is reported as missing its END, and
    // everything gathered for it is dropped.
    problem = {beginLine, missingEnd};
    return Result::Problem;
}

} // namespace mv::interchange
