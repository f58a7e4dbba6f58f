// The import and export windows, on a real copy of the delivered data base, driven as a user
// drives them: the file dialog answers a path, the buttons are clicked, and what the user sees
// (the preview's rows, the messages with their titles and icons) and the rows in the data base
// afterwards are checked.

#include "addressbook/FrmNameAddress.h"
#include "importexport/FrmExport.h"
#include "importexport/FrmImport.h"
#include "importexport/ImportPreviewPage.h"
#include "interchange/formats/CsvColumnMapping.h"
#include "tests/support/MessageChecks.h"
#include "tests/support/ProgramFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using namespace mv;

namespace {

// The caption that the window and every message it shows carry.
const QString kImportTitle = QStringLiteral("Import - Memvora");
const QString kExportTitle = QStringLiteral("Export - Memvora");

// Two new people, one already in the book who gains an e-mail address and a birthday, and one
// already in the book with nothing new. The first has a birthday with its year and an
// anniversary without one, as a phone writes it.
const QByteArray kCards = "BEGIN:VCARD\r\n"
                          "VERSION:3.0\r\n"
                          "N:Archer;Ann;;;\r\n"
                          "FN:Ann Archer\r\n"
                          "EMAIL;TYPE=INTERNET:ann@example.org\r\n"
                          "TEL;TYPE=CELL:555-0101\r\n"
                          "BDAY:1990-03-14\r\n"
                          "X-ANNIVERSARY:--06-02\r\n"
                          "END:VCARD\r\n"
                          "BEGIN:VCARD\r\n"
                          "VERSION:3.0\r\n"
                          "N:Baker;Bob;;;\r\n"
                          "FN:Bob Baker\r\n"
                          "TEL;TYPE=HOME:555-0202\r\n"
                          "END:VCARD\r\n"
                          "BEGIN:VCARD\r\n"
                          "VERSION:3.0\r\n"
                          "N:Cooper;Cid;;;\r\n"
                          "FN:Cid Cooper\r\n"
                          "TEL;TYPE=HOME:555-0303\r\n"
                          "EMAIL:cid@example.org\r\n"
                          "BDAY:--12-24\r\n"
                          "END:VCARD\r\n"
                          "BEGIN:VCARD\r\n"
                          "VERSION:3.0\r\n"
                          "N:Dale;Dan;;;\r\n"
                          "FN:Dan Dale\r\n"
                          "TEL;TYPE=HOME:555-0404\r\n"
                          "END:VCARD\r\n";

// findChild searches all descendants by objectName; a missing one is warned with its name and
// gives null.
template<class W> W *part(QWidget *window, const QString &name)
{
    W *w = window->findChild<W *>(name);
    if (!w)
        qWarning("no child %s", qPrintable(name));
    return w;
}

// An empty cell gives an empty string, so a row always has one text per column.
QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

} // namespace

// init gives each test a fresh program and data base. QPointer becomes null when a window deletes
// itself, so the delete in cleanup is then a no-op.
class TestImportExport : public ProgramFixture {
    Q_OBJECT

    QPointer<FrmImport> m_import;
    QPointer<FrmExport> m_export;

    // A failed write is only warned; the step that reads the file then fails.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // Files go in the fixture's own folder.
        const QString path = m_dir->file(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qWarning("could not write %s", qPrintable(path));
        return path;
    }

    // Cid is in the book with his phone, so the file gives him an e-mail address and a
    // birthday; Dan is in the book with everything the file holds of him.
    void seedBook()
    {
        // Both people are stored with their phone, which the import uses to know them again.
        sql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName, LastName, HomePhone) VALUES "
                           "(1, 'Cid', 'Cooper', '555-0303'), (2, 'Dan', 'Dale', '555-0404')"));
    }

    FrmImport *openImport()
    {
        // Kept in m_import so cleanup deletes it; shown without a modal loop, so the test can
        // drive it.
        m_import = new FrmImport;
        m_import->show();
        return m_import;
    }

    // The file dialog answers `path`, as the user picks it after Browse.
    void browseTo(const QString &path)
    {
        // The queued name answers the next file dialog in place of a real one; the click then
        // reads the file before returning.
        CommonDialogs::queueFileName(path);
        part<QPushButton>(m_import, QStringLiteral("cmdBrowse"))->click();
    }

    QTableWidget *previewTable() const { return part<QTableWidget>(m_import, QStringLiteral("grdPreview")); }
    QString previewSummary() const { return part<QLabel>(m_import, QStringLiteral("lblSummary"))->text(); }
    int people() const { return count(QStringLiteral("SELECT NameID FROM TblNameAddress")); }

private Q_SLOTS:
    void init()
    {
        // A fixed date makes the stored dates and the preview texts the same on every run.
        prepareProgram(QDate(2026, 12, 11));
        // Drops queued names and the record of shown dialogs left by the previous test.
        CommonDialogs::clear();
    }

    void cleanup()
    {
        // The windows go before the program closes its data base.
        delete m_import;
        delete m_export;
        closeProgram();
    }

    void importingAVCardFileShowsThePreviewThenWritesIt()
    {
        seedBook();
        FrmImport *w = openImport();
        QCOMPARE(w->windowTitle(), kImportTitle);
        QCOMPARE(w->page(), FrmImport::Page::File);
        // Neither Next nor Import can be pressed before a file is chosen.
        QVERIFY(!part<QPushButton>(w, QStringLiteral("cmdNext"))->isEnabled());
        QVERIFY(!part<QPushButton>(w, QStringLiteral("cmdImport"))->isEnabled());

        const QString path = writeFile(QStringLiteral("phone.vcf"), kCards);
        browseTo(path);
        QCOMPARE(CommonDialogs::shownFileDialogs().size(), 1);
        // vCard comes first in the filter, so it is the type the dialog offers by default.
        QCOMPARE(CommonDialogs::shownFileDialogs().first().filter,
                 QStringLiteral("vCard files (*.vcf *.vcard);;CSV files (*.csv *.txt);;All files (*)"));
        // An open dialog, not a save dialog.
        QVERIFY(!CommonDialogs::shownFileDialogs().first().save);
        QCOMPARE(w->page(), FrmImport::Page::Preview);
        // The box shows the path with the platform's separators.
        QCOMPARE(part<QLineEdit>(w, QStringLiteral("txtFileName"))->text(), QDir::toNativeSeparators(path));

        QTableWidget *grid = previewTable();
        QStringList captions;
        for (int column = 0; column < grid->columnCount(); ++column)
            captions << grid->horizontalHeaderItem(column)->text();
        QCOMPARE(captions, (QStringList {"Name", "E-mail", "Phone", "Occasions", "Action"}));
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(rowTexts(grid, 0),
                 (QStringList {"Ann Archer", "ann@example.org", "555-0101", "Birthday 14 Mar 1990; Anniversary 2 Jun",
                               "Add"}));
        QCOMPARE(rowTexts(grid, 1), (QStringList {"Bob Baker", "", "555-0202", "", "Add"}));
        QCOMPARE(rowTexts(grid, 2),
                 (QStringList {"Cid Cooper", "cid@example.org", "555-0303", "Birthday 24 Dec",
                               "Add to Cid Cooper: e-mail address, 1 occasion"}));
        QCOMPARE(rowTexts(grid, 3), (QStringList {"Dan Dale", "", "555-0404", "", "Already in the book"}));
        // 2 people are added with 2 + 0 occasions, 1 known person gains 1 occasion, for 3 in all,
        // and 1 person is skipped.
        QCOMPARE(previewSummary(),
                 QStringLiteral("Import will add 2 people and 3 occasions, give 1 person already in "
                                "the book new details and skip 1 person already in the book."));
        QVERIFY(part<QPushButton>(w, QStringLiteral("cmdImport"))->isEnabled());
        // Nothing is written before Import.
        QCOMPARE(people(), 2);
        QVERIFY(Messages::log().isEmpty());

        part<QPushButton>(w, QStringLiteral("cmdImport"))->click();
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(),
                              QStringLiteral("2 people added, 1 already in the book given new details, 1 already in "
                                             "the book skipped, 3 occasions added."),
                              Msg::OkOnly, Msg::Information, kImportTitle);
        // The window closes accepted after a successful import.
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(table(QStringLiteral("SELECT FirstName, LastName, EmailAddress, MobilePhone, HomePhone "
                                      "FROM TblNameAddress ORDER BY LastName")),
                 QStringLiteral("Ann|Archer|ann@example.org|555-0101|\n"
                                "Bob|Baker|||555-0202\n"
                                "Cid|Cooper|cid@example.org||555-0303\n"
                                "Dan|Dale|||555-0404"));
        // A date without a year is stored in the year 1604: the anniversary given as --06-02
        // becomes 1604-06-02.
        QCOMPARE(table(QStringLiteral("SELECT n.FirstName, o.DateToRemember, o.Occasion FROM TblSpecOccDetails o "
                                      "JOIN TblNameAddress n ON n.NameID = o.NameID ORDER BY n.LastName, o.Occasion")),
                 QStringLiteral("Ann|1604-06-02|Anniversary\n"
                                "Ann|1990-03-14|Birthday\n"
                                "Cid|1604-12-24|Birthday"));
    }

    // A card of someone already in the book is that person: with nothing that differs (a
    // colleague with only an address and a birthday), or with the same birthday and a new e-mail
    // address, which replaces the old one, kept in the notes. A namesake born on another day is
    // added, and the preview says it may be the same person.
    void importingTheSamePeopleAgainAddsNobody()
    {
        // Three people, each already with a birthday.
        sql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName, LastName, Address1, City, EmailAddress) "
                           "VALUES (1, 'Carla', 'Colleague', '1 Work Rd', 'Leeds', NULL), "
                           "(2, 'Ann', 'Smith', NULL, NULL, 'ann@old.example'), (3, 'John', 'Doe', NULL, NULL, NULL)"));
        sql(QStringLiteral(
            "INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) VALUES "
            "(1, '1985-04-02', 'Birthday'), (2, '1980-03-14', 'Birthday'), (3, '1970-01-01', 'Birthday')"));
        // The first card matches in everything; the second has the same birthday and a new e-mail
        // address; the third has the same name and another birthday.
        const QString path = writeFile(QStringLiteral("again.vcf"),
                                       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Colleague;Carla;;;\r\nFN:Carla Colleague\r\n"
                                       "ADR;TYPE=HOME:;;1 Work Rd;Leeds;;;\r\nBDAY:1985-04-02\r\nEND:VCARD\r\n"
                                       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Ann;;;\r\nFN:Ann Smith\r\n"
                                       "EMAIL:ann@new.example\r\nBDAY:1980-03-14\r\nEND:VCARD\r\n"
                                       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nFN:John Doe\r\n"
                                       "BDAY:1971-05-05\r\nEND:VCARD\r\n");
        FrmImport *w = openImport();
        browseTo(path);
        QCOMPARE(w->page(), FrmImport::Page::Preview);
        QTableWidget *grid = previewTable();
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(rowTexts(grid, 0).last(), QStringLiteral("Already in the book"));
        QCOMPARE(rowTexts(grid, 1).last(),
                 QStringLiteral("Add to Ann Smith: new e-mail address (the old one kept in the notes)"));
        // A different birthday makes a new person, flagged as a possible duplicate.
        QCOMPARE(rowTexts(grid, 2).last(), QStringLiteral("Add: Possible duplicate of John Doe"));
        QCOMPARE(people(), 3);

        part<QPushButton>(w, QStringLiteral("cmdImport"))->click();
        // The old address moves into Notes with a label, and the namesake is added as a new row.
        QCOMPARE(table(QStringLiteral("SELECT NameID, FirstName, LastName, EmailAddress, Notes FROM TblNameAddress "
                                      "ORDER BY NameID")),
                 QStringLiteral("1|Carla|Colleague||\n"
                                "2|Ann|Smith|ann@new.example|E-mail address: ann@old.example\n"
                                "3|John|Doe||\n"
                                "4|John|Doe||"));
        // Three seeded birthdays plus the new namesake's; the birthdays that match are not added
        // again.
        QCOMPARE(count(QStringLiteral("SELECT * FROM TblSpecOccDetails")), 4);
    }

    // The columns of a CSV file are matched to the book's fields and shown with an example; a
    // column the user points elsewhere goes there.
    void importingACsvFileWithAChangedMapping()
    {
        // The header names match fields by themselves; the second row leaves Nickname and Birthday
        // empty.
        const QString path = writeFile(QStringLiteral("mail.csv"),
                                       "First Name,Last Name,E-mail Address,Nickname,Birthday\r\n"
                                       "Eve,Evans,eve@example.org,likes jazz,1985-07-09\r\n"
                                       "Fay,Fox,fay@example.org,,\r\n");
        FrmImport *w = openImport();
        browseTo(path);
        // A CSV file passes through the mapping page; a vCard file goes straight to the preview.
        QCOMPARE(w->page(), FrmImport::Page::Mapping);
        auto *mapping = part<QTableWidget>(w, QStringLiteral("grdMapping"));
        QCOMPARE(mapping->rowCount(), 5);
        // Per row: the file's column, the value from its first data row, and the chosen field.
        const QStringList expected[] = {{"First Name", "Eve", "First name"},
                                        {"Last Name", "Evans", "Last name"},
                                        {"E-mail Address", "eve@example.org", "E-mail address"},
                                        {"Nickname", "likes jazz", "Nickname"},
                                        {"Birthday", "1985-07-09", "Birthday"}};
        for (int row = 0; row < 5; ++row) {
            auto *target = qobject_cast<QComboBox *>(mapping->cellWidget(row, 2));
            QVERIFY(target);
            QCOMPARE(
                (QStringList {mapping->item(row, 0)->text(), mapping->item(row, 1)->text(), target->currentText()}),
                expected[row]);
        }
        // The nickname column holds notes in this file.
        auto *nickname = qobject_cast<QComboBox *>(mapping->cellWidget(3, 2));
        // Chosen by the label csvTargetLabel gives, so the test follows any change in the wording.
        nickname->setCurrentIndex(nickname->findText(interchange::csvTargetLabel(interchange::CsvTarget::Notes)));
        part<QPushButton>(w, QStringLiteral("cmdNext"))->click();
        QCOMPARE(w->page(), FrmImport::Page::Preview);
        QCOMPARE(rowTexts(previewTable(), 0),
                 (QStringList {"Eve Evans", "eve@example.org", "", "Birthday 9 Jul 1985", "Add"}));
        part<QPushButton>(w, QStringLiteral("cmdImport"))->click();
        // The second row has no birthday, so 1 occasion.
        QCOMPARE(MessageChecks::texts(Messages::log()),
                 QStringList {QStringLiteral("2 people added, 1 occasion added.")});
        // NickName stays empty and Notes holds the column's text.
        QCOMPARE(table(QStringLiteral("SELECT FirstName, NickName, Notes FROM TblNameAddress ORDER BY FirstName")),
                 QStringLiteral("Eve||likes jazz\nFay||"));
    }

    // A mapping that gives no name is refused before the file is read: no row could make a person.
    void aMappingWithoutANameIsRefused()
    {
        const QString path = writeFile(QStringLiteral("mail.csv"), "First Name,Last Name\r\nEve,Evans\r\n");
        FrmImport *w = openImport();
        browseTo(path);
        QCOMPARE(w->page(), FrmImport::Page::Mapping);
        auto *mapping = part<QTableWidget>(w, QStringLiteral("grdMapping"));
        for (int row = 0; row < 2; ++row) {
            auto *target = qobject_cast<QComboBox *>(mapping->cellWidget(row, 2));
            // Both columns set to go nowhere.
            target->setCurrentIndex(target->findText(QStringLiteral("Not imported")));
        }
        part<QPushButton>(w, QStringLiteral("cmdNext"))->click();
        // Next is refused and the window stays on the mapping.
        QCOMPARE(w->page(), FrmImport::Page::Mapping);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(),
                              QStringLiteral("Choose the column that holds the name: without a name no row can make a "
                                             "person."),
                              Msg::OkOnly, Msg::Exclamation, kImportTitle);
        // No seed here, and nothing was written.
        QCOMPARE(people(), 0);
    }

    // A file that is no address book is told, and the window stays on the choice of file.
    void aFileThatIsNoAddressBookIsToldAndNothingWritten()
    {
        seedBook();
        const QString path = writeFile(QStringLiteral("notes.txt"), "Remember the milk\nand the bread\n");
        FrmImport *w = openImport();
        browseTo(path);
        // The window stays on the choice of file, with the box emptied and Next disabled.
        QCOMPARE(w->page(), FrmImport::Page::File);
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage m = Messages::log().first();
        QCOMPARE(m.title, kImportTitle);
        QCOMPARE(m.icon, Msg::Exclamation);
        QCOMPARE(m.buttons, Msg::OkOnly);
        // Only the start of the message is fixed; what follows may vary.
        QVERIFY2(m.text.startsWith(QStringLiteral("notes.txt is not an address book file")), qPrintable(m.text));
        QVERIFY(!part<QPushButton>(w, QStringLiteral("cmdNext"))->isEnabled());
        QCOMPARE(part<QLineEdit>(w, QStringLiteral("txtFileName"))->text(), QString());
        QCOMPARE(people(), 2);
    }

    // A path typed (or pasted) into the box opens with Enter as a browsed one does; a path that
    // leads nowhere is told and stays in the box to be mended.
    void aTypedPathOpensWithEnter()
    {
        FrmImport *w = openImport();
        auto *box = part<QLineEdit>(w, QStringLiteral("txtFileName"));
        auto *next = part<QPushButton>(w, QStringLiteral("cmdNext"));
        const QString missing = m_dir->file(QStringLiteral("nowhere.vcf"));
        box->setFocus();
        QTest::keyClicks(box, missing);
        // Typing any text enables Next, before the path is checked.
        QVERIFY(next->isEnabled());
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(w->page(), FrmImport::Page::File);
        QCOMPARE(Messages::log().size(), 1);
        MessageChecks::verify(Messages::log().first(), QStringLiteral("nowhere.vcf could not be found."), Msg::OkOnly,
                              Msg::Exclamation, kImportTitle);
        // The wrong path is kept for the user to mend.
        QCOMPARE(box->text(), missing);

        const QString path = writeFile(QStringLiteral("phone.vcf"), kCards);
        box->clear();
        QTest::keyClicks(box, path);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(w->page(), FrmImport::Page::Preview);
        QCOMPARE(previewTable()->rowCount(), 4);
        // Typed paths never open the file dialog.
        QVERIFY(CommonDialogs::shownFileDialogs().isEmpty());
        // The preview alone writes nothing.
        QCOMPARE(people(), 0);
    }

    // Leaving at the preview, or cancelling the reading or the writing, writes nothing.
    void cancellingWritesNothing_data()
    {
        QTest::addColumn<QString>("when");
        // -1 marks a window that is closed afterwards.
        QTest::addColumn<int>("page"); // where the window is afterwards; -1: closed
        QTest::newRow("Cancel at the preview") << "preview" << -1;
        QTest::newRow("the reading cancelled") << "reading" << int(FrmImport::Page::File);
        QTest::newRow("the writing cancelled") << "writing" << int(FrmImport::Page::Preview);
    }

    void cancellingWritesNothing()
    {
        QFETCH(QString, when);
        QFETCH(int, page);
        seedBook();
        // Large enough for the progress bar to show at once and take the click on Cancel.
        QByteArray cards;
        // 40000 cards make reading and writing long enough for the progress dialog to appear.
        for (int i = 0; i < 40000; ++i)
            cards += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person%1;Some;;;\r\nBDAY:--03-14\r\nEND:VCARD\r\n")
                         .arg(i)
                         .toUtf8();
        const QString path = writeFile(QStringLiteral("many.vcf"), when == QLatin1String("preview") ? kCards : cards);
        FrmImport *w = openImport();
        bool cancelled = false;
        auto cancelWhenShown = [&cancelled, w] {
            // The zero timer fires on the next pass of the event loop, which the progress dialog
            // runs while the work goes on. If no progress dialog is found then, cancelled stays
            // false and the test fails.
            QTimer::singleShot(0, w, [&cancelled, w] {
                if (auto *progress = w->findChild<QProgressDialog *>()) {
                    progress->cancel();
                    cancelled = true;
                }
            });
        };
        // When reading, the timer is armed before Browse, because the reading starts inside the
        // click.
        if (when == QLatin1String("reading"))
            cancelWhenShown();
        browseTo(path);
        if (when == QLatin1String("preview")) {
            QCOMPARE(w->page(), FrmImport::Page::Preview);
            part<QPushButton>(w, QStringLiteral("cmdCancel"))->click();
            QVERIFY(!w->isVisible());
            QCOMPARE(w->result(), int(QDialog::Rejected));
        } else if (when == QLatin1String("writing")) {
            QCOMPARE(w->page(), FrmImport::Page::Preview);
            // When writing, the timer is armed after the preview is shown and before Import.
            cancelWhenShown();
            part<QPushButton>(w, QStringLiteral("cmdImport"))->click();
        }
        if (when != QLatin1String("preview")) {
            QVERIFY(cancelled);
            QVERIFY(w->isVisible());
            // A cancelled reading returns to the choice of file; a cancelled writing returns to
            // the preview.
            QCOMPARE(int(w->page()), page);
        }
        // Cancelling shows no message.
        QVERIFY(Messages::log().isEmpty());
        QCOMPARE(people(), 2);
        // No occasions were seeded, so any row here was written by the cancelled import.
        QCOMPARE(count(QStringLiteral("SELECT SpecOccID FROM TblSpecOccDetails")), 0);
    }

    // The name editor open beside the import reads the people the import brought.
    void theOpenNameEditorShowsTheImportedPeople()
    {
        // Registered so the catalog can make the editor by name.
        WindowCatalog::registerWindow(QStringLiteral("FrmNameAddress"), [] { return new FrmNameAddress; });
        QWidget *editor = WindowCatalog::load(QStringLiteral("FrmNameAddress"));
        QVERIFY(editor);
        editor->show();
        auto *firstName = part<QLineEdit>(editor, QStringLiteral("txtFields_0"));
        // The book is empty, so the editor starts with blank fields.
        QCOMPARE(firstName->text(), QString());
        openImport();
        browseTo(writeFile(QStringLiteral("phone.vcf"), kCards));
        part<QPushButton>(m_import, QStringLiteral("cmdImport"))->click();
        QCOMPARE(Messages::log().size(), 1);
        // The editor now shows the first imported person without the test touching it.
        QCOMPARE(firstName->text(), QStringLiteral("Ann"));
    }

    void exportWritesEachFormat_data()
    {
        // The format goes as an int, since QFETCH needs a type the meta-type system knows.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("message"); // %1: the file
        QTest::addColumn<QStringList>("contents");
        using Format = interchange::BookExport::Format;
        // The stored birthday 1604-03-14 has no year: vCard 4.0 writes it as --0314, and vCard 3.0
        // writes a 1604 date marked X-APPLE-OMIT-YEAR.
        QTest::newRow("vCard 4.0") << int(Format::VCard40) << "optVCard40"
                                   << "Memvora.vcf"
                                   << "2 people exported to %1"
                                   << QStringList {"BEGIN:VCARD", "VERSION:4.0", "FN:Ann Archer", "BDAY:--0314"};
        QTest::newRow("vCard 3.0") << int(Format::VCard30) << "optVCard30"
                                   << "Memvora.vcf"
                                   << "2 people exported to %1"
                                   << QStringList {"VERSION:3.0", "FN:Bob Baker", "X-APPLE-OMIT-YEAR=1604"};
        QTest::newRow("CSV") << int(Format::Csv) << "optCsv"
                             << "Memvora.csv"
                             << "2 people exported to %1" << QStringList {"Ann", "Archer", "ann@example.org"};
        // The calendar counts entries, not people: one occasion and one to-do give 2.
        QTest::newRow("iCalendar") << int(Format::ICalendar) << "optICalendar"
                                   << "Memvora.ics"
                                   << "2 entries exported to %1"
                                   << QStringList {"BEGIN:VCALENDAR", "BEGIN:VEVENT", "BEGIN:VTODO", "Dentist"};
    }

    void exportWritesEachFormat()
    {
        QFETCH(int, format);
        QFETCH(QString, option);
        QFETCH(QString, proposed);
        QFETCH(QString, message);
        QFETCH(QStringList, contents);
        sql(QStringLiteral("INSERT INTO TblNameAddress (NameID, FirstName, LastName, EmailAddress) VALUES "
                           "(1, 'Ann', 'Archer', 'ann@example.org'), (2, 'Bob', 'Baker', NULL)"));
        sql(QStringLiteral("INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion) VALUES "
                           "(1, '1604-03-14', 'Birthday')"));
        sql(QStringLiteral("INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, Completed) VALUES "
                           "('2026-12-01', 'Dentist', '2026-12-13', 0)"));
        m_export = new FrmExport;
        m_export->show();
        QCOMPARE(m_export->windowTitle(), kExportTitle);
        // Clicking a radio button chooses the format that format() reports.
        part<QRadioButton>(m_export, option)->click();
        QCOMPARE(int(m_export->format()), format);
        // The answer to the save dialog; the name the dialog proposes is checked on its own.
        const QString path = m_dir->file(QStringLiteral("out-") + proposed);
        CommonDialogs::queueFileName(path);
        part<QPushButton>(m_export, QStringLiteral("cmdExport"))->click();

        QCOMPARE(CommonDialogs::shownFileDialogs().size(), 1);
        const CommonDialogs::ShownFileDialog dialog = CommonDialogs::shownFileDialogs().first();
        QVERIFY(dialog.save);
        // The proposed name depends on the format: .vcf, .csv or .ics.
        QCOMPARE(QFileInfo(dialog.proposed).fileName(), proposed);
        QCOMPARE(Messages::log().size(), 1);
        // The message names the file with the platform's separators.
        MessageChecks::verify(Messages::log().first(), message.arg(QDir::toNativeSeparators(path)), Msg::OkOnly,
                              Msg::Information, kExportTitle);
        QCOMPARE(m_export->result(), int(QDialog::Accepted));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        for (const QString &expected : contents)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
    }

    // A file that cannot be written is told with the reason, and the window stays for another go.
    void exportToAFolderThatIsNotThere()
    {
        m_export = new FrmExport;
        m_export->show();
        // The subfolder does not exist, so the file cannot be created.
        const QString path = m_dir->file(QStringLiteral("missing/Memvora.vcf"));
        CommonDialogs::queueFileName(path);
        part<QPushButton>(m_export, QStringLiteral("cmdExport"))->click();
        QCOMPARE(Messages::log().size(), 1);
        const ShownMessage m = Messages::log().first();
        QCOMPARE(m.title, kExportTitle);
        QCOMPARE(m.icon, Msg::Exclamation);
        // The reason comes from the system and its text is not fixed, only that one is given.
        QVERIFY2(!m.text.isEmpty(), "no reason given");
        QVERIFY(m_export->isVisible());
        QVERIFY(!QFile::exists(path));
    }

    // Cancelling the save dialog writes nothing and says nothing.
    void exportCancelledInTheSaveDialog()
    {
        m_export = new FrmExport;
        m_export->show();
        // An empty name is what a cancelled dialog answers.
        CommonDialogs::queueFileName(QString());
        part<QPushButton>(m_export, QStringLiteral("cmdExport"))->click();
        QVERIFY(Messages::log().isEmpty());
        QVERIFY(m_export->isVisible());
        // No file was created in the folder.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.vcf")}), QStringList());
    }
};

QTEST_MAIN(TestImportExport)
#include "tst_importexport.moc"
