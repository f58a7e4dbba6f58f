/*
 * A three-page wizard in a stacked widget: choose a file, map the CSV columns, then preview.
 * showPage recomputes the Back, Next and Import buttons on every page change. The opened
 * ContactFile in m_file is the state all steps share. useFile replaces it only when a new file
 * opens, the mapping page edits its CSV mapping in place, and runPreview and import each ask it
 * for a fresh reader, so the file is read once for the preview and again for the write. A vCard
 * file skips the mapping page, and a CSV file must map a name column before its preview. The
 * window refreshes the open address windows and closes only after BookImport reports a successful
 * write.
 */
#include "importexport/FrmImport.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Messages.h"
#include "core/engine/EngineError.h"
#include "importexport/AddressWindows.h"
#include "importexport/CsvExample.h"
#include "importexport/CsvMappingPage.h"
#include "importexport/ImportPreviewPage.h"
#include "importexport/ProgressWindow.h"
#include "interchange/formats/ContactFile.h"
#include "ui/CommonDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace mv {

using interchange::BookImport;
using interchange::ContactFile;

namespace {

const QString kTitle = QStringLiteral("Import - Memvora");

// Throws instead of returning null, so the catch blocks of runPreview and import report a missing
// database.
Database &openDataBase()
{
    Database *db = Connection::instance().database();
    if (!db || !db->isOpen())
        throw EngineError::standard(Err::ObjectInvalid);
    return *db;
}

// The file page lays out widgets the dialog keeps pointers to, so the dialog reads the path and
// sets the format text directly; the format line sits under the path field.
QWidget *filePage(QWidget *parent, QLineEdit *fileName, QLabel *format, QPushButton *browse)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("pageFile"));
    auto *intro = new QLabel(QStringLiteral("Bring people and their birthdays and anniversaries into the address book "
                                            "from a vCard file (as phones and mail programs export them) or a CSV "
                                            "file with a header row. You will see what the import does before "
                                            "anything is written."),
                             page);
    intro->setWordWrap(true);
    auto *label = new QLabel(QStringLiteral("&File:"), page);
    label->setBuddy(fileName);
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(intro, 0, 0, 1, 3);
    layout->addWidget(label, 1, 0);
    layout->addWidget(fileName, 1, 1);
    layout->addWidget(browse, 1, 2);
    layout->addWidget(format, 2, 1, 1, 2);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(1, 1);
    return page;
}

} // namespace

FrmImport::FrmImport(QWidget *parent)
    : QDialog(parent),
      m_pages(new QStackedWidget(this)),
      m_fileName(new QLineEdit(this)),
      m_fileFormat(new QLabel(this)),
      m_mapping(new CsvMappingPage(this)),
      m_preview(new ImportPreviewPage(this)),
      m_cmdBack(new QPushButton(QStringLiteral("< &Back"), this)),
      m_cmdNext(new QPushButton(QStringLiteral("&Next >"), this)),
      m_cmdImport(new QPushButton(QStringLiteral("&Import"), this)),
      m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("FrmImport"));
    setWindowTitle(kTitle);
    m_fileName->setObjectName(QStringLiteral("txtFileName"));
    // A path may be typed or pasted as well as browsed for; Next opens it.
    m_fileName->setPlaceholderText(QStringLiteral("Type the file's path, or browse for it"));
    m_fileFormat->setObjectName(QStringLiteral("lblFileFormat"));
    auto *browse = new QPushButton(QStringLiteral("B&rowse..."), this);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    m_cmdBack->setObjectName(QStringLiteral("cmdBack"));
    m_cmdNext->setObjectName(QStringLiteral("cmdNext"));
    m_cmdImport->setObjectName(QStringLiteral("cmdImport"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    // The pages must be added in the order of Page, because page() casts the current index to
    // Page.
    m_pages->addWidget(filePage(m_pages, m_fileName, m_fileFormat, browse));
    m_pages->addWidget(m_mapping);
    m_pages->addWidget(m_preview);

    connect(browse, &QPushButton::clicked, this, &FrmImport::chooseFile);
    // textEdited fires only for the user's typing, not for setText, and re-evaluates whether Next
    // is enabled on the current page.
    connect(m_fileName, &QLineEdit::textEdited, this, [this] { showPage(page()); });
    connect(m_cmdBack, &QPushButton::clicked, this, &FrmImport::back);
    connect(m_cmdNext, &QPushButton::clicked, this, &FrmImport::next);
    connect(m_cmdImport, &QPushButton::clicked, this, &FrmImport::import);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {m_cmdBack, m_cmdNext, m_cmdImport, m_cmdCancel})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(1000, 580);
    // The wizard starts on the file page, with Next disabled until a path is typed.
    showPage(Page::File);
}

FrmImport::~FrmImport() = default;

FrmImport::Page FrmImport::page() const { return Page(m_pages->currentIndex()); }

void FrmImport::showPage(Page page)
{
    m_pages->setCurrentIndex(int(page));
    m_cmdBack->setEnabled(page != Page::File);
    // Next needs an open file or a typed path and is off on the last page.
    m_cmdNext->setEnabled(page != Page::Preview && (m_file || !m_fileName->text().trimmed().isEmpty()));
    m_cmdImport->setEnabled(page == Page::Preview);
    (page == Page::Preview ? m_cmdImport : m_cmdNext)->setDefault(true);
}

interchange::ImportSummary::Items FrmImport::summaryItems() const
{
    // CSV files count rows and vCard files count cards; with no file open the summary speaks of
    // cards.
    return m_file && m_file->format() == ContactFile::Format::Csv ? interchange::ImportSummary::Items::Rows
                                                                  : interchange::ImportSummary::Items::Cards;
}

void FrmImport::showFileProblem(const QString &text)
{
    Messages::beep();
    Messages::show(text, Msg::OkOnly | Msg::Exclamation, kTitle);
}

void FrmImport::chooseFile()
{
    // The open dialog starts at the current file's path, or the home directory when none is open.
    const QString start = m_file ? m_file->path() : QDir::homePath();
    const QString path = CommonDialogs::openFileName(
        this, QStringLiteral("Import"), start,
        QStringLiteral("vCard files (*.vcf *.vcard);;CSV files (*.csv *.txt);;All files (*)"));
    if (!path.isEmpty())
        useFile(path);
}

// Opens `path` and goes on from it: the mapping of a CSV file, the preview of a vCard file.
void FrmImport::useFile(const QString &path)
{
    QString error;
    // open returns null and fills error when the file cannot be opened or recognised.
    std::unique_ptr<ContactFile> file = ContactFile::open(path, error);
    if (!file) {
        // The file that was chosen before, if any, stays the one to import.
        showFileProblem(error);
        return;
    }
    // The previous file and its mapping are replaced only now that the new one opened.
    m_file = std::move(file);
    // The field shows native separators; next converts them back before comparing, so an unchanged
    // field matches m_file->path().
    m_fileName->setText(QDir::toNativeSeparators(m_file->path()));
    if (m_file->format() == ContactFile::Format::Csv) {
        const int columns = m_file->csvMapping().columnCount();
        m_fileFormat->setText(columns == 1 ? QStringLiteral("A CSV file with 1 column.")
                                           : QStringLiteral("A CSV file with %1 columns.").arg(columns));
        m_mapping->show(&m_file->csvMapping(), CsvExample::firstRow(m_file->path()));
        showPage(Page::Mapping);
    } else {
        m_fileFormat->setText(QStringLiteral("A vCard file."));
        // The window stays on the file page unless the preview completes.
        showPage(Page::File);
        if (runPreview())
            showPage(Page::Preview);
    }
}

void FrmImport::next()
{
    // The typed path is converted to '/' separators so it compares with the open file's path.
    const QString typed = QDir::fromNativeSeparators(m_fileName->text().trimmed());
    // On the file page, a typed path that differs from the open file is opened instead of
    // advancing; for example, editing the path and pressing Next opens the new file.
    if (page() == Page::File && !typed.isEmpty() && (!m_file || typed != m_file->path())) {
        useFile(typed);
        return;
    }
    // With neither a typed path nor an open file there is nothing to go on from.
    if (!m_file)
        return;
    // A CSV file always passes through the mapping page before its preview.
    if (page() == Page::File && m_file->format() == ContactFile::Format::Csv) {
        showPage(Page::Mapping);
        return;
    }
    // A CSV mapping without a name column is refused before any reading starts.
    if (m_file->format() == ContactFile::Format::Csv && !m_file->csvMapping().mapsAName()) {
        showFileProblem(QStringLiteral("Choose the column that holds the name: without a name no row can make a "
                                       "person."));
        return;
    }
    if (runPreview())
        showPage(Page::Preview);
}

void FrmImport::back()
{
    // Only a CSV file has a mapping page to return to; a vCard preview goes back to the file page.
    if (page() == Page::Preview && m_file && m_file->format() == ContactFile::Format::Csv)
        showPage(Page::Mapping);
    else
        showPage(Page::File);
}

// Reads the whole file once, writing nothing. Cancelled, the window goes back to the choice of
// file; false then, and when the file could not be read.
bool FrmImport::runPreview()
{
    // The try block also catches the ObjectInvalid that openDataBase throws.
    try {
        QString error;
        // Each preview asks for a new reader, so it reads the file from the start.
        std::unique_ptr<interchange::ContactReader> reader = m_file->reader(error);
        if (!reader) {
            showFileProblem(error);
            return false;
        }
        BookImport::Preview preview;
        bool finished = false;
        {
            // The reader's size is the progress total, and the inner block closes the progress
            // window before the page changes or a message shows.
            ProgressWindow progress(this, QStringLiteral("Reading %1...").arg(QFileInfo(m_file->path()).fileName()),
                                    reader->size());
            BookImport importer(openDataBase(), summaryItems());
            // The preview reads at most kPreviewRows people and writes nothing; finished is false
            // when the progress callback stopped it.
            finished = importer.preview(*reader, kPreviewRows, preview,
                                        [&progress](qint64 done, qint64 total) { return progress.step(done, total); });
        }
        if (!finished) {
            showPage(Page::File);
            return false;
        }
        m_preview->show(preview);
        return true;
    } catch (const std::exception &error) {
        ErrorReport::show(error, kTitle);
        return false;
    }
}

void FrmImport::import()
{
    // Import acts only on an open file from the preview page.
    if (!m_file || page() != Page::Preview)
        return;
    try {
        QString error;
        // The write reads the file again from the start with its own reader, since the preview's
        // reader is gone.
        std::unique_ptr<interchange::ContactReader> reader = m_file->reader(error);
        if (!reader) {
            showFileProblem(error);
            return;
        }
        interchange::ImportSummary summary;
        bool written = false;
        {
            ProgressWindow progress(this, QStringLiteral("Importing %1...").arg(QFileInfo(m_file->path()).fileName()),
                                    reader->size());
            BookImport importer(openDataBase(), summaryItems());
            // apply fills summary on success and error on failure; the progress callback can stop
            // it as in the preview.
            written = importer.apply(*reader, summary, error,
                                     [&progress](qint64 done, qint64 total) { return progress.step(done, total); });
        }
        if (!written) {
            // Cancelled, nothing was written and the preview stays for another go.
            if (!error.isEmpty())
                showFileProblem(QStringLiteral("The file could not be imported; nothing was written.")
                                + Msg::lineBreak() + error);
            return;
        }
        Messages::show(summary.text(), Msg::OkOnly | Msg::Information, kTitle);
        // Open address windows reread the book so that they show the imported people before the
        // dialog closes.
        AddressWindows::refresh();
        accept();
    } catch (const std::exception &error) {
        ErrorReport::show(error, kTitle);
    }
}

} // namespace mv
