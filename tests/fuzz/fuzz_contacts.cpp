// Fuzz target: address book files brought in by the import, as vCard and as CSV.
//
// The properties: reading any bytes ends, card by card or row by row, in people and problems,
// never in a crash, a hang or a sanitizer finding; and every person read from a vCard file comes
// back the same when written as vCard 4.0 or 3.0 and read again, so that what the import shows
// is what an export followed by an import gives.

#include "interchange/formats/CsvColumnMapping.h"
#include "interchange/formats/CsvContactReader.h"
#include "interchange/formats/CsvRecordReader.h"
#include "interchange/formats/VCardReader.h"
#include "interchange/formats/VCardWriter.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace mv::interchange;

namespace {

// Past this many people or problems a file has shown what it can.
constexpr int kMostEntries = 200;

std::unique_ptr<QIODevice> deviceOver(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// The person as the book would keep it: where it came from and what was said of it aside.
ContactRecord comparable(ContactRecord record)
{
    record.rowId = 0;
    record.sourceLine = 0;
    record.notices.clear();
    for (ContactOccasion &occasion : record.occasions)
        occasion.rowId = 0;
    return record;
}

void checkRoundTrip(const ContactRecord &read, VCardWriter::Version version)
{
    QByteArray written;
    {
        QBuffer out(&written);
        out.open(QIODevice::WriteOnly);
        VCardWriter writer(&out, version);
        writer.write(read);
        QString error;
        if (!writer.finish(error))
            std::abort();
    }
    VCardReader again(deviceOver(written));
    ContactRecord back;
    ReadProblem problem;
    if (again.next(back, problem) != ContactReader::Result::Record || comparable(back) != comparable(read)) {
        std::fprintf(stderr, "fuzz_contacts: a person changed on the way through vCard %s:\n%s\n",
                     version == VCardWriter::Version::V40 ? "4.0" : "3.0", written.constData());
        std::abort();
    }
}

void readAsVCard(const QByteArray &bytes)
{
    VCardReader reader(deviceOver(bytes));
    ContactRecord record;
    ReadProblem problem;
    for (int i = 0; i < kMostEntries; ++i) {
        const ContactReader::Result result = reader.next(record, problem);
        if (result == ContactReader::Result::End)
            return;
        if (result == ContactReader::Result::Record) {
            checkRoundTrip(record, VCardWriter::Version::V40);
            checkRoundTrip(record, VCardWriter::Version::V30);
        }
    }
}

void readAsCsv(const QByteArray &bytes)
{
    QStringList header;
    {
        QBuffer start;
        start.setData(bytes);
        start.open(QIODevice::ReadOnly);
        CsvRecordReader rows(&start);
        CsvRecordReader::Record first;
        if (rows.next(first))
            header = first.fields;
    }
    CsvContactReader reader(deviceOver(bytes), CsvColumnMapping(header));
    ContactRecord record;
    ReadProblem problem;
    for (int i = 0; i < kMostEntries; ++i)
        if (reader.next(record, problem) == ContactReader::Result::End)
            return;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    readAsVCard(bytes);
    readAsCsv(bytes);
    return 0;
}
