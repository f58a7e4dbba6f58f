#include "sync/CardPatch.h"

#include "interchange/ContactFields.h"
#include "interchange/formats/VCardReader.h"
#include "interchange/formats/VCardWriter.h"

#include <QBuffer>

#include <algorithm>

namespace mv::sync::CardPatch {

using interchange::ContactRecord;

namespace {

// One content line with its folds put back, as the server wrote it.
struct Line {
    QByteArray raw; // the physical lines as they came, line breaks included
    QByteArray name; // upper case, group taken off: "TEL"
    QByteArray value; // unfolded, after the first colon outside quotes
    QByteArray head; // unfolded, up to and with that colon: group, name and parameters
};

// A content line folded at 75 octets, never inside a UTF-8 character.
QByteArray folded(const QByteArray &line)
{
    QByteArray out;
    qsizetype from = 0, width = 75;
    while (line.size() - from > width) {
        qsizetype cut = from + width;
        while (cut > from + 1 && (uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.mid(from, cut - from) + "\r\n ";
        from = cut;
        width = 74;
    }
    return out + line.mid(from) + "\r\n";
}

QList<Line> linesOf(const QByteArray &card)
{
    QList<Line> lines;
    qsizetype pos = 0;
    while (pos < card.size()) {
        qsizetype end = card.indexOf('\n', pos);
        end = end < 0 ? card.size() : end + 1;
        const QByteArray physical = card.mid(pos, end - pos);
        pos = end;
        const bool folded = !physical.isEmpty() && (physical[0] == ' ' || physical[0] == '\t');
        if (folded && !lines.isEmpty()) {
            lines.last().raw += physical;
            continue;
        }
        lines.append({physical, {}, {}, {}});
    }
    for (Line &line : lines) {
        QByteArray text = line.raw;
        text.replace("\r\n ", "").replace("\r\n\t", "").replace("\n ", "").replace("\n\t", "");
        while (text.endsWith('\n') || text.endsWith('\r'))
            text.chop(1);
        bool quoted = false;
        qsizetype colon = -1, nameEnd = -1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && c == ';' && nameEnd < 0)
                nameEnd = i;
            else if (!quoted && c == ':') {
                colon = i;
                break;
            }
        }
        if (colon < 0)
            continue;
        QByteArray name = text.left(nameEnd < 0 ? colon : nameEnd).toUpper();
        if (const qsizetype dot = name.indexOf('.'); dot >= 0)
            name = name.mid(dot + 1);
        line.name = name;
        line.value = text.mid(colon + 1);
        line.head = text.left(colon + 1);
    }
    return lines;
}

QByteArray written(const ContactRecord &record, interchange::VCardWriter::Version version)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    interchange::VCardWriter writer(&buffer, version);
    ContactRecord card = record;
    card.rowId = 0; // the UID is the server card's own, never rewritten
    card.uid.clear();
    writer.write(card);
    QString error;
    writer.finish(error);
    return out;
}

// Properties a card has at most once: a line of Memvora's that differs replaces the server's
// line of that name even when the server wrote its value in another way.
bool singleValued(const QByteArray &name)
{
    static const QList<QByteArray> names {"N",
                                          "FN",
                                          "NICKNAME",
                                          "ORG",
                                          "TITLE",
                                          "NOTE",
                                          "BDAY",
                                          "ANNIVERSARY",
                                          "X-ANNIVERSARY",
                                          "X-SPOUSE",
                                          "X-MEMVORA-CHILDREN",
                                          "X-MEMVORA-RELATIONSHIP",
                                          "X-MEMVORA-HOBBIES",
                                          "X-MEMVORA-LABELS"};
    return names.contains(name);
}

// Two values compare as the same when they differ only in case, blanks and trailing empty
// components ("; ;Main St;;" and ";;Main St;;;").
QByteArray comparable(QByteArray value)
{
    value = value.trimmed().toLower();
    while (value.endsWith(';'))
        value.chop(1);
    return value;
}

// Whether a new value may go out under the server's own group and parameters: not where the
// parameters say how to read the value (a date's omitted year, an encoding, a value type).
bool keepsHead(const QByteArray &name, const QByteArray &head)
{
    if (name == "BDAY" || name == "ANNIVERSARY" || name == "X-ANNIVERSARY" || name == "RELATED")
        return false;
    const QByteArray upper = head.toUpper();
    return !upper.contains("ENCODING=") && !upper.contains("CHARSET=") && !upper.contains("VALUE=")
        && !upper.contains("OMIT-YEAR");
}

bool isStructural(const QByteArray &name)
{
    return name == "BEGIN" || name == "END" || name == "VERSION" || name == "UID" || name == "PRODID" || name == "REV";
}

// The book asks every person for a first name, and a card may have none: as an import does, a
// company's card is filed by the company's name, a card with only a last name by that name. The
// card on the server keeps its own N: it is rewritten only when the name is changed in the book.
void giveFirstName(ContactRecord &record)
{
    constexpr qsizetype firstNameSize = 35; // TblNameAddress.FirstName
    if (interchange::hasText(record.firstName))
        return;
    if (interchange::hasText(record.companyName)) {
        record.firstName = record.companyName.trimmed();
        return;
    }
    record.firstName = record.lastName.trimmed();
    // A name too long for the first name stays whole in the last name too.
    if (record.firstName.size() <= firstNameSize)
        record.lastName.clear();
}

} // namespace

bool read(const QByteArray &card, ContactRecord &record)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(card);
    buffer->open(QIODevice::ReadOnly);
    interchange::VCardReader reader(std::move(buffer));
    reader.setKeepUnmappedInNotes(false);
    interchange::ReadProblem problem;
    for (;;) {
        switch (reader.next(record, problem)) {
        case interchange::ContactReader::Result::Record:
            record.notices.clear();
            record.sourceLine = 0;
            giveFirstName(record);
            return true;
        case interchange::ContactReader::Result::Problem: continue;
        case interchange::ContactReader::Result::End: return false;
        }
    }
}

QByteArray create(const ContactRecord &record, const QString &uid)
{
    ContactRecord card = record;
    card.rowId = 0;
    card.uid = uid;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    interchange::VCardWriter writer(&buffer, interchange::VCardWriter::Version::V30);
    writer.write(card);
    QString error;
    writer.finish(error);
    return out;
}

QByteArray patch(const QByteArray &serverCard, const ContactRecord &before, const ContactRecord &after)
{
    QList<Line> server = linesOf(serverCard);
    bool v4 = false;
    for (const Line &line : server)
        if (line.name == "VERSION")
            v4 = line.value.trimmed() == "4.0";
    const auto version = v4 ? interchange::VCardWriter::Version::V40 : interchange::VCardWriter::Version::V30;
    const QList<Line> old = linesOf(written(before, version));
    const QList<Line> now = linesOf(written(after, version));

    const auto contains = [](const QList<Line> &lines, const Line &line) {
        return std::any_of(lines.begin(), lines.end(), [&](const Line &l) {
            return l.name == line.name && comparable(l.value) == comparable(line.value);
        });
    };
    // Memvora's lines that went: the server's line with that value goes, and the first of the
    // new lines of the same name takes its place.
    QList<qsizetype> freed; // positions of removed server lines, by property
    QList<QByteArray> freedNames;
    QList<QByteArray> freedHeads;
    for (const Line &gone : old) {
        if (gone.name.isEmpty() || isStructural(gone.name) || contains(now, gone))
            continue;
        qsizetype at = -1;
        for (qsizetype i = 0; i < server.size(); ++i)
            if (server[i].name == gone.name && comparable(server[i].value) == comparable(gone.value)) {
                at = i;
                break;
            }
        if (at < 0 && singleValued(gone.name))
            for (qsizetype i = 0; i < server.size(); ++i)
                if (server[i].name == gone.name) {
                    at = i;
                    break;
                }
        if (at < 0)
            continue; // the server's card no longer has it: nothing of the server's is touched
        freedHeads << server[at].head;
        server[at].raw.clear();
        server[at].name = "\x01removed";
        freed << at;
        freedNames << gone.name;
    }
    QList<std::pair<qsizetype, QByteArray>> inserts;
    for (const Line &added : now) {
        if (added.name.isEmpty() || isStructural(added.name) || contains(old, added))
            continue;
        // A single-valued property the server has already (another client's value) is replaced.
        if (singleValued(added.name)) {
            for (Line &line : server)
                if (line.name == added.name) {
                    line.raw.clear();
                    line.name = "\x01removed";
                }
        }
        qsizetype at = -1;
        QByteArray raw = added.raw;
        const qsizetype slot = freedNames.indexOf(added.name);
        if (slot >= 0) {
            // The new value takes the old one's place with the server's group and parameters
            // (an item group's label, a phone's own types).
            at = freed[slot];
            freedNames[slot].clear();
            if (keepsHead(added.name, freedHeads[slot]))
                raw = folded(freedHeads[slot] + added.value);
        }
        if (at < 0)
            for (qsizetype i = server.size() - 1; i >= 0; --i)
                if (server[i].name == "END") {
                    at = i;
                    break;
                }
        inserts.append({at, raw});
    }
    QByteArray out;
    for (qsizetype i = 0; i < server.size(); ++i) {
        for (const auto &[at, raw] : inserts)
            if (at == i)
                out += raw;
        out += server[i].raw;
        if (!server[i].raw.isEmpty() && !server[i].raw.endsWith('\n'))
            out += "\r\n";
    }
    return out;
}

} // namespace mv::sync::CardPatch
