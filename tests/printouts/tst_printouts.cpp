// The printouts window and the report runner the other windows print through, on a real data
// base copy with the delivered report templates.

#include "printouts/FrmPrintouts.h"
#include "printouts/ReportPreview.h"
#include "printouts/engine/ReportErrors.h"
#include "tests/addressbook/EditorTestBase.h"
#include "tests/printouts/PdfReading.h"
#include "tests/support/MessageChecks.h"
#include "todolist/FrmToDoList.h"
#include "ui/Help.h"
#include "ui/Printer.h"
#include "ui/ReportRunner.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest>

#include <memory>

using namespace mv;

namespace {

// The text the window shows when Preview or Print finds no usable choice: no option picked, or a
// label type matching no entry. Several tests compare the single logged message against it.
const QString kSelectFirst = QStringLiteral("Please select a valid option first");

// The selection formula option 4 should produce with the 5 look-ahead days set in init(). The day
// count appears twice: as the upper bound of the 0..5 range, and inside -(365-5), which takes days
// at or below -360. reminderSelectionsFollowTheLookAheadDays shows 30 substituted in both places.
const QString kOccasionsFormulaD5 =
    QStringLiteral("({QrySpecOccReminderRpt.ReminderDays} >= 0 and {QrySpecOccReminderRpt.ReminderDays} <= 5)  Or "
                   "({QrySpecOccReminderRpt.ReminderDays} <= -(365-5))");
// The formula option 5 should produce with 7 look-ahead days. It has no lower bound, so negative
// reminder days (overdue entries) also pass. todaysRemindersPrintWhatIsDue relies on this to find
// the overdue tax return.
const QString kAppointmentsFormulaD7 = QStringLiteral("({QryToDoListReminderRpt.ReminderDays} <= 7)");

// The size of a PDF file's pages as pdfinfo gives it, e.g. "612 x 792 pts (letter)".
QString pdfPageSize(const QString &path)
{
    // Runs pdfinfo and waits up to 60 seconds for it. If the tool is absent or fails, the output
    // is empty and the match yields an empty string, which the caller's startsWith check then
    // rejects while printing that empty value.
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(60000);
    // Static, so the pattern is compiled once however many times the helper runs. The capture
    // takes everything after "Page size:" up to the end of that line.
    static const QRegularExpression line(QStringLiteral("Page size:\\s+([^\\n]+)"));
    return line.match(QString::fromUtf8(process.readAllStandardOutput())).captured(1).trimmed();
}

// The preview windows open on the screen.
QList<QPrintPreviewDialog *> previews()
{
    // Only visible top-level widgets carrying the preview object name, which cast to
    // QPrintPreviewDialog, are counted. A preview that is closed or still hidden does not count.
    QList<QPrintPreviewDialog *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(ReportPreview::kObjectName) && w->isVisible())
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(w))
                found << dialog;
    return found;
}

void closePreviews()
{
    // Closes every visible preview. It is used in cleanup() and wherever a test must start the
    // next step with no preview open.
    for (QPrintPreviewDialog *dialog : previews())
        dialog->close();
    // Runs pending deleteLater requests now, so a dialog scheduled for deletion on close is gone
    // before the next check or test, rather than lingering until the event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The print dialog answered with "print to this PDF file".
void answerPrintToPdf(const QString &path)
{
    // Queues one accepted answer for the next print dialog. The lambda adjusts the printer as a
    // user would, sending the output to a PDF at path, which it captures by value. An empty queue
    // answers "cancel", as runnerUsesTheWindowHiddenAndClearsTheState shows.
    CommonDialogs::queuePrinterAnswer(true, [path](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    });
}

} // namespace

// On the name editor's fixture: the editor prints through the printouts window too.
class TstPrintouts : public EditorTestBase {
    Q_OBJECT

private:
    // A QPointer, so it turns null once the window is destroyed. That lets cleanup() delete it
    // safely even after a test closed it, and lets closeClearsTheReportStateAndKeepsThePlace check
    // the destruction.
    QPointer<FrmPrintouts> m_printouts;
    // The program printer's page layout, taken once in initTestCase(). cleanup() restores it, so a
    // page size or orientation set by one test does not carry into the next.
    QPageLayout m_initialLayout;

    static ProgramState &state() { return ProgramState::instance(); }

    // Builds the window through the catalog factory registered in initTestCase(), shows it at
    // 700x560 and waits until it is exposed. A window that never shows only logs a warning, and
    // the later checks report the failure.
    FrmPrintouts *open()
    {
        m_printouts = static_cast<FrmPrintouts *>(WindowCatalog::load(QStringLiteral("FrmPrintouts")));
        m_printouts->showNormal();
        m_printouts->resize(700, 560);
        if (!QTest::qWaitForWindowExposed(m_printouts))
            qWarning("the printouts window did not show");
        return m_printouts;
    }

    // Finds a child of the printouts window by object name. A missing child logs its name and
    // returns null, so the warning says which part was absent before the caller uses the pointer.
    template<class W = QWidget> W *part(const QString &name) const
    {
        W *w = m_printouts->findChild<W *>(name);
        if (!w)
            qWarning("no child %s", qPrintable(name));
        return w;
    }
    // Options are the radio buttons OptReport_0 to OptReport_11, in caption order: 0 is mailing
    // labels, 4 and 5 are the two reminders.
    QRadioButton *option(int index) const { return part<QRadioButton>(QStringLiteral("OptReport_%1").arg(index)); }
    QComboBox *labelTypes() const { return part<QComboBox>(QStringLiteral("cmbLabelTypes")); }
    QGroupBox *frameLabel() const { return part<QGroupBox>(QStringLiteral("FrameLabel")); }
    QAction *command(const QString &name) const { return part<QAction>(name); }
    // The PDF goes into the fixture's directory m_dir, the same place the report templates are
    // looked up.
    QString pdfPath() const { return m_dir->file(QStringLiteral("printout.pdf")); }

    void addPeople()
    {
        // Annabel has IncludeInLabelsReport = 1 and Rahul has 0 and an empty e-mail. So the label
        // sheets should print only Annabel, while the address book prints both.
        sql(QStringLiteral(
            "INSERT INTO TblNameAddress (FirstName, LastName, Address1, City, State_Region, PostalCode, HomePhone, "
            "EmailAddress, IncludeInLabelsReport) VALUES "
            "('Annabel', 'Quillfeather', '12 Orchard Lane', 'Dublin', 'Leinster', 'D02', '555-0101', "
            "'annabel@example.org', 1), "
            "('Rahul', 'Mehtasingh', '4 Mill Road', 'Leeds', 'Yorkshire', 'LS1', '555-0188', '', 0)"));
    }

    // Four people with one occasion each, and three appointments: seen from 29 December, two
    // occasions are due within 5 days (one of them early next year) and two are not; two
    // appointments are due within 7 days (one of them overdue) and one is not.
    void addOccasionsAndAppointments()
    {
        // Fixed NameIDs 11 to 14, so the occasion rows below can refer to these people.
        sql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName, LastName) VALUES "
                           "(11, 'Annabel', 'Quillfeather'), (12, 'Rahul', 'Mehtasingh'), "
                           "(13, 'Cora', 'Brightwater'), (14, 'Dmitri', 'Olvansky')"));
        // Traced from 29 December: 31 December is 2 days ahead, 2 January is 4 days ahead in the
        // next year, 20 December has passed, and 10 January is 12 days ahead. So with 5 look-ahead
        // days only Quillfeather and Mehtasingh are due.
        sql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) VALUES "
                           "(11, '1990-12-31', 'Birthday'), (12, '1985-01-02', 'Birthday'), "
                           "(13, '1980-12-20', 'Birthday'), (14, '1980-01-10', 'Anniversary')"));
        // Traced from 29 December 2026: 3 January 2027 is 5 days ahead (within 7), 1 December is
        // overdue, and 20 January is 22 days ahead. The callers pin the clock to that date first,
        // because init() starts the program on 11 December.
        sql(QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, Completed) VALUES "
                           "('2026-11-01', 'Dentist appointment', '2027-01-03', 0), "
                           "('2026-11-01', 'Overdue tax return', '2026-12-01', 0), "
                           "('2026-11-01', 'Holiday trip', '2027-01-20', 0)"));
    }

    // Prints the chosen printout to the PDF file and gives its text; fails on any message.
    QString printToPdf()
    {
        // Removes any earlier output first, so a PDF left by a previous print cannot pass for this
        // one.
        QFile::remove(pdfPath());
        // The answer must be queued before printReport(), because the print dialog opens inside
        // that call.
        answerPrintToPdf(pdfPath());
        m_printouts->printReport();
        // Logs the first message's text, so a failing check shows why nothing printed.
        if (!Messages::log().isEmpty())
            qWarning("%s", qPrintable(Messages::log().first().text));
        // Any message yields an empty string, which makes every contains() check in the caller
        // fail.
        return Messages::log().isEmpty() ? pdf::text(pdfPath()) : QString();
    }

    // Requires exactly one message, an OK-only information box with the given text and title, and
    // exactly one beep alongside it.
    void verifyOnlyMessage(const QString &text, const QString &title)
    {
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), text, Msg::OkOnly, Msg::Information, title);
        QCOMPARE(Messages::beeps(), 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the factory once for the whole run. Both open() and ReportRunner obtain the
        // window through WindowCatalog with this name.
        WindowCatalog::registerWindow(QStringLiteral("FrmPrintouts"), [] { return new FrmPrintouts; });
        m_initialLayout = Printer::instance().pageLayout();
    }

    void init()
    {
        // Every test starts on 11 December 2026. The 5 and 7 look-ahead days set next match
        // kOccasionsFormulaD5 and kAppointmentsFormulaD7.
        prepareProgram(QDate(2026, 12, 11));
        state().occasionDays = 5;
        state().appointmentDays = 7;
        Messages::clearLog();
        CommonDialogs::clear();
    }

    void cleanup()
    {
        // Previews are closed before the window and program go, since a preview outlives the
        // printouts window, as previewShowsTheReportInItsOwnWindow shows.
        closePreviews();
        delete m_printouts;
        closeProgram();
        // The program printer persists across tests. Its output file, copy count and layout are
        // reset, so a PDF target or page setup from one test cannot affect the next.
        QPrinter &printer = Printer::instance();
        printer.setOutputFileName(QString());
        printer.setCopyCount(1);
        printer.setPageLayout(m_initialLayout);
        CommonDialogs::clear();
    }

    // ---- the window as the user sees it ------------------------------------------------------

    void windowShowsTheOptionsAndTheLabelTypes()
    {
        open();
        QCOMPARE(m_printouts->windowTitle(), QStringLiteral("Printouts"));
        QCOMPARE(Help::topic(m_printouts), 1008);
        QCOMPARE(part<QGroupBox>(QStringLiteral("FrameOptions"))->title(),
                 QStringLiteral("Select from the following options"));
        // The order matters: option(i) is checked against captions[i].
        const QStringList captions = {"Mailing labels",
                                      "Address book",
                                      "Occasions for the year",
                                      "Appointments/To do list",
                                      "Today's occasions reminder",
                                      "Today's appointments reminder",
                                      "Current month occasions",
                                      "Current month appointments",
                                      "Next month occasions",
                                      "Next month appointments",
                                      "Anniversary Symbols",
                                      "Birth Stones && Flowers"}; // a button shows "&&" as one ampersand
        // On opening, all twelve options are visible and none is checked.
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(option(i)->text(), captions[i]);
            QVERIFY(!option(i)->isChecked());
            QVERIFY(option(i)->isVisible());
        }

        QCOMPARE(frameLabel()->title(), QStringLiteral("Select label type"));
        // The label frame stays hidden until mailing labels (option 0) is chosen.
        QVERIFY(!frameLabel()->isVisible());
        QStringList entries;
        for (int i = 0; i < labelTypes()->count(); ++i)
            entries << labelTypes()->itemText(i);
        // The entry order matches the template list in labelTypeTakesItsTemplate_data index for
        // index.
        QCOMPARE(
            entries,
            (QStringList {"Return Address (Avery 5267)", "Address (Avery 5160)", "Address (Avery 5260)",
                          "Address (Avery 5161)", "Address (Avery 5261)", "Address (Avery 5162)",
                          "Address (Avery 5262)", "Address/Shipping (Avery 5163)", "Address/Shipping (Avery 5164)",
                          "Clear Address (Avery 5660)", "Clear Address (Avery 5662)", "Clear Address (Avery 5663)"}));
        // Being editable, the box can hold text that matches no entry;
        // labelTypeMatchingNoEntryAsksForAnOption covers that case.
        QVERIFY(labelTypes()->isEditable());
    }

    void toolbarAndMenusCarryTheirCommands()
    {
        open();
        auto *toolbar = part<QToolBar>(QStringLiteral("tbPrintouts"));
        QStringList keys, tips;
        // Separators are skipped, so only the four commands are compared, each of which must have
        // an icon.
        for (QAction *tool : toolbar->actions()) {
            if (tool->isSeparator())
                continue;
            keys << tool->objectName();
            tips << tool->toolTip();
            QVERIFY(!tool->icon().isNull());
        }
        QCOMPARE(keys, (QStringList {"Preview", "Print", "Close", "Help"}));
        QCOMPARE(tips, (QStringList {"Print Preview", "Print", "Close", "Help"}));

        const QList<QPair<const char *, const char *>> items = {{"mnuFilePrintSetup", "Printer set&up"},
                                                                {"mnuPrintPreview", "Print Pre&view"},
                                                                {"mnuFilePrint", "&Print..."},
                                                                {"mnuFileClose", "&Close"},
                                                                {"mnuFileExit", "E&xit"},
                                                                {"mnuHelpContents", "&Contents"},
                                                                {"mnuHelpSearch", "&Search for Help On..."},
                                                                {"mnuHelpTechSup", "&Technical Support..."},
                                                                {"mnuHelpAbout", "About Memvora..."}};
        // Each menu command is found by object name and must be enabled, even before any option is
        // chosen; Print then only beeps, as printBeforeAnyOptionOnlyBeeps shows.
        for (const auto &[name, caption] : items) {
            QAction *item = command(QLatin1String(name));
            QVERIFY2(item, name);
            QCOMPARE(item->text(), QLatin1String(caption));
            QVERIFY(item->isEnabled());
        }
        auto *file = part<QMenu>(QStringLiteral("mnuFile"));
        QStringList fileItems;
        // The File menu keeps its command order, separators aside.
        for (QAction *item : file->actions())
            if (!item->isSeparator())
                fileItems << item->objectName();
        QCOMPARE(fileItems,
                 (QStringList {"mnuFilePrintSetup", "mnuPrintPreview", "mnuFilePrint", "mnuFileClose", "mnuFileExit"}));
    }

    // The frames stand in the middle of the window, never under the toolbar, the label type
    // just below the options.
    void framesFollowTheWindowSize_data()
    {
        QTest::addColumn<QSize>("size");
        // One size leaves room around the frames. The other is smaller than the frames, so the
        // clamps in the layout formula apply.
        QTest::newRow("large") << QSize(1000, 800);
        QTest::newRow("small") << QSize(200, 200);
    }

    void framesFollowTheWindowSize()
    {
        QFETCH(QSize, size);
        open();
        m_printouts->resize(size);
        auto *area = m_printouts->centralWidget();
        auto *options = part<QGroupBox>(QStringLiteral("FrameOptions"));
        // However small the window, the frames fit in it.
        QTRY_VERIFY(area->height() > frameLabel()->geometry().bottom());
        QVERIFY(area->width() > options->geometry().right());
        // Centring with clamps. With an area 1000 wide and frames 400 wide, x = 300. When the
        // frames are wider than the area, the negative result becomes 0, and vertically the top
        // never goes above 10.
        QCOMPARE(options->x(), std::max(0, (area->width() - options->width()) / 2));
        QCOMPARE(options->y(), std::max(10, (area->height() - options->height()) / 2));
        QCOMPARE(frameLabel()->x(), options->x());
        // bottom() is the last row of the options frame, so the label frame's top sits at bottom()
        // + 1 + 10, leaving a 10-pixel gap.
        QCOMPARE(frameLabel()->y(), options->geometry().bottom() + 1 + 10);
    }

    // ---- the choice -------------------------------------------------------------------------

    void optionsChooseTheirTemplateAndSelection_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("formula");
        // Entry 0 stays empty and the loop starts at 1. Mailing labels take their template from
        // the label type at print time, not on choosing (see mailingLabelsShowTheLabelTypes).
        const char *templates[] = {"",
                                   "AddressBook.rpt",
                                   "Occasions.rpt",
                                   "Appointments.rpt",
                                   "CurrOcc.rpt",
                                   "CurrAppt.rpt",
                                   "CurrMonthOcc.rpt",
                                   "CurrMonthAppt.rpt",
                                   "NextMonthOcc.rpt",
                                   "NextMonthAppt.rpt",
                                   "AnnivSymbols.rpt",
                                   "StonesFlowers.rpt"};
        for (int i = 1; i < 12; ++i) {
            // Only the two reminders (4 and 5) have a formula; every other option expects an empty
            // one.
            const QString formula = i == 4 ? kOccasionsFormulaD5 : i == 5 ? kAppointmentsFormulaD7 : QString();
            QTest::newRow(templates[i]) << i << QString::fromLatin1(templates[i]) << formula;
        }
    }

    // Each option takes its template and its own selection, also right after one of the two
    // reminder lists chose a selection of its own.
    void optionsChooseTheirTemplateAndSelection()
    {
        QFETCH(int, index);
        QFETCH(QString, templateName);
        QFETCH(QString, formula);
        open();
        // Picking a reminder first leaves a non-empty formula. The tested option must then replace
        // it, which also covers a reminder chosen right after the other reminder.
        for (int before : {4, 5}) {
            option(before)->click();
            QVERIFY(!m_printouts->selectionFormula().isEmpty());
            option(index)->click();
            QVERIFY(option(index)->isChecked());
            QCOMPARE(m_printouts->selectionFormula(), formula);
            // The template path is the file name inside the fixture directory, and the source is
            // always "Report File".
            QCOMPARE(state().reportFile, QDir(m_dir->path()).filePath(templateName));
            QCOMPARE(state().reportSource, QStringLiteral("Report File"));
            QVERIFY(!frameLabel()->isVisible());
        }
        // A caller's choice is the same handler, and shows on the window.
        option(0)->click();
        m_printouts->chooseOption(index);
        QVERIFY(option(index)->isChecked());
        QCOMPARE(m_printouts->selectionFormula(), formula);
        QVERIFY(!frameLabel()->isVisible());
        QVERIFY(Messages::log().isEmpty());
    }

    void reminderSelectionsFollowTheLookAheadDays()
    {
        state().occasionDays = 30;
        state().appointmentDays = 0;
        open();
        m_printouts->chooseOption(4);
        // With 30 days, the literal -(365-30) appears unevaluated in the formula text, just as
        // -(365-5) does for 5 days.
        QCOMPARE(m_printouts->selectionFormula(),
                 QStringLiteral("({QrySpecOccReminderRpt.ReminderDays} >= 0 and {QrySpecOccReminderRpt.ReminderDays} "
                                "<= 30)  Or ({QrySpecOccReminderRpt.ReminderDays} <= -(365-30))"));
        m_printouts->chooseOption(5);
        // With 0 days, only entries due today or overdue pass.
        QCOMPARE(m_printouts->selectionFormula(), QStringLiteral("({QryToDoListReminderRpt.ReminderDays} <= 0)"));
    }

    void mailingLabelsShowTheLabelTypes()
    {
        open();
        // Option 1 records the address-book path, to show that choosing labels leaves reportFile
        // as it was.
        option(1)->click();
        const QString addressBook = state().reportFile;
        option(0)->click();
        QVERIFY(frameLabel()->isVisible());
        QCOMPARE(labelTypes()->currentText(), QStringLiteral("Return Address (Avery 5267)"));
        QCOMPARE(m_printouts->selectionFormula(), QString());
        QCOMPARE(state().reportSource, QStringLiteral("Report File"));
        // The sheet is taken when the labels print, from the text shown then.
        QCOMPARE(state().reportFile, addressBook);
        // Chosen again after typing, the first sheet comes back.
        labelTypes()->setEditText(QStringLiteral("Something else"));
        // Clicking option 0 again resets the edited text to the first entry.
        option(0)->click();
        QCOMPARE(labelTypes()->currentText(), QStringLiteral("Return Address (Avery 5267)"));
        option(2)->click();
        QVERIFY(!frameLabel()->isVisible());
    }

    void labelTypeTakesItsTemplate_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("templateName");
        const char *templates[] = {"Av5267.rpt", "Av5160.rpt", "Av5260.rpt", "Av5161.rpt", "Av5261.rpt", "Av5162.rpt",
                                   "Av5262.rpt", "Av5163.rpt", "Av5164.rpt", "Av5660.rpt", "Av5662.rpt", "Av5663.rpt"};
        for (int i = 0; i < 12; ++i)
            QTest::newRow(templates[i]) << i << QString::fromLatin1(templates[i]);
    }

    void labelTypeTakesItsTemplate()
    {
        QFETCH(int, entry);
        QFETCH(QString, templateName);
        open();
        option(0)->click();
        // The chosen entry decides the template only when the report runs, so reportFile is read
        // after previewReport().
        labelTypes()->setCurrentIndex(entry);
        m_printouts->previewReport();
        QCOMPARE(state().reportFile, QDir(m_dir->path()).filePath(templateName));
        // Only the "select first" message fails a row. Other messages from running the sheet do
        // not.
        for (const ShownMessage &m : Messages::log())
            QVERIFY2(m.text != kSelectFirst, qPrintable(m.text));
    }

    // ---- nothing to print ------------------------------------------------------------------

    void printBeforeAnyOptionOnlyBeeps()
    {
        open();
        // Print with no choice beeps once and does nothing else: no message, no dialog, no sound.
        // The menu command behaves the same, taking the beep count to 2.
        command(QStringLiteral("Print"))->trigger();
        QCOMPARE(Messages::beeps(), 1);
        QVERIFY(Messages::log().isEmpty());
        QVERIFY(CommonDialogs::shown().isEmpty());
        QVERIFY(Sound::played().isEmpty());
        command(QStringLiteral("mnuFilePrint"))->trigger();
        QCOMPARE(Messages::beeps(), 2);
        QVERIFY(Messages::log().isEmpty());
    }

    void previewBeforeAnyOptionAsksForOne()
    {
        open();
        // Preview with no choice asks for one with a message, unlike Print, which only beeps.
        command(QStringLiteral("Preview"))->trigger();
        verifyOnlyMessage(kSelectFirst, QStringLiteral("Printouts"));
        QVERIFY(previews().isEmpty());
        Messages::clearLog();
        command(QStringLiteral("mnuPrintPreview"))->trigger();
        verifyOnlyMessage(kSelectFirst, QStringLiteral("Printouts"));
    }

    void labelTypeMatchingNoEntryAsksForAnOption_data()
    {
        QTest::addColumn<bool>("print");
        QTest::addColumn<QString>("text");
        // Matching is exact. A different case or a trailing blank counts as no entry, as does an
        // unknown sheet or empty text.
        QTest::newRow("preview, unknown sheet") << false << QStringLiteral("Address (Avery 9999)");
        QTest::newRow("preview, empty") << false << QString();
        QTest::newRow("preview, other case") << false << QStringLiteral("address (avery 5160)");
        QTest::newRow("print, unknown sheet") << true << QStringLiteral("Address (Avery 9999)");
        QTest::newRow("print, trailing blank") << true << QStringLiteral("Address (Avery 5160) ");
    }

    void labelTypeMatchingNoEntryAsksForAnOption()
    {
        QFETCH(bool, print);
        QFETCH(QString, text);
        open();
        option(1)->click(); // an earlier choice does not print instead
        option(0)->click();
        labelTypes()->setEditText(text);
        if (print) {
            answerPrintToPdf(pdfPath());
            // For print, the dialog is still shown before the label check fails, and the queued
            // PDF answer must still produce no file.
            m_printouts->printReport();
            QCOMPARE(CommonDialogs::shown(), QStringList {"Print"});
        } else {
            m_printouts->previewReport();
        }
        verifyOnlyMessage(kSelectFirst, QStringLiteral("Printouts"));
        // After the failed run reportFile is empty: the earlier address-book choice does not print
        // instead.
        QCOMPARE(state().reportFile, QString());
        QVERIFY(!QFileInfo::exists(pdfPath()));
        QVERIFY(previews().isEmpty());
    }

    void cancelledPrintDialogPrintsNothing()
    {
        addPeople();
        open();
        option(1)->click();
        QPrinter &printer = Printer::instance();
        // The printer is pointed at the PDF beforehand, so a print despite the cancel would leave
        // a file, and the last check would see it.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath());
        CommonDialogs::queuePrinterAnswer(false);
        command(QStringLiteral("Print"))->trigger();
        QCOMPARE(CommonDialogs::shown(), QStringList {"Print"});
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(Messages::beeps(), 0);
        QVERIFY(!QFileInfo::exists(pdfPath()));
    }

    void printerSetupKeepsTheChoiceOnTheProgramPrinter()
    {
        open();
        // The accepted setup turns the page to landscape on the program printer. cleanup() puts
        // the initial layout back.
        CommonDialogs::queuePrinterAnswer(
            true, [](QPrinter &printer) { printer.setPageOrientation(QPageLayout::Landscape); });
        command(QStringLiteral("mnuFilePrintSetup"))->trigger();
        QCOMPARE(CommonDialogs::shown(), QStringList {"Printer setup"});
        QCOMPARE(Printer::instance().pageLayout().orientation(), QPageLayout::Landscape);
        // Cancelled, it changes nothing and says nothing.
        CommonDialogs::queuePrinterAnswer(false);
        command(QStringLiteral("mnuFilePrintSetup"))->trigger();
        QCOMPARE(Printer::instance().pageLayout().orientation(), QPageLayout::Landscape);
        QVERIFY(Messages::log().isEmpty());
    }

    // ---- failures ----------------------------------------------------------------------------

    void missingTemplateIsAPrintingError_data()
    {
        QTest::addColumn<bool>("print");
        QTest::newRow("preview") << false;
        QTest::newRow("print") << true;
    }

    void missingTemplateIsAPrintingError()
    {
        QFETCH(bool, print);
        open();
        option(2)->click();
        // The template chosen by option 2 is deleted, so the report engine cannot load it.
        QFile::remove(state().reportFile);
        if (print) {
            answerPrintToPdf(pdfPath());
            m_printouts->printReport();
        } else {
            m_printouts->previewReport();
        }
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage shown = Messages::log().first();
        // The message reads "Error: <code> - <description>". The code must be TemplateMissing.
        QVERIFY2(shown.text.startsWith(QStringLiteral("Error: %1 - ").arg(ReportErr::TemplateMissing)),
                 qPrintable(shown.text));
        // The text must be longer than a prefix of that length, so a description follows the code.
        QVERIFY(shown.text.size() > QStringLiteral("Error: 20500 - ").size());
        QCOMPARE(shown.title, QStringLiteral("Printing Error"));
        QCOMPARE(shown.icon, Msg::Information);
        QCOMPARE(Messages::beeps(), 1);
        QVERIFY(previews().isEmpty());
        QVERIFY(!QFileInfo::exists(pdfPath()));
    }

    // A template that reads well but names a field its data lacks fails as the report runs:
    // no preview window is left behind.
    void reportFailingAsItRunsIsAPrintingError_data() { missingTemplateIsAPrintingError_data(); }

    void reportFailingAsItRunsIsAPrintingError()
    {
        QFETCH(bool, print);
        addPeople();
        open();
        option(1)->click();
        QFile file(state().reportFile);
        // The address-book template is rewritten in place. The contains check first proves the
        // field is there, so the replacement really changes the file.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        QVERIFY(text.contains(QStringLiteral("{EmailAddress}")));
        text.replace(QStringLiteral("{EmailAddress}"), QStringLiteral("{NoSuchField}"));
        // Truncate drops the old content, so no bytes of the original remain after the new text.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        if (print) {
            answerPrintToPdf(pdfPath());
            m_printouts->printReport();
        } else {
            m_printouts->previewReport();
        }
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage shown = Messages::log().first();
        QVERIFY2(shown.text.startsWith(QStringLiteral("Error: %1 - ").arg(ReportErr::UnknownField)),
                 qPrintable(shown.text));
        // The message must carry both the UnknownField code and the unknown field's name.
        QVERIFY2(shown.text.contains(QStringLiteral("NoSuchField")), qPrintable(shown.text));
        QCOMPARE(shown.title, QStringLiteral("Printing Error"));
        QCOMPARE(Messages::beeps(), 1);
        QVERIFY(previews().isEmpty());
        QVERIFY(!QFileInfo::exists(pdfPath()));
    }

    // ---- printing and previewing (the report engine at work) ----------------------------------

    void addressBookPrintsToAPdfFile()
    {
        addPeople();
        open();
        option(1)->click();
        answerPrintToPdf(pdfPath());
        command(QStringLiteral("Print"))->trigger();
        QVERIFY2(Messages::log().isEmpty(), qPrintable(Messages::log().value(0).text));
        // pdf::text returns empty when there is no PDF or the text tool is missing; the next
        // message says so.
        const QString text = pdf::text(pdfPath());
        QVERIFY2(!text.isEmpty(), "no PDF, or pdftotext (poppler-utils) is missing");
        QVERIFY2(text.contains(QStringLiteral("Quillfeather")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Mehtasingh")));
        QVERIFY(text.contains(QStringLiteral("12 Orchard Lane")));
    }

    void everyPrintoutPrints_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        // The printed titles of options 1 to 11, so each row uses titles[i - 1].
        const char *titles[] = {"Address Book",
                                "Occasions for the Year",
                                "Appointments and To Do List",
                                "Today's Occasions Reminder",
                                "Today's Appointments Reminder",
                                "This Month's Occasions",
                                "This Month's Appointments",
                                "Next Month's Occasions",
                                "Next Month's Appointments",
                                "Anniversary Symbols",
                                "Birth Stones & Flowers"};
        for (int i = 1; i < 12; ++i)
            QTest::newRow(titles[i - 1]) << i << QString::fromLatin1(titles[i - 1]);
    }

    void everyPrintoutPrints()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        // The clock is pinned so the fixed dates in addOccasionsAndAppointments fall where the
        // reminder formulas select them.
        Clock::pin(QDate(2026, 12, 29));
        addOccasionsAndAppointments();
        open();
        option(index)->click();
        const QString text = printToPdf();
        QVERIFY2(text.contains(title), qPrintable(text));
    }

    // Today's reminders print what the look-ahead days make due: occasions 0 to 5 days ahead
    // or early next year, appointments up to 7 days ahead with the overdue ones.
    void todaysRemindersPrintWhatIsDue()
    {
        Clock::pin(QDate(2026, 12, 29));
        addOccasionsAndAppointments();
        open();
        // Option 4 prints the two occasions within 5 days. Brightwater's has passed and Olvansky's
        // is 12 days ahead.
        option(4)->click();
        const QString occasions = printToPdf();
        QVERIFY2(occasions.contains(QStringLiteral("Quillfeather")), qPrintable(occasions));
        QVERIFY(occasions.contains(QStringLiteral("Mehtasingh")));
        QVERIFY(!occasions.contains(QStringLiteral("Brightwater")));
        QVERIFY(!occasions.contains(QStringLiteral("Olvansky")));

        // Option 5 prints the dentist (5 days ahead) and the overdue return, not the trip 22 days
        // ahead.
        option(5)->click();
        const QString appointments = printToPdf();
        QVERIFY2(appointments.contains(QStringLiteral("Dentist appointment")), qPrintable(appointments));
        QVERIFY(appointments.contains(QStringLiteral("Overdue tax return")));
        QVERIFY(!appointments.contains(QStringLiteral("Holiday trip")));

        // The year's occasions, chosen next, print every one of them.
        option(2)->click();
        const QString year = printToPdf();
        for (const char *name : {"Quillfeather", "Mehtasingh", "Brightwater", "Olvansky"})
            QVERIFY2(year.contains(QLatin1String(name)), name);
    }

    // A label sheet prints on its own paper, and the paper the user set up holds afterwards.
    void labelsPrintOnTheirSheetAndLeaveThePaperAsSetUp()
    {
        addPeople();
        open();
        // A4 plays the paper the user set up, which must differ from the letter-size sheet.
        Printer::instance().setPageSize(QPageSize(QPageSize::A4));
        option(0)->click();
        // Avery 5160 is expected on a letter page. pdfinfo reports that as 612 x 792 points, which
        // the size check below looks for.
        labelTypes()->setCurrentIndex(1); // Address (Avery 5160)
        answerPrintToPdf(pdfPath());
        m_printouts->printReport();
        QVERIFY2(Messages::log().isEmpty(), qPrintable(Messages::log().value(0).text));
        const QString text = pdf::text(pdfPath());
        QVERIFY2(text.contains(QStringLiteral("Quillfeather")), qPrintable(text));
        // Mehtasingh has IncludeInLabelsReport = 0 (see addPeople).
        QVERIFY2(!text.contains(QStringLiteral("Mehtasingh")), "printed a name left out of the labels");
        QVERIFY2(pdfPageSize(pdfPath()).startsWith(QStringLiteral("612 x 792 pts")),
                 qPrintable(pdfPageSize(pdfPath())));
        // After printing the labels, the program printer is back on A4.
        QCOMPARE(Printer::instance().pageLayout().pageSize().id(), QPageSize::A4);
    }

    // The preview is a window of its own, also without any printer on the computer.
    void previewShowsTheReportInItsOwnWindow()
    {
        addPeople();
        open();
        option(1)->click();
        command(QStringLiteral("Preview"))->trigger();
        QVERIFY2(Messages::log().isEmpty(), qPrintable(Messages::log().value(0).text));
        QCOMPARE(previews().size(), 1);
        QPrintPreviewDialog *preview = previews().first();
        // The preview must be non-modal, so the printouts window stays usable while it is open.
        QCOMPARE(preview->windowTitle(), QStringLiteral("Print Preview Window"));
        QVERIFY(!preview->isModal());
        QVERIFY(preview->findChild<QPrintPreviewWidget *>()->pageCount() >= 1);
        // It stays when the printouts window goes, and the user closes it.
        QPointer<QPrintPreviewDialog> guard(preview);
        m_printouts->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard && guard->isVisible());
        guard->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    // ---- the report runner and the report state -------------------------------------------------

    void runnerUsesTheWindowHiddenAndClearsTheState()
    {
        // No printer answer is queued, so the print dialog is cancelled. The run still loads the
        // window hidden, sets the option's formula, and clears reportFile and reportSource
        // afterwards.
        ReportRunner::run(4, ReportRunner::Output::Printer);
        QCOMPARE(CommonDialogs::shown(), QStringList {"Print"}); // the queue is empty: cancelled
        auto *window = qobject_cast<FrmPrintouts *>(WindowCatalog::loaded(QStringLiteral("FrmPrintouts")));
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->selectionFormula(), kOccasionsFormulaD5);
        QCOMPARE(state().reportFile, QString());
        QCOMPARE(state().reportSource, QString());
        QVERIFY(Messages::log().isEmpty());

        // Without a choice made again, the window loaded earlier asks for one.
        ReportRunner::run(1, ReportRunner::Output::Preview);
        QCOMPARE(state().reportFile, QString());
        QCOMPARE(state().reportSource, QString());
        closePreviews();
        Messages::clearLog();
        window->printReport();
        QCOMPARE(Messages::beeps(), 1);
        QVERIFY(Messages::log().isEmpty());

        // Shown by the user afterwards, it shows no choice and asks for one.
        m_printouts = window;
        window->show();
        for (int i = 0; i < 12; ++i)
            QVERIFY(!option(i)->isChecked());
        Messages::clearLog();
        window->previewReport();
        verifyOnlyMessage(kSelectFirst, QStringLiteral("Printouts"));
    }

    void closeClearsTheReportStateAndKeepsThePlace()
    {
        open();
        m_printouts->resize(720, 640);
        // QTRY waits until the window manager has applied the size before Close saves it.
        QTRY_COMPARE(m_printouts->size(), QSize(720, 640));
        option(3)->click();
        // Close clears the report state at once. The window itself is destroyed only when deferred
        // deletes run, and then leaves the catalog.
        command(QStringLiteral("Close"))->trigger();
        QCOMPARE(state().reportSource, QString());
        QCOMPARE(state().reportFile, QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_printouts);
        QVERIFY(!WindowCatalog::loaded(QStringLiteral("FrmPrintouts")));
        // Closing a shown window keeps one TblFormOptions row for it, holding the last width and
        // height.
        std::unique_ptr<Recordset> rows = Connection::instance().database()->openRecordset(
            QStringLiteral("SELECT * FROM TblFormOptions WHERE FormName = 'FrmPrintouts'"));
        QCOMPARE(rows->recordCount(), 1);
        QCOMPARE(rows->value(QStringLiteral("Width")).toInt(), 720);
        QCOMPARE(rows->value(QStringLiteral("Height")).toInt(), 640);

        // Opened again, where it was, it asks for an option.
        m_printouts = static_cast<FrmPrintouts *>(WindowCatalog::load(QStringLiteral("FrmPrintouts")));
        QCOMPARE(m_printouts->size(), QSize(720, 640));
        m_printouts->show();
        for (int i = 0; i < 12; ++i)
            QVERIFY(!option(i)->isChecked());
        m_printouts->previewReport();
        verifyOnlyMessage(kSelectFirst, QStringLiteral("Printouts"));
    }

    void windowUsedOnlyHiddenKeepsNoPlace()
    {
        // The window is loaded only by the runner and never shown. Unloading it must leave no
        // TblFormOptions row.
        ReportRunner::run(2, ReportRunner::Output::Printer);
        QWidget *window = WindowCatalog::loaded(QStringLiteral("FrmPrintouts"));
        QVERIFY(window);
        QVERIFY(WindowCatalog::unload(window));
        std::unique_ptr<Recordset> rows = Connection::instance().database()->openRecordset(
            QStringLiteral("SELECT * FROM TblFormOptions WHERE FormName = 'FrmPrintouts'"));
        QCOMPARE(rows->recordCount(), 0);
    }

    // The name editor prints the address book through the printouts window.
    void nameEditorPrintsTheAddressBook()
    {
        addPeople();
        showEditor();
        answerPrintToPdf(pdfPath());
        // The editor's Print goes through the hidden printouts window and consumes the queued PDF
        // answer; report state is cleared after printing and after previewing.
        action(QStringLiteral("Print"))->trigger();
        QCOMPARE(CommonDialogs::shown(), QStringList {"Print"});
        QVERIFY2(Messages::log().isEmpty(), qPrintable(Messages::log().value(0).text));
        QCOMPARE(state().reportFile, QString());
        QCOMPARE(state().reportSource, QString());
        QWidget *printouts = WindowCatalog::loaded(QStringLiteral("FrmPrintouts"));
        QVERIFY(printouts && !printouts->isVisible());
        const QString text = pdf::text(pdfPath());
        QVERIFY2(text.contains(QStringLiteral("Quillfeather")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Mehtasingh")));

        action(QStringLiteral("mnuPrintPreview"))->trigger();
        QVERIFY2(Messages::log().isEmpty(), qPrintable(Messages::log().value(0).text));
        QCOMPARE(previews().size(), 1);
        QCOMPARE(state().reportFile, QString());
        QCOMPARE(state().reportSource, QString());
    }

    // The to-do list prints today's appointments: what is due in the look-ahead days and
    // what is overdue, not what comes later.
    void toDoListPrintsTodaysAppointments()
    {
        // Dates relative to mv_today(): 2 days ahead falls within 7 look-ahead days, 3 days ago is
        // overdue, and 40 days ahead falls outside, so only the first two should print.
        Connection::instance().database()->execute(QStringLiteral(
            "INSERT INTO TblToDoList (Description, FollowUpDate) VALUES ('Dentist', date(mv_today(), '+2 days')), "
            "('Overdue tax return', date(mv_today(), '-3 days')), ('Holiday', date(mv_today(), '+40 days'))"));
        FrmToDoList todo;
        todo.show();
        answerPrintToPdf(pdfPath());
        // The to-do list's Print produces the report titled "Today's Appointments Reminder", the
        // title option 5 prints in everyPrintoutPrints, with that option's day filter.
        todo.findChild<QAction *>(QStringLiteral("mnuFilePrint"))->trigger();
        QCOMPARE(CommonDialogs::shown(), QStringList {"Print"});
        QVERIFY2(Messages::log().isEmpty(), qPrintable(Messages::log().value(0).text));
        QCOMPARE(state().reportFile, QString());
        QCOMPARE(state().reportSource, QString());
        const QString text = pdf::text(pdfPath());
        QVERIFY2(text.contains(QStringLiteral("Today's Appointments Reminder")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Dentist")));
        QVERIFY(text.contains(QStringLiteral("Overdue tax return")));
        QVERIFY(!text.contains(QStringLiteral("Holiday")));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstPrintouts)
#include "tst_printouts.moc"
