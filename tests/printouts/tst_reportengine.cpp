// The report engine on the real data base: every delivered template renders to PDF with the
// rows it promises, label sheets put each person inside the label the sheet has for them,
// the two reminder selections take exactly the days they name, and every broken template or
// formula ends in the engine's error, never a crash or a half-written file.

#include "core/engine/Clock.h"
#include "core/engine/YearlessDate.h"
#include "printouts/engine/FieldText.h"
#include "printouts/engine/Report.h"
#include "printouts/engine/ReportErrors.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/printouts/PdfReading.h"

#include <QGuiApplication>
#include <QtTest>

using namespace enginetest;

namespace {

// PDF points per inch. The sheet measurements in kSheets are in inches and are multiplied by this
// before they are compared with word boxes read from the PDF.
constexpr double kInch = 72;
// Half a millimetre in points: 72/25.4 points per millimetre, halved, is about 1.417 points. Each
// label rectangle is grown by this much on every side before a word must fit inside it.
constexpr double kHalfMillimetre = 72 / 25.4 / 2;

// One label sheet's geometry in inches: the label size, a grid of columns by rows, the first
// label's offset from the page's top-left corner, and the step from one label's origin to the next
// across (pitchX) and down (pitchY). Label (c, r) starts at left + c*pitchX, top + r*pitchY.
struct Sheet {
    QString file;
    double width, height;
    // columns * rows is the number of labels per page, from which the label test works out each
    // person's page and slot.
    int columns, rows;
    // Pitch minus size is the gap between labels. On the first sheet, 2.78125 - 2.625 leaves
    // 0.15625 inch between columns, while a pitchY equal to the height makes the rows touch.
    double left, top, pitchX, pitchY;
};

// The label sheets as their maker measures them (inches).
const QList<Sheet> kSheets = {
    {"Av5160.rpt", 2.625, 1.0, 3, 10, 0.15625, 0.5, 2.78125, 1.0},
    {"Av5260.rpt", 2.625, 1.0, 3, 10, 0.15625, 0.5, 2.78125, 1.0},
    {"Av5161.rpt", 4.0, 1.0, 2, 10, 0.15625, 0.5, 4.1875, 1.0},
    {"Av5261.rpt", 4.0, 1.0, 2, 10, 0.15625, 0.5, 4.1875, 1.0},
    {"Av5162.rpt", 4.0, 1.33333, 2, 7, 0.15625, 0.83333, 4.1875, 1.33333},
    {"Av5262.rpt", 4.0, 1.33333, 2, 7, 0.15625, 0.83333, 4.1875, 1.33333},
    {"Av5163.rpt", 4.0, 2.0, 2, 5, 0.15625, 0.5, 4.1875, 2.0},
    {"Av5164.rpt", 4.0, 3.33333, 2, 3, 0.15625, 0.5, 4.1875, 3.33333},
    {"Av5267.rpt", 1.75, 0.5, 4, 20, 0.28125, 0.5, 2.0625, 0.5},
    {"Av5660.rpt", 2.625, 1.0, 3, 10, 0.15625, 0.5, 2.78125, 1.0},
    {"Av5662.rpt", 4.25, 1.33333, 2, 7, 0, 0.83333, 4.25, 1.33333},
    {"Av5663.rpt", 4.25, 2.0, 2, 5, 0, 0.5, 4.25, 2.0},
};

// Selects occasions whose ReminderDays lies in 0..days, or is at most -(365-days). The second
// clause catches dates early next year, which the query counts as large negative days within this
// year. With days = 5 it takes 0 to 5 and -360 and below, the rule the reminder test recomputes by
// hand.
QString occasionFormula(int days)
{
    const QString d = QString::number(days);
    // The number is spliced literally into the formula text, and the spaces around "Or" keep the
    // two parenthesised clauses apart.
    return QStringLiteral("({QrySpecOccReminderRpt.ReminderDays} >= 0 and {QrySpecOccReminderRpt.ReminderDays} <= ") + d
        + QStringLiteral(") ") + QStringLiteral(" Or ")
        + QStringLiteral("({QrySpecOccReminderRpt.ReminderDays} <= -(365-") + d + QStringLiteral("))");
}

// There is no lower bound, so overdue appointments, whose ReminderDays is negative, are selected
// along with those up to days ahead.
QString appointmentFormula(int days)
{
    return QStringLiteral("({QryToDoListReminderRpt.ReminderDays} <= ") + QString::number(days) + QStringLiteral(")");
}

} // namespace

// Each test function gets a fresh program directory and database with the clock pinned. It builds
// its own rows, renders through mv::Report and reads the resulting PDF back with the pdf helpers.
class TestReportEngine : public QObject {
    Q_OBJECT

private:
    // Holds the templates, the PDFs written beside them and the database files. It is released
    // after m_db in cleanup.
    std::unique_ptr<TestProgramDir> m_dir;
    std::unique_ptr<mv::Database> m_db;

    // PDFs are named after their template with ".pdf" appended, so "CurrOcc.rpt" gives
    // "CurrOcc.rpt.pdf". The broken-template test checks that exactly this path stays absent.
    QString templatePath(const QString &name) const { return m_dir->file(name); }
    QString pdfPath(const QString &name) const { return m_dir->file(name + QStringLiteral(".pdf")); }

    // Renders a template to PDF and returns the file's path.
    QString render(const QString &name, const QString &formula = {})
    {
        // Loads the template, sets the formula, then exports. A failure at any of these steps
        // leaves render as the mv::EngineError that errorOfRender catches.
        mv::Report report = mv::Report::load(templatePath(name));
        report.setSelectionFormula(formula);
        const QString pdf = pdfPath(name);
        report.exportPdf(*m_db, pdf);
        return pdf;
    }

    // Returns the engine's error number, or 0 when the render succeeds. description is written
    // only on failure and only when a pointer is given. Exceptions of any other type are not
    // caught here and end the test.
    int errorOfRender(const QString &name, const QString &formula = {}, QString *description = nullptr)
    {
        try {
            render(name, formula);
        } catch (const mv::EngineError &error) {
            if (description)
                *description = error.description();
            return error.number();
        }
        return 0;
    }

    // Truncate drops any earlier content of a file with the same name. A failing QVERIFY here
    // returns only from this helper, but the failure is still recorded for the calling test.
    void writeTemplate(const QString &name, const QByteArray &text)
    {
        QFile file(templatePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Inserts count people, all marked for labels, surnamed stem plus a three-digit number from
    // 001. For a 30-label sheet plus three that gives Label001 to Label033. The zero padding keeps
    // text order equal to numeric order, and the label test reads the number back to find each
    // person's slot.
    void labelPeople(int count, const QString &stem)
    {
        m_db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO TblNameAddress (FirstName, LastName, Address1, City, State_Region, "
                                     "PostalCode, Country, IncludeInLabelsReport) "
                                     "SELECT 'Ann', '%2' || printf('%03d', i), printf('%d Elm Street', i), "
                                     "'Springfield', 'IL', '62704', 'USA', 1 FROM n")
                          .arg(count)
                          .arg(stem));
    }

private Q_SLOTS:
    // Runs before every test function and every data row. It gives each a new directory and pins
    // the clock at Saturday 12 December 2026 before the database is opened.
    void init()
    {
        m_dir = std::make_unique<TestProgramDir>();
        mv::Clock::pin(QDate(2026, 12, 12));
        m_db = openDb(*m_dir);
    }
    // The database is closed first, then its directory is removed.
    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    // Each row names a template, an optional selection formula, words the PDF text must contain
    // and words it must not. The people, occasions and to-do rows built in the test function are
    // the same for every row.
    void everyReportPrintsItsRows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        // Work: and Mobile: must be absent because nobody is given those numbers, and a label
        // written before an empty field prints nothing.
        QTest::newRow("address book") << "AddressBook.rpt" << QString()
                                      << QStringList {"Address Book",
                                                      "Smith, Mr. John Q",
                                                      "12 Oak Street",
                                                      "Springfield, IL 62704",
                                                      "Home: 555-1234",
                                                      "john@example.com",
                                                      "Petrov, Ivan",
                                                      "S",
                                                      "P",
                                                      "Page 1"}
                                      << QStringList {"Work:", "Mobile:"};
        // Weekdays are those of the dates in the pinned year 2026: 14 December is a Monday, 2
        // April a Thursday and 20 December a Sunday. John's birth year 1980 is printed.
        QTest::newRow("occasions of the year") << "Occasions.rpt" << QString()
                                               << QStringList {"Occasions for the Year",
                                                               "December",
                                                               "John Smith",
                                                               "Birthday",
                                                               "Mon 14 Dec",
                                                               "1980",
                                                               "April",
                                                               "Thu 2 Apr",
                                                               "Mia Berg",
                                                               "Sun 20 Dec"}
                                               << QStringList {};
        // "Call the plumber" is stored as completed yet is still expected in this list.
        QTest::newRow("appointments") << "Appointments.rpt" << QString() << QStringList {"Appointments and To Do List",
                                                                                         "December 2026",
                                                                                         "Dentist",
                                                                                         "Dr. Brown",
                                                                                         "Mon 14 Dec",
                                                                                         "10:30 AM",
                                                                                         "Call the plumber"}
                                      << QStringList {};
        // Counted from 12 December, John's 14 December is 2 days ahead and is selected. Ivan's 31
        // December is 19 days ahead and Emile's 2 April is 254 days back, so both are left out.
        QTest::newRow("today's occasions") << "CurrOcc.rpt" << occasionFormula(5)
                                           << QStringList {"Today's Occasions Reminder", "John Smith", "14 December"}
                                           << QStringList {"Ivan Petrov", "Emile Zola"};
        // Dentist on 14 December (2 days ahead) and the plumber call on 5 December (7 days
        // overdue) both satisfy "<= 5". The holiday on 20 January 2027 is 39 days ahead and is
        // left out.
        QTest::newRow("today's appointments")
            << "CurrAppt.rpt" << appointmentFormula(5)
            << QStringList {"Today's Appointments Reminder", "Dentist", "Call the plumber"}
            << QStringList {"Book the holiday"};
        // Mia's 20 December has no known year but still falls in this month. Emile's April
        // occasion does not.
        QTest::newRow("this month's occasions")
            << "CurrMonthOcc.rpt" << QString()
            << QStringList {"This Month's Occasions", "John Smith", "Ivan Petrov", "Mia Berg", "20 December"}
            << QStringList {"Emile Zola"};
        QTest::newRow("this month's appointments")
            << "CurrMonthAppt.rpt" << QString() << QStringList {"This Month's Appointments", "Dentist"}
            << QStringList {"Book the holiday"};
        // From December, next month is January of the following year, so Anna's 2 January is shown
        // and John's December birthday is not.
        QTest::newRow("next month's occasions")
            << "NextMonthOcc.rpt" << QString() << QStringList {"Next Month's Occasions", "Anna Lind", "2 January"}
            << QStringList {"John Smith"};
        QTest::newRow("next month's appointments")
            << "NextMonthAppt.rpt" << QString() << QStringList {"Next Month's Appointments", "Book the holiday"}
            << QStringList {"Dentist"};
        // These two rows check only fixed text that comes from the database itself, not from any
        // row added in the test.
        QTest::newRow("anniversary symbols")
            << "AnnivSymbols.rpt" << QString()
            << QStringList {"Anniversary Symbols", "Paper", "Silver", "Gold", "Diamond"} << QStringList {};
        QTest::newRow("birth stones and flowers")
            << "StonesFlowers.rpt" << QString()
            << QStringList {"Birth Stones & Flowers", "January", "Garnet", "December"} << QStringList {};
    }
    void everyReportPrintsItsRows()
    {
        QFETCH(QString, file);
        QFETCH(QString, formula);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        // John carries every address field, so each line of the address book has something to
        // print for him. The other people have names only.
        const qlonglong john = addPerson(*m_db, QStringLiteral("John"), QStringLiteral("Smith"),
                                         {{"Prefix", "Mr."},
                                          {"MiddleInitial", "Q"},
                                          {"Address1", "12 Oak Street"},
                                          {"City", "Springfield"},
                                          {"State_Region", "IL"},
                                          {"PostalCode", "62704"},
                                          {"HomePhone", "555-1234"},
                                          {"EmailAddress", "john@example.com"}});
        const qlonglong ivan = addPerson(*m_db, QStringLiteral("Ivan"), QStringLiteral("Petrov"));
        const qlonglong emile = addPerson(*m_db, QStringLiteral("Emile"), QStringLiteral("Zola"));
        const qlonglong anna = addPerson(*m_db, QStringLiteral("Anna"), QStringLiteral("Lind"));
        addOccasion(*m_db, john, QDate(1980, 12, 14), QStringLiteral("Birthday"));
        addOccasion(*m_db, ivan, QDate(1975, 12, 31), QStringLiteral("Name day"));
        addOccasion(*m_db, emile, QDate(1840, 4, 2), QStringLiteral("Birthday"));
        addOccasion(*m_db, anna, QDate(1990, 1, 2), QStringLiteral("Birthday"));
        // A birthday whose year nobody knows: its day prints, its placeholder year never.
        const qlonglong mia = addPerson(*m_db, QStringLiteral("Mia"), QStringLiteral("Berg"));
        addOccasion(*m_db, mia, mv::YearlessDate::make(12, 20), QStringLiteral("Birthday"));
        // Follow-up dates around the pinned 12 December: one 2 days ahead, one 7 days past and
        // completed, and one in the next January.
        m_db->execute(QStringLiteral(
            "INSERT INTO TblToDoList (Description, FollowUpDate, AppointmentTime, ContactPerson, Completed) VALUES "
            "('Dentist', '2026-12-14', '10:30 AM', 'Dr. Brown', 0), ('Call the plumber', '2026-12-05', NULL, NULL, 1), "
            "('Book the holiday', '2027-01-20', NULL, NULL, 0)"));

        const QString pdf = render(file, formula);
        const QString text = pdf::text(pdf);
        for (const QString &expected : shown)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
        // The placeholder year is added to every row's forbidden words, so no template may print
        // the stored year of Mia's yearless birthday.
        for (const QString &unexpected : notShown + QStringList {QString::number(mv::YearlessDate::placeholderYear)})
            QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + QStringLiteral(" printed in:\n") + text));
    }

    // A list with nothing in it says so on its page instead of printing a blank sheet.
    void anEmptyListSaysSo()
    {
        // No to-do rows are added in this test, so the selection is empty. The page must still
        // carry its title and the engine's sentence for an empty list.
        const QString text = pdf::text(render(QStringLiteral("CurrAppt.rpt"), appointmentFormula(5)));
        QVERIFY(text.contains(QStringLiteral("Today's Appointments Reminder")));
        QVERIFY(text.contains(QStringLiteral("There is nothing to print in this list.")));
    }

    // Three pinned days: one in mid-December, one where the five days ahead cross into the next
    // year, and one far from both ends of the year.
    void theReminderSelectionsTakeTheirDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::newRow("mid December") << QDate(2026, 12, 12);
        QTest::newRow("end of December") << QDate(2026, 12, 29);
        QTest::newRow("mid June") << QDate(2026, 6, 10);
    }
    // With 5 days ahead, the occasions at 0 to 5 days from today, or at -360 and less (early
    // next year), and the appointments up to 5 days ahead with every overdue one.
    void theReminderSelectionsTakeTheirDays()
    {
        QFETCH(QDate, today);
        // This overrides the date pinned in init; the database was already opened under 12
        // December.
        mv::Clock::pin(today);
        QStringList expectedOccasions;
        QStringList expectedAppointments;
        const QDate yearStart(today.year(), 1, 1);
        // 25 people and 25 tasks, one per day from 12 days before today to 12 days after. This
        // covers both edges of each window and, for 29 December, the turn of the year.
        for (int offset = -12; offset <= 12; ++offset) {
            const QDate day = today.addDays(offset);
            // Adding 100 keeps the numbers positive and distinct: offset -12 gives Person88 and
            // offset 12 gives Person112.
            const QString name = QStringLiteral("Person%1").arg(offset + 100);
            const qlonglong id = addPerson(*m_db, name, QStringLiteral("Test"));
            // Only month and day matter for the reminder, so every birth year is 1970.
            addOccasion(*m_db, id, QDate(1970, day.month(), day.day()), QStringLiteral("Birthday"));
            // Days from today to the day in this year, as the report's query counts them.
            const int reminderDays = int(today.daysTo(QDate(today.year(), day.month(), day.day())));
            // This is the same condition occasionFormula(5) writes for the engine.
            if ((reminderDays >= 0 && reminderDays <= 5) || reminderDays <= -360)
                expectedOccasions << name + QStringLiteral(" Test");
            // FollowUpDate is the actual day with its own year, so a task's reminder days equal
            // its offset.
            addRow(*m_db, QStringLiteral("TblToDoList"),
                   {{"Description", QStringLiteral("Task%1").arg(offset + 100)}, {"FollowUpDate", day}});
            // Every offset up to 5, negative ones included, is expected, matching
            // appointmentFormula's missing lower bound.
            if (offset <= 5)
                expectedAppointments << QStringLiteral("Task%1").arg(offset + 100);
        }
        Q_UNUSED(yearStart);
        const QString occasions = pdf::text(render(QStringLiteral("CurrOcc.rpt"), occasionFormula(5)));
        const QString appointments = pdf::text(render(QStringLiteral("CurrAppt.rpt"), appointmentFormula(5)));
        // Presence is compared both ways, so an extra person or task fails just as a missing one
        // does.
        for (int offset = -12; offset <= 12; ++offset) {
            const QString person = QStringLiteral("Person%1 Test").arg(offset + 100);
            QCOMPARE(occasions.contains(person), expectedOccasions.contains(person));
            const QString task = QStringLiteral("Task%1").arg(offset + 100);
            QCOMPARE(appointments.contains(task), expectedAppointments.contains(task));
        }
    }

    // One data row per entry in kSheets, named after its template file.
    void labelsSitInsideTheirLabels_data()
    {
        QTest::addColumn<int>("sheet");
        for (int i = 0; i < kSheets.size(); ++i)
            QTest::newRow(qPrintable(kSheets[i].file)) << i;
    }
    // Two sheets, the second partly filled: each person's words inside the label the sheet
    // has for them, across and then down, within half a millimetre.
    void labelsSitInsideTheirLabels()
    {
        QFETCH(int, sheet);
        const Sheet &s = kSheets[sheet];
        const int perSheet = s.columns * s.rows;
        // perSheet + 3 people fill the first page and put three on the second: 33 on a 3-by-10
        // sheet.
        labelPeople(perSheet + 3, QStringLiteral("Label"));
        // This person lacks the label mark, so no word of theirs may appear.
        addPerson(*m_db, QStringLiteral("Nolabel"), QStringLiteral("Person"));

        const QString pdf = render(s.file);
        QCOMPARE(pdf::pages(pdf), 2);
        const QList<pdf::Word> words = pdf::words(pdf);
        int found = 0;
        for (const pdf::Word &word : words) {
            QVERIFY2(!word.text.contains(QLatin1String("Nolabel")), "a person without the label mark printed");
            if (!word.text.startsWith(QLatin1String("Label")))
                continue;
            ++found;
            // The digits after "Label" give the 1-based insertion number. Label032 on a 30-label
            // sheet is index 31, page 2, slot 1, which is column 1, row 0: x = (0.15625 + 2.78125)
            // * 72 = 211.5 pt and y = 0.5 * 72 = 36 pt.
            const int index = word.text.mid(5).toInt() - 1;
            const int slot = index % perSheet;
            QCOMPARE(word.page, index / perSheet + 1);
            // Across then down: slot % columns is the column and slot / columns the row.
            const QRectF label((s.left + (slot % s.columns) * s.pitchX) * kInch,
                               (s.top + (slot / s.columns) * s.pitchY) * kInch, s.width * kInch, s.height * kInch);
            const QRectF allowed = label.adjusted(-kHalfMillimetre, -kHalfMillimetre, kHalfMillimetre, kHalfMillimetre);
            QVERIFY2(allowed.contains(word.box),
                     qPrintable(QStringLiteral("%1 at %2,%3-%4,%5 outside its label")
                                    .arg(word.text)
                                    .arg(word.box.left())
                                    .arg(word.box.top())
                                    .arg(word.box.right())
                                    .arg(word.box.bottom())));
        }
        // Each labelled person's surname is a single word, so this count shows that no one was
        // lost or printed twice.
        QCOMPARE(found, perSheet + 3);
    }

    // Names of 200 characters and empty address fields: the text is made smaller and then
    // shortened, and no word leaves the label; an empty field leaves no blank line.
    void longNamesAndEmptyFieldsStayInTheirLabel()
    {
        const QString longName = QString(QLatin1Char('W')).repeated(200);
        addPerson(*m_db, QStringLiteral("Averylongfirstname"), longName,
                  {{"Address1", QString(QLatin1Char('A')).repeated(30)},
                   {"City", QStringLiteral("Springfield")},
                   {"IncludeInLabelsReport", 1}});
        addPerson(*m_db, QStringLiteral("Bea"), QStringLiteral("Short"),
                  {{"City", QStringLiteral("Shelbyville")}, {"IncludeInLabelsReport", 1}});
        // The first sheet is 3 by 10 labels, each 2.625 by 1 inch.
        const Sheet &s = kSheets[0];
        const QList<pdf::Word> words = pdf::words(render(s.file));
        QVERIFY(!words.isEmpty());
        for (const pdf::Word &word : words) {
            // The long name's person sorts second (W after S): the second label of the sheet.
            const int slot = word.text.startsWith(QLatin1String("Bea")) || word.text == QLatin1String("Short")
                    || word.text.startsWith(QLatin1String("Shelbyville"))
                ? 0
                : 1;
            // The row is always 0, because two people fill only the first two labels.
            const QRectF label((s.left + slot * s.pitchX) * kInch, s.top * kInch, s.width * kInch, s.height * kInch);
            QVERIFY2(
                label.adjusted(-kHalfMillimetre, -kHalfMillimetre, kHalfMillimetre, kHalfMillimetre).contains(word.box),
                qPrintable(word.text));
        }
        // Bea's label: her name, then at once her city (no blank lines for the empty address).
        const auto box = [&](const QString &text) {
            for (const pdf::Word &word : words)
                if (word.text.startsWith(text))
                    return word.box;
            return QRectF();
        };
        // Without this check, a missing Bea would give a null box and make the gap comparison
        // below meaningless.
        QVERIFY(!box(QStringLiteral("Bea")).isNull());
        // Boxes measure downward from the page top, so this is the gap below Bea's name. Under 4
        // points means Shelbyville sits on the next line; an empty line in between would push it
        // further down.
        QVERIFY(box(QStringLiteral("Shelbyville")).top() - box(QStringLiteral("Bea")).bottom() < 4);
    }

    // Names in other scripts print through the fonts' fallback, and sort by their letters.
    void namesInEveryScriptPrint()
    {
        // Cyrillic, Greek, Chinese, Arabic and accented Latin names.
        addPerson(*m_db, QStringLiteral("Иван"), QStringLiteral("Петров"));
        addPerson(*m_db, QStringLiteral("Νίκος"), QStringLiteral("Παπαδόπουλος"));
        addPerson(*m_db, QStringLiteral("伟"), QStringLiteral("王"));
        addPerson(*m_db, QStringLiteral("محمد"), QStringLiteral("علي"));
        addPerson(*m_db, QStringLiteral("Émile"), QStringLiteral("Ölund"));
        const QString text = pdf::text(render(QStringLiteral("AddressBook.rpt")));
        // The Arabic name is left out here and checked on its own below.
        for (const char *name : {"Петров", "Παπαδόπουλος", "王", "Ölund"})
            QVERIFY2(text.contains(QString::fromUtf8(name)), name);
        // Arabic comes out of the PDF in its joined presentation forms, in the order drawn.
        const QString arabic = text.normalized(QString::NormalizationForm_KC);
        QVERIFY2(arabic.contains(QStringLiteral("محمد")) || arabic.contains(QStringLiteral("دمحم")), qPrintable(text));
    }

    // Many people: several pages, each numbered, every person whole on one page.
    void aRowNeverSplitsAcrossPages()
    {
        // 150 people, each with five numbered fields, enough for more than three pages; the
        // surnames are padded to three digits.
        m_db->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
            "INSERT INTO TblNameAddress (FirstName, LastName, Address1, Address2, City, Country, HomePhone) "
            "SELECT 'First' || i, 'Last' || printf('%03d', i), 'Street' || i, 'Floor' || i, 'Town' || i, "
            "'Country' || i, '555-' || i FROM n"));
        const QString pdf = render(QStringLiteral("AddressBook.rpt"));
        const int pages = pdf::pages(pdf);
        QVERIFY(pages > 3);
        QSet<int> seen;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdf::text(pdf, page);
            // Each page must carry its own page number.
            QVERIFY(text.contains(QStringLiteral("Page %1").arg(page)));
            for (int i = 1; i <= 150; ++i) {
                // The trailing newline or space stops First1 from matching inside First15 or
                // First150.
                if (!text.contains(QStringLiteral("First%1\n").arg(i))
                    && !text.contains(QStringLiteral("First%1 ").arg(i)))
                    continue;
                seen.insert(i);
                // The rest of that person's fields must be on the same page as the name.
                for (const QString &part : {QStringLiteral("Street%1"), QStringLiteral("Floor%1"),
                                            QStringLiteral("Town%1"), QStringLiteral("Country%1")})
                    QVERIFY2(text.contains(part.arg(i)),
                             qPrintable(part.arg(i) + QStringLiteral(" not with its name")));
            }
        }
        // Every one of the 150 people was found on some page.
        QCOMPARE(seen.size(), 150);
    }

    void brokenTemplatesAndFormulasAreReported_data()
    {
        QTest::addColumn<QByteArray>("text"); // empty: no file at all
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("fragment");
        // A valid template shared by the formula rows, so their errors can only come from the
        // formula.
        const QByteArray good = "source TblNameAddress\ndetail\ncolumn 100%\ntext \"{FirstName}\"\n";
        QTest::newRow("missing") << QByteArray() << QString() << mv::ReportErr::TemplateMissing
                                 << QStringLiteral("Cannot open the report template");
        QTest::newRow("empty") << QByteArray("\n  \n# nothing\n") << QString() << mv::ReportErr::TemplateInvalid
                               << QStringLiteral("the template is empty");
        // The explicit length keeps the leading zero byte, which a plain char* constructor would
        // treat as the end of the string.
        QTest::newRow("garbled") << QByteArray("\x00\x01\xff\xfe garbage", 13) << QString()
                                 << mv::ReportErr::TemplateInvalid << QStringLiteral("no text");
        QTest::newRow("unknown word") << QByteArray("source TblNameAddress\nfrobnicate 3\n") << QString()
                                      << mv::ReportErr::TemplateInvalid
                                      << QStringLiteral("line 2: unknown word \"frobnicate\"");
        QTest::newRow("no source") << QByteArray("detail\ncolumn 100%\ntext \"x\"\n") << QString()
                                   << mv::ReportErr::TemplateInvalid << QStringLiteral("names no source");
        // Line numbers in descriptions count from 1; the unclosed quotation mark is on the fourth
        // line.
        QTest::newRow("unclosed text") << QByteArray("source TblNameAddress\ndetail\ncolumn 100%\ntext \"{FirstName}\n")
                                       << QString() << mv::ReportErr::TemplateInvalid
                                       << QStringLiteral("line 4: a text has no closing quotation mark");
        QTest::newRow("unknown field") << QByteArray("source TblNameAddress\ndetail\ncolumn 100%\ntext \"{Shoe}\"\n")
                                       << QString() << mv::ReportErr::UnknownField << QStringLiteral("{Shoe}");
        // An unknown source is reported with the general mv::Err::ObjectNotFound, not a report
        // error number.
        QTest::newRow("unknown source") << QByteArray("source TblShoes\ndetail\ncolumn 100%\ntext \"{Shoe}\"\n")
                                        << QString() << mv::Err::ObjectNotFound << QStringLiteral("TblShoes");
        // Three 4-inch labels at a 4.1-inch pitch span 2 * 4.1 + 4 = 12.2 inches across.
        QTest::newRow("labels off the sheet")
            << QByteArray(
                   "source TblNameAddress\nlabels\nlabel 4in 1in\ngrid 3 10\npitch 4.1in 1in\ntext \"{FirstName}\"\n")
            << QString() << mv::ReportErr::TemplateInvalid << QStringLiteral("do not fit on the sheet");
        // With no pitch line, three 2-inch labels across are expected to be reported as
        // overlapping.
        QTest::newRow("labels overlapping")
            << QByteArray("source TblNameAddress\nlabels\nlabel 2in 1in\ngrid 3 10\ntext \"{FirstName}\"\n")
            << QString() << mv::ReportErr::TemplateInvalid << QStringLiteral("the labels overlap");
        // The fragment is empty, and every string contains the empty string, so only the error
        // number is checked.
        QTest::newRow("formula syntax") << good << QStringLiteral("({TblNameAddress.NameID} >= ")
                                        << mv::ReportErr::FormulaInvalid << QString();
        QTest::newRow("formula unknown field") << good << QStringLiteral("{TblNameAddress.Shoe} = 1")
                                               << mv::ReportErr::UnknownField << QStringLiteral("Shoe");
        QTest::newRow("text in a numeric comparison") << good << QStringLiteral("{TblNameAddress.FirstName} > 5")
                                                      << mv::ReportErr::FormulaType << QStringLiteral("FirstName");
    }
    void brokenTemplatesAndFormulasAreReported()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, formula);
        QFETCH(int, number);
        QFETCH(QString, fragment);
        // Gives the templates a row to print, so no error can come from an empty table.
        addPerson(*m_db, QStringLiteral("Ann"), QStringLiteral("Lee"));
        // The "missing" row writes nothing, so loading Broken.rpt fails to find a file.
        if (!text.isEmpty())
            writeTemplate(QStringLiteral("Broken.rpt"), text);
        QString description;
        QCOMPARE(errorOfRender(QStringLiteral("Broken.rpt"), formula, &description), number);
        QVERIFY2(description.contains(fragment), qPrintable(description));
        // A failed run must not leave a complete or partial PDF behind.
        QVERIFY2(!QFile::exists(pdfPath(QStringLiteral("Broken.rpt"))), "a failed run left a PDF file");
    }

    // A label sheet with no one marked prints nothing rather than an empty sheet of labels.
    void labelsWithNoOneMarkedPrintNothing()
    {
        // Ann is added without the label mark that the other label tests set.
        addPerson(*m_db, QStringLiteral("Ann"), QStringLiteral("Lee"));
        QString description;
        // The engine must raise an error instead of writing a PDF, and its description names the
        // setting the user has to turn on.
        QCOMPARE(errorOfRender(QStringLiteral("Av5160.rpt"), {}, &description), mv::ReportErr::NothingToPrint);
        QVERIFY(description.contains(QStringLiteral("Include when printing mailing labels")));
    }

    // Tests FieldText alone, without the database. The city rows show that separator text next to
    // an empty field is dropped with it: "Paris, 75001" keeps the comma, while "IL 62704" loses
    // it.
    void fieldTextsLeaveOutWhatIsEmpty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");
        const QString cityLine = QStringLiteral("{City}, {State} {Zip}");
        QTest::newRow("all") << cityLine << QVariantMap {{"City", "Springfield"}, {"State", "IL"}, {"Zip", "62704"}}
                             << "Springfield, IL 62704";
        QTest::newRow("no state") << cityLine << QVariantMap {{"City", "Paris"}, {"Zip", "75001"}} << "Paris, 75001";
        QTest::newRow("no city") << cityLine << QVariantMap {{"State", "IL"}, {"Zip", "62704"}} << "IL 62704";
        QTest::newRow("nothing") << cityLine << QVariantMap {} << "";
        QTest::newRow("label before") << "Home: {Phone}" << QVariantMap {} << "";
        QTest::newRow("label with value") << "Home: {Phone}" << QVariantMap {{"Phone", "555"}} << "Home: 555";
        QTest::newRow("name without middle")
            << "{First} {Middle} {Last}" << QVariantMap {{"First", "Ann"}, {"Last", "Lee"}} << "Ann Lee";
        QTest::newRow("plain") << "Memvora" << QVariantMap {} << "Memvora";
        // A pattern after the colon formats the date. Without one, the date prints as day, month
        // name and year.
        QTest::newRow("date") << "{D:d MMMM}" << QVariantMap {{"D", "1980-12-14"}} << "14 December";
        QTest::newRow("date default") << "{D}" << QVariantMap {{"D", "1980-12-14"}} << "14 December 1980";
        QTest::newRow("yes/no") << "{Done:yesno}" << QVariantMap {{"Done", 1}} << "Yes";
        // A date to remember whose year is unknown prints without the year; nothing counts years from it.
        QTest::newRow("year unknown") << "{D:d MMMM yyyy}" << QVariantMap {{"D", "1604-03-14"}} << "14 March";
        QTest::newRow("year unknown, default") << "{D}" << QVariantMap {{"D", "1604-03-14"}} << "14 March";
        // A yearless 29 February must still print its day and month.
        QTest::newRow("year unknown, 29 February")
            << "{D:ddd d MMM yyyy}" << QVariantMap {{"D", "1604-02-29"}} << "29 Feb";
        // When the year is unknown, the literal "Since" goes with it and nothing is printed.
        QTest::newRow("year unknown, year alone") << "Since {D:yyyy}" << QVariantMap {{"D", "1604-03-14"}} << "";
        // A date value built by YearlessDate::make must print the same as its text form.
        QTest::newRow("year unknown, stored as a date")
            << "{D:MMMM d, yyyy}" << QVariantMap {{"D", mv::YearlessDate::make(3, 14)}} << "March 14";
        QTest::newRow("year known") << "Since {D:yyyy}" << QVariantMap {{"D", "1990-03-14"}} << "Since 1990";
    }
    void fieldTextsLeaveOutWhatIsEmpty()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        const mv::FieldText fieldText = mv::FieldText::parse(text);
        // QVariantMap::value returns an invalid QVariant for an absent key, which these rows use
        // to mean an empty field.
        QCOMPARE(fieldText.render([&](const QString &field) { return values.value(field); }), expected);
    }

    // The maintainers' tool: a PDF for any template, failures on standard error.
    void mvdbRendersReports()
    {
        addPerson(*m_db, QStringLiteral("Ann"), QStringLiteral("Lee"));
        // Closes the database before the separate mvdb process opens the same directory.
        m_db.reset();
        QProcess mvdb;
        const QString program = TestProgramDir::programBin() + QStringLiteral("/mvdb");
        const QString pdf = m_dir->file(QStringLiteral("out.pdf"));
        mvdb.start(program, {"--dir", m_dir->path(), "report", templatePath("AddressBook.rpt"), "--pdf", pdf});
        // Waits up to 60 seconds for the tool to finish.
        QVERIFY(mvdb.waitForFinished(60000));
        QCOMPARE(mvdb.exitCode(), 0);
        QVERIFY(pdf::text(pdf).contains(QStringLiteral("Lee, Ann")));

        // A formula that breaks off after its operator must make the tool exit with 1, print the
        // error on standard error and write no PDF.
        mvdb.start(program,
                   {"--dir", m_dir->path(), "report", templatePath("CurrOcc.rpt"), "--formula",
                    "{QrySpecOccReminderRpt.ReminderDays} >", "--pdf", m_dir->file("bad.pdf")});
        QVERIFY(mvdb.waitForFinished(60000));
        QCOMPARE(mvdb.exitCode(), 1);
        QVERIFY(QString::fromUtf8(mvdb.readAllStandardError()).contains(QStringLiteral("Error 20503")));
        QVERIFY(!QFile::exists(m_dir->file("bad.pdf")));
    }
};

int main(int argc, char *argv[])
{
    // Rendering text to PDF needs Qt's font support, which QGuiApplication provides. qExec runs
    // every test slot and returns nonzero if any fail.
    QGuiApplication app(argc, argv);
    TestReportEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportengine.moc"
