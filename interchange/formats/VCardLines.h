#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <algorithm>
#include <utility>

namespace mv::interchange {

// One content line of a vCard with its folded continuations put back together:
// "item1.X-ABDATE;TYPE=pref:2010-06-12".
struct VCardProperty {
    // The properties the reader looks at; every other one is passed over.
    enum class Known {
        Other,
        Begin,
        End,
        Version,
        Agent,
        N,
        FN,
        NickName,
        Email,
        Tel,
        Adr,
        Org,
        Title,
        Note,
        Spouse,
        Related,
        Birthday,
        Anniversary,
        LabelledDate,
        Label,
        RelatedName,
        MemvoraChildren,
        MemvoraRelationship,
        MemvoraHobbies,
        MemvoraLabels,
        MemvoraOccasion,
        Uid,
    };

    qint64 line = 0;
    QByteArray group; // lower case: "item1"
    QByteArray name; // upper case: "X-ABDATE"
    Known known = Known::Other;
    QList<std::pair<QByteArray, QByteArray>> parameters; // name upper case, value lower case
    QByteArray text; // the whole content line, unfolded
    qsizetype valueStart = -1; // where the value begins in `text`; -1 when the line is no property
    bool blank = false;
    bool cut = false; // longer than the reader keeps

    QByteArrayView value() const { return QByteArrayView(text).sliced(valueStart); }
    QByteArray parameter(QByteArrayView parameterName) const
    {
        for (const auto &[key, value] : parameters) {
            if (key == parameterName)
                return value;
        }
        return {};
    }
    bool hasType(QByteArrayView type) const
    {
        return std::any_of(parameters.begin(), parameters.end(),
                           [&](const auto &p) { return p.first == "TYPE" && p.second == type; });
    }
    bool isQuotedPrintable() const { return parameter("ENCODING") == "quoted-printable"; }
    bool isBase64() const
    {
        const QByteArray encoding = parameter("ENCODING");
        return encoding == "b" || encoding == "base64";
    }
    bool isCard(Known beginOrEnd) const
    {
        return valueStart >= 0 && known == beginOrEnd && value().trimmed().compare("VCARD", Qt::CaseInsensitive) == 0;
    }

    // Reads group, name and parameters from the start of `text`.
    void parseHeader();

private:
    void addParameter(QByteArrayView parameter);
};

// Reads the content lines of a vCard file one at a time, in blocks, so that a line longer than
// memory should hold (a photo of several megabytes in one line) is passed over without being kept
// whole. Lines end in CRLF or LF; a byte-order mark at the start is skipped.
class VCardLineReader {
public:
    explicit VCardLineReader(QIODevice &device);

    // The next content line, its folds and quoted-printable soft line breaks put back. Of a property
    // the reader does not know only the start is kept, for its name. False at the end of the file.
    bool read(VCardProperty &property);
    // Bytes consumed so far.
    qint64 position() const { return m_position; }

private:
    enum class LineEnd { More, Ended, EndOfFile };

    bool fill();
    LineEnd readPiece(QByteArray &into, bool keep);
    bool readPhysicalLine(QByteArray &into, bool keep);
    bool nextLineIsFolded();

    QIODevice &m_device;
    QByteArray m_block; // bytes read from the device; those from m_blockPos to m_blockEnd are not parsed yet
    qsizetype m_blockPos = 0;
    qsizetype m_blockEnd = 0;
    qint64 m_position = 0;
    qint64 m_lineNumber = 0;
    bool m_atLineStart = true;
    char m_lastBytes[2] = {}; // the last two bytes of the current physical line, line end left out
};

} // namespace mv::interchange
