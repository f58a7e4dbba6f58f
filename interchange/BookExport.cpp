/*
 * Writes the whole book to one file in a chosen format through a QSaveFile, so the target is
 * replaced only once everything has been written. For iCalendar, write() feeds an ICalendarWriter
 * every dated occasion and then every to-do entry. For the other formats, it feeds a ContactWriter
 * from contactWriter() every person that BookReader yields. Both loops report progress through
 * ExportSteps about a hundred times a run and stop when the callback returns false. A cancel, a
 * writer failure, a failed commit or an EngineError discards the written file and leaves exported
 * at zero.
 */
#include "interchange/BookExport.h"

#include "core/engine/EngineError.h"
#include "interchange/BookReader.h"
#include "interchange/formats/CsvContactWriter.h"
#include "interchange/formats/ICalendarWriter.h"
#include "interchange/formats/VCardWriter.h"

#include <QDir>
#include <QSaveFile>

#include <memory>

namespace mv::interchange {

namespace {

// Tells the caller how far the export has come, about every hundredth of it.
class ExportSteps {
public:
    ExportSteps(const std::function<bool(int, int)> &progress, int total) : m_progress(progress), m_total(total)
    {
        // Tells at least once per item: 250 items give a step of 2, and 50 items give a step of 1.
        m_step = std::max(1, total / 100);
    }
    // False when the caller cancels.
    bool tell(int done)
    {
        // Without a callback, nothing is told and the run goes on. Otherwise it tells once a whole
        // step has passed since the last report, and always at the last item; with a step of 2, it
        // tells at 2, 4, 6 and so on.
        if (!m_progress || (done - m_told < m_step && done != m_total))
            return true;
        m_told = done;
        return m_progress(done, m_total);
    }

private:
    // Only a reference is kept, so the caller's function must outlive this object; here both live
    // within one call of write().
    const std::function<bool(int, int)> &m_progress;
    int m_total;
    int m_step = 1;
    int m_told = 0;
};

// ICalendar has no ContactWriter and gives null; write() handles that format in its own branch
// before calling this.
std::unique_ptr<ContactWriter> contactWriter(BookExport::Format format, QIODevice *device)
{
    switch (format) {
    case BookExport::Format::VCard40: return std::make_unique<VCardWriter>(device, VCardWriter::Version::V40);
    case BookExport::Format::VCard30: return std::make_unique<VCardWriter>(device, VCardWriter::Version::V30);
    case BookExport::Format::Csv: return std::make_unique<CsvContactWriter>(device);
    case BookExport::Format::ICalendar: break;
    }
    return {};
}

// Every person, with their occasions, through the writer; false when cancelled.
bool writePeople(Database &db, ContactWriter &writer, int &exported, const std::function<bool(int, int)> &progress)
{
    BookReader people(db);
    // Progress here counts people, and so does exported.
    ExportSteps steps(progress, people.count());
    ContactRecord person;
    while (people.next(person)) {
        writer.write(person);
        if (!steps.tell(++exported))
            return false;
    }
    return true;
}

// Every occasion with its person, then every to-do entry; false when cancelled.
bool writeCalendar(Database &db, ICalendarWriter &writer, int &exported, const std::function<bool(int, int)> &progress)
{
    BookReader people(db);
    ToDoReader toDos(db);
    // Progress counts people and to-dos, while exported counts the occasions written plus the
    // to-dos, so the two numbers differ.
    ExportSteps steps(progress, people.count() + toDos.count());
    int done = 0;
    ContactRecord person;
    while (people.next(person)) {
        for (const ContactOccasion &occasion : std::as_const(person.occasions)) {
            // The calendar has no day for an occasion without one.
            if (!occasion.date.isValid())
                continue;
            writer.writeOccasion(person, occasion);
            ++exported;
        }
        if (!steps.tell(++done))
            return false;
    }
    ToDoEntry entry;
    while (toDos.next(entry)) {
        writer.writeToDo(entry);
        ++exported;
        if (!steps.tell(++done))
            return false;
    }
    return true;
}

} // namespace

BookExport::BookExport(Database &db) : m_db(db) {}

bool BookExport::write(Format format, const QString &path, int &exported, QString &error,
                       const std::function<bool(int done, int total)> &progress)
{
    // Resetting first means every false return leaves exported at 0, and error holds only this
    // run's message.
    exported = 0;
    error.clear();
    const QString shown = QDir::toNativeSeparators(path);
    const auto cannotWrite = [&](const QString &reason) {
        error = QStringLiteral("Could not write %1: %2").arg(shown, reason);
    };
    // Written whole beside the target and renamed over it: a failure leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        cannotWrite(file.errorString());
        return false;
    }
    try {
        bool finished = false;
        QString writerError;
        if (format == Format::ICalendar) {
            ICalendarWriter writer(&file);
            if (!writeCalendar(m_db, writer, exported, progress)) {
                // cancelWriting discards the written data, so the file already there is untouched.
                // error stays empty, which is how a caller tells a cancel from a failure.
                file.cancelWriting();
                exported = 0;
                return false;
            }
            finished = writer.finish(writerError);
        } else {
            // Never null here, because the ICalendar format took the other branch.
            const std::unique_ptr<ContactWriter> writer = contactWriter(format, &file);
            if (!writePeople(m_db, *writer, exported, progress)) {
                file.cancelWriting();
                exported = 0;
                return false;
            }
            finished = writer->finish(writerError);
        }
        if (!finished) {
            file.cancelWriting();
            // The writer's own message is preferred; if it is empty, the file's error string is
            // used.
            cannotWrite(writerError.isEmpty() ? file.errorString() : writerError);
        } else if (!file.commit()) {
            cannotWrite(file.errorString());
        } else {
            return true;
        }
    } catch (const EngineError &failure) {
        file.cancelWriting();
        error = failure.description();
    }
    exported = 0;
    return false;
}

} // namespace mv::interchange
