// mvbench_interchange: times bringing address books in and out. The import reads a vCard file of
// 10,000 cards (a birthday and an anniversary each, written here) into an empty book, preview
// and import together as the window runs them; the export writes a book of 100,000 people
// (made by mvbench_generate) as vCard 4.0 and as CSV. Every run is a fresh process, so that its
// peak memory is its own; the figures are medians.
//
//   mvbench_interchange [--dir DIR] [--repeat R] [--cards N] [--people N]
//   mvbench_interchange --only-import DATADIR FILE        (internal: one measured run)
//   mvbench_interchange --only-export DATADIR FORMAT FILE (internal: one measured run)

#include "bench/BenchSupport.h"
#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileMaintenance.h"
#include "core/engine/Workspace.h"
#include "core/schema/DeliveredSchema.h"
#include "interchange/BookExport.h"
#include "interchange/BookImport.h"
#include "interchange/BookReader.h"
#include "interchange/formats/ContactFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

using mvbench::out;

namespace {

const char *const firstNames[] = {"Ann",   "Bob",    "Chloé",  "David", "Émile", "Fatima", "George",
                                  "Hanna", "Ivan",   "Jürgen", "Kate",  "Liam",  "María",  "Noah",
                                  "Olga",  "Pierre", "Quinn",  "Rosa",  "Søren", "Tom"};
const char *const lastNames[] = {"Adams",   "Brown",   "Clarke", "Dubois",   "Evans", "Fischer", "García",
                                 "Hughes",  "Ivanova", "Jones",  "Kowalski", "López", "Müller",  "Nowak",
                                 "O'Brien", "Petit",   "Quist",  "Rossi",    "Smith", "Taylor",  "Ueda",
                                 "Vargas",  "White",   "Young",  "Zhang"};

// A vCard 4.0 file of `cards` people, each with an e-mail, two phone numbers, a home address, a
// birthday (one in ten without a year, as phones write it) and a wedding anniversary; the same
// file every time.
void writeCards(const QString &path, int cards)
{
    // QFile's WriteOnly mode truncates, so the card file is rewritten whole on every start of the
    // benchmark, with the same content each time because every field derives from the card index
    // alone.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    // Cards build up in this buffer and are written out once it passes 1 MiB (1 << 20 bytes), so
    // memory stays bounded whatever the card count.
    QByteArray text;
    for (int i = 0; i < cards; ++i) {
        // The first name cycles every 20 cards, and the last name changes every 20 cards with the
        // thousand-block suffix i / 500. For example, card 523 gives first name index 3 (David)
        // and last name index 26 % 25 = 1, so the name is Brown1.
        const QByteArray first = firstNames[i % std::size(firstNames)];
        const QByteArray last = QByteArray(lastNames[(i / 20) % std::size(lastNames)]) + QByteArray::number(i / 500);
        // The month runs from 1 to 12 and the day from 1 to 28, so every month/day pair is a valid
        // date. For example, i = 5 gives month 6 and day 1 + 35 % 28 = 8.
        const int month = 1 + i % 12;
        const int day = 1 + (i * 7) % 28;
        text += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
        text += "N:" + last + ";" + first + ";;;\r\nFN:" + first + " " + last + "\r\n";
        text += "EMAIL;TYPE=home:person" + QByteArray::number(i) + "@example.org\r\n";
        text += "TEL;TYPE=cell:+1 555 " + QByteArray::number(1000000 + i) + "\r\n";
        text += "TEL;TYPE=work:+1 555 " + QByteArray::number(3000000 + i) + "\r\n";
        text += "ADR;TYPE=home:;;" + QByteArray::number(i % 900 + 1) + " Main Street;Springfield;IL;62704;USA\r\n";
        // Every tenth card (i % 10 == 0) gets the yearless form --MMDD, and the rest get YYYYMMDD
        // with a year from 1940 to 1999. For example, i = 10 gives BDAY:--1115, and i = 7 gives
        // BDAY:19470822.
        text += i % 10 == 0
            ? QByteArray("BDAY:--%1%2\r\n")
                  .replace("%1", QByteArray::number(month).rightJustified(2, '0'))
                  .replace("%2", QByteArray::number(day).rightJustified(2, '0'))
            : "BDAY:" + QByteArray::number(1940 + i % 60) + QByteArray::number(month).rightJustified(2, '0')
                + QByteArray::number(day).rightJustified(2, '0') + "\r\n";
        // The anniversary year runs from 1970 to 2019, and its month is offset by five from the
        // birthday month. For example, i = 7 gives 1977, month 1 + 12 % 12 = 1 and day 1 + 21 % 28
        // = 22, so ANNIVERSARY:19770122.
        text += "ANNIVERSARY:" + QByteArray::number(1970 + i % 50)
            + QByteArray::number(1 + (i + 5) % 12).rightJustified(2, '0')
            + QByteArray::number(1 + (i * 3) % 28).rightJustified(2, '0') + "\r\n";
        text += "END:VCARD\r\n";
        if (text.size() > 1 << 20) {
            file.write(text);
            text.clear();
        }
    }
    // Whatever is left under the 1 MiB mark is written here, and the QFile destructor closes the
    // file.
    file.write(text);
}

// An empty book, as the programs make it.
void makeEmptyBook(const QString &dir)
{
    // Both files are removed before the book is created, so each round's import starts on an empty
    // book instead of adding the cards again to the previous round's contacts.
    QDir().mkpath(dir);
    for (const QString &name : {QStringLiteral("Memvora.mdb"), QStringLiteral("MVSYSTEM.MDW")})
        QFile::remove(dir + QLatin1Char('/') + name);
    mv::FileMaintenance::createDatabase(dir + QStringLiteral("/Memvora.mdb"), mv::DeliveredSchema::script());
    mv::Workspace::createSystemDatabase(dir + QStringLiteral("/MVSYSTEM.MDW"),
                                        QString::fromLatin1(mv::DeliveredSchema::userName()),
                                        QString::fromLatin1(mv::DeliveredSchema::password()));
}

// One import, preview and import: prints the time, the peak and the resident memory before it.
int importOnce(const QString &dataDir, const QString &path)
{
    using namespace mv::interchange;
    // The resident memory before anything is opened is the start figure; the summary table
    // subtracts it from the peak.
    const long before = mvbench::statusKiB("VmRSS");
    QElapsedTimer timer;
    // A single timer covers opening the database, the preview and the apply, so the total includes
    // the preview.
    timer.start();
    auto db = mv::Database::open(dataDir + QStringLiteral("/Memvora.mdb"));
    QString error;
    // When the file or its reader cannot be opened, the reader is null and error holds the message
    // that is thrown.
    const std::unique_ptr<ContactFile> file = ContactFile::open(path, error);
    std::unique_ptr<ContactReader> reader = file ? file->reader(error) : nullptr;
    if (!reader)
        throw std::runtime_error(error.toStdString());
    BookImport import(*db);
    BookImport::Preview preview;
    import.preview(*reader, 200, preview);
    // The preview time is taken from the same start, so it includes opening the database and the
    // file.
    const double previewMs = mvbench::msSince(timer);
    // The apply gets a reader of its own from the same file instead of the one the preview used;
    // assigning it destroys the first reader.
    reader = file->reader(error);
    ImportSummary summary;
    if (!import.apply(*reader, summary, error))
        throw std::runtime_error(error.toStdString());
    // The six space-separated fields are total ms, preview ms, peak kB (VmHWM), start kB (VmRSS),
    // people added and occasions. measure() parses exactly this order and count.
    out() << mvbench::msSince(timer) << ' ' << previewMs << ' ' << mvbench::statusKiB("VmHWM") << ' ' << before << ' '
          << summary.added << ' ' << summary.occasions << '\n';
    return 0;
}

// csv selects CSV and vcard3 selects vCard 3.0; any other name, including the vcard the benchmark
// passes, falls through to vCard 4.0.
mv::interchange::BookExport::Format formatNamed(const QString &name)
{
    using Format = mv::interchange::BookExport::Format;
    return name == QLatin1String("csv")   ? Format::Csv
        : name == QLatin1String("vcard3") ? Format::VCard30
                                          : Format::VCard40;
}

// Writes the same six-field line as importOnce, with zero in the preview and occasions places, so
// one parser serves both kinds of run.
int exportOnce(const QString &dataDir, const QString &format, const QString &path)
{
    const long before = mvbench::statusKiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    // Exports only read the book, so it is opened read-only.
    auto db = mv::Database::open(dataDir + QStringLiteral("/Memvora.mdb"), mv::Database::Access::ReadOnly);
    int exported = 0;
    QString error;
    // The format none, passed with an empty path, counts the records BookReader yields without
    // writing any file.
    if (format == QLatin1String("none")) {
        // The book read as an export reads it, with nothing written: the share of the data base.
        mv::interchange::BookReader people(*db);
        mv::interchange::ContactRecord person;
        while (people.next(person))
            ++exported;
    } else if (!mv::interchange::BookExport(*db).write(formatNamed(format), path, exported, error)) {
        throw std::runtime_error(error.toStdString());
    }
    out() << mvbench::msSince(timer) << ' ' << 0 << ' ' << mvbench::statusKiB("VmHWM") << ' ' << before << ' '
          << exported << ' ' << 0 << '\n';
    return 0;
}

// One child run's figures. The memory fields hold MiB after measure() converts them from the
// child's kB.
struct Run {
    double ms = 0;
    double previewMs = 0;
    double peakMiB = 0;
    double startMiB = 0;
    int people = 0;
    int occasions = 0;
};

// Starts this same executable with the internal arguments and waits without a time limit (-1), so
// a hung child stalls the benchmark.
Run measure(const QStringList &arguments)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    // trimmed() drops the newline. A crash, a non-zero exit or any field count other than six
    // fails the whole benchmark, and the child's stderr becomes the message.
    const QStringList f = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || f.size() != 6)
        throw std::runtime_error("a run failed: " + child.readAllStandardError().toStdString());
    // Dividing kB by 1024 gives MiB; for example, a VmHWM of 51200 becomes 50.0.
    return {f[0].toDouble(),        f[1].toDouble(), f[2].toDouble() / 1024,
            f[3].toDouble() / 1024, f[4].toInt(),    f[5].toInt()};
}

// One measured case. targetMs is the threshold the median time must stay under, and runs holds
// only the counted rounds.
struct Measure {
    QString name;
    QString target;
    double targetMs = 0;
    std::vector<Run> runs;

    // The pointer to member picks which Run figure is collected, so one method serves time, peak
    // and start alike.
    double median(double Run::*figure) const
    {
        std::vector<double> values;
        for (const Run &r : runs)
            values.push_back(r.*figure);
        return mvbench::median(values);
    }
    // Each run's figure is printed with one decimal, in round order, joined with commas.
    QString samples(double Run::*figure) const
    {
        QStringList parts;
        for (const Run &r : runs)
            parts << QString::number(r.*figure, 'f', 1);
        return parts.join(QLatin1String(", "));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    try {
        // The internal modes are recognised only with their exact argument count; otherwise the
        // word falls to the option loop, which answers with the usage text and exit code 2.
        if (args.size() == 3 && args[0] == QLatin1String("--only-import"))
            return importOnce(args[1], args[2]);
        if (args.size() == 4 && args[0] == QLatin1String("--only-export"))
            return exportOnce(args[1], args[2], args[3]);

        const QString binDir = QCoreApplication::applicationDirPath();
        QString dir = QDir(binDir).filePath(QStringLiteral("mvbench-interchange"));
        // repeat is clamped to at least 1, and toInt() gives 0 for a non-number, so --repeat x
        // means one counted run. That clamp also keeps front() valid in the report.
        int repeat = 5;
        int cards = 10000;
        int people = 100000;
        while (!args.isEmpty()) {
            const QString arg = args.takeFirst();
            if (arg == QLatin1String("--dir") && !args.isEmpty())
                dir = args.takeFirst();
            else if (arg == QLatin1String("--repeat") && !args.isEmpty())
                repeat = std::max(1, args.takeFirst().toInt());
            else if (arg == QLatin1String("--cards") && !args.isEmpty())
                cards = args.takeFirst().toInt();
            else if (arg == QLatin1String("--people") && !args.isEmpty())
                people = args.takeFirst().toInt();
            else {
                QTextStream(stderr) << "usage: mvbench_interchange [--dir DIR] [--repeat R] [--cards N] [--people N]\n";
                return 2;
            }
        }
        QDir().mkpath(dir);
        // The card count is part of the file name, for example cards-10000.vcf.
        const QString cardFile = dir + QStringLiteral("/cards-%1.vcf").arg(cards);
        writeCards(cardFile, cards);
        const QString importDir = dir + QStringLiteral("/import");
        const QString exportDir = dir + QStringLiteral("/book-%1").arg(people);
        // A tenth of the book beside it, to show that the export's memory does not grow with the book.
        const QString smallDir = dir + QStringLiteral("/book-%1").arg(people / 10);
        // Both books come from mvbench::ensureData, and a failure of either one stops the
        // benchmark.
        if (!mvbench::ensureData(binDir, exportDir, people, QDate(2026, 12, 13))
            || !mvbench::ensureData(binDir, smallDir, people / 10, QDate(2026, 12, 13)))
            throw std::runtime_error("mvbench_generate failed");

        // Only the import, vCard and CSV measures carry a target; reading and small have none and
        // are reported only in the notes below the table.
        Measure importing {QStringLiteral("import %1 vCards (a birthday and an anniversary each) into an empty book: "
                                          "preview and import in one transaction")
                               .arg(cards),
                           QStringLiteral("< 2 s"),
                           2000,
                           {}};
        Measure vcard {QStringLiteral("export %1 people to vCard 4.0").arg(people), QStringLiteral("< 3 s"), 3000, {}};
        Measure csv {QStringLiteral("export %1 people to CSV").arg(people), QStringLiteral("< 3 s"), 3000, {}};
        Measure reading {QStringLiteral("read"), QString(), 0, {}};
        Measure small {QStringLiteral("small"), QString(), 0, {}};
        const QString vcardOut = dir + QStringLiteral("/export.vcf");
        const QString csvOut = dir + QStringLiteral("/export.csv");
        // One round not counted (caches), then `repeat` that are, the measures taking turns.
        for (int round = 0; round <= repeat; ++round) {
            // The import adds the cards to the book, so the book is emptied again before each
            // round's import.
            makeEmptyBook(importDir);
            const Run i = measure({QStringLiteral("--only-import"), importDir, cardFile});
            const Run v = measure({QStringLiteral("--only-export"), exportDir, QStringLiteral("vcard"), vcardOut});
            const Run c = measure({QStringLiteral("--only-export"), exportDir, QStringLiteral("csv"), csvOut});
            const Run r = measure({QStringLiteral("--only-export"), exportDir, QStringLiteral("none"), QString()});
            const Run t = measure({QStringLiteral("--only-export"), smallDir, QStringLiteral("vcard"),
                                   dir + QStringLiteral("/export-small.vcf")});
            // The round-0 results are computed and then dropped here.
            if (round == 0)
                continue;
            importing.runs.push_back(i);
            vcard.runs.push_back(v);
            csv.runs.push_back(c);
            reading.runs.push_back(r);
            small.runs.push_back(t);
        }

        out() << "Build " << MVBENCH_BUILD_TYPE << "; " << mvbench::cpuName() << "; " << QSysInfo::prettyProductName()
              << "; SQLite " << sqlite3_libversion() << "; Qt " << qVersion() << "; median of " << repeat
              << " runs, each a fresh process; load average " << mvbench::loadAverage() << ".\n\n";
        out() << "| measure | Memvora | peak memory (whole process; above its start) | target | met? |\n"
                 "|---|---|---|---|---|\n";
        // Only the three measures with targets form the table. A measure is met when its median
        // time is strictly below targetMs.
        for (const Measure *m : {&importing, &vcard, &csv}) {
            const double ms = m->median(&Run::ms);
            out() << "| " << m->name << " | " << mvbench::ms(ms) << " | "
                  << QString::number(m->median(&Run::peakMiB), 'f', 1) << " MiB; "
                  << QString::number(m->median(&Run::peakMiB) - m->median(&Run::startMiB), 'f', 1) << " MiB | "
                  << m->target << " | " << (ms < m->targetMs ? "yes" : "no") << " |\n";
        }
        // The counts come from the first counted run; every counted run reads the same input.
        out() << "\n- import: " << importing.runs.front().people << " people and " << importing.runs.front().occasions
              << " occasions added from " << QFileInfo(cardFile).size() / 1024 << " KiB; runs "
              << importing.samples(&Run::ms) << " ms, of which the preview " << importing.samples(&Run::previewMs)
              << " ms; peaks " << importing.samples(&Run::peakMiB) << " MiB\n";
        out() << "- vCard 4.0: " << vcard.runs.front().people << " people, "
              << QFileInfo(vcardOut).size() / (1024 * 1024) << " MiB written; runs " << vcard.samples(&Run::ms)
              << " ms; peaks " << vcard.samples(&Run::peakMiB) << " MiB\n";
        out() << "- CSV: " << csv.runs.front().people << " people, " << QFileInfo(csvOut).size() / (1024 * 1024)
              << " MiB written; runs " << csv.samples(&Run::ms) << " ms; peaks " << csv.samples(&Run::peakMiB)
              << " MiB\n";
        // The small book's vCard peak is set beside the peak for the book ten times larger, so the
        // two can be compared.
        out() << "- vCard 4.0 of a book of " << small.runs.front().people << " people: median "
              << mvbench::ms(small.median(&Run::ms)) << ", peak "
              << QString::number(small.median(&Run::peakMiB), 'f', 1)
              << " MiB (the book ten times larger: " << QString::number(vcard.median(&Run::peakMiB), 'f', 1)
              << " MiB)\n";
        out() << "- of either export, reading the book in the order of the names with the occasions, nothing "
                 "written: median "
              << mvbench::ms(reading.median(&Run::ms)) << " (runs " << reading.samples(&Run::ms) << " ms), peak "
              << QString::number(reading.median(&Run::peakMiB), 'f', 1) << " MiB\n";
        // A non-Release build still reports its figures, but with this note appended.
        if (QLatin1String(MVBENCH_BUILD_TYPE) != QLatin1String("Release"))
            out() << "\nNote: this is not a Release build; configure with -DCMAKE_BUILD_TYPE=Release for figures to "
                     "publish.\n";
        out().flush();
    } catch (const mv::EngineError &error) {
        QTextStream(stderr) << "Error " << error.number() << ": " << error.description() << '\n';
        return 1;
    } catch (const std::exception &error) {
        QTextStream(stderr) << error.what() << '\n';
        return 1;
    }
    return 0;
}
