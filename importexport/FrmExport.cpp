/*
 * Offers one radio button per export format, built from the kChoices table, which also holds each
 * format's suggested file name and file-dialog filter. m_formats and kChoices share indices, so
 * format() and setFormat() translate between a checked button and a BookExport::Format by
 * position. exportBook asks for a path and has BookExport write the whole book under a wait
 * cursor. It then shows either the write error or a count of what was written, closing the dialog
 * only on success.
 */
#include "importexport/FrmExport.h"

#include "core/Connection.h"
#include "core/ErrorReport.h"
#include "core/Messages.h"
#include "core/WaitCursor.h"
#include "core/engine/EngineError.h"
#include "ui/CommonDialogs.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mv {

using interchange::BookExport;

namespace {

const QString kTitle = QStringLiteral("Export - Memvora");

// One row per offered format: the radio button's object name and caption, with an ampersand
// mnemonic, plus the default file name and the filter for the save dialog.
struct FormatChoice {
    BookExport::Format format;
    const char *objectName;
    const char *caption;
    const char *suggestedName;
    const char *filter;
};

// In the order of BookExport::Format.
const FormatChoice kChoices[] = {
    {BookExport::Format::VCard40, "optVCard40", "&vCard 4.0", "Memvora.vcf", "vCard files (*.vcf *.vcard)"},
    {BookExport::Format::VCard30, "optVCard30", "vCard &3.0 (for older phones)", "Memvora.vcf",
     "vCard files (*.vcf *.vcard)"},
    {BookExport::Format::Csv, "optCsv", "&CSV (for spreadsheets and mail programs)", "Memvora.csv",
     "CSV files (*.csv)"},
    {BookExport::Format::ICalendar, "optICalendar", "&iCalendar (birthdays, anniversaries and to-dos)", "Memvora.ics",
     "iCalendar files (*.ics)"},
};

// Finds a format's row by value and falls back to the first row for a format the table lacks.
const FormatChoice &choiceOf(BookExport::Format format)
{
    for (const FormatChoice &choice : kChoices)
        if (choice.format == format)
            return choice;
    return kChoices[0];
}

} // namespace

FrmExport::FrmExport(QWidget *parent)
    : QDialog(parent),
      m_cmdExport(new QPushButton(QStringLiteral("&Export..."), this)),
      m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("FrmExport"));
    setWindowTitle(kTitle);
    auto *frame = new QGroupBox(QStringLiteral("Write the address book as"), this);
    frame->setObjectName(QStringLiteral("FrameFormat"));
    auto *formats = new QVBoxLayout(frame);
    // The buttons are created in table order; that is what lets m_formats[i] stand for
    // kChoices[i].
    for (const FormatChoice &choice : kChoices) {
        auto *option = new QRadioButton(QString::fromUtf8(choice.caption), frame);
        option->setObjectName(QLatin1String(choice.objectName));
        formats->addWidget(option);
        m_formats << option;
    }
    // The first row, vCard 4.0, is checked by default.
    m_formats.first()->setChecked(true);

    m_cmdExport->setObjectName(QStringLiteral("cmdExport"));
    m_cmdExport->setDefault(true);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_cmdExport, &QPushButton::clicked, this, &FrmExport::exportBook);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_cmdExport);
    buttons->addWidget(m_cmdCancel);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
}

BookExport::Format FrmExport::format() const
{
    // Returns the format of the first checked button; with none checked it falls back to vCard
    // 4.0.
    for (int i = 0; i < m_formats.size(); ++i)
        if (m_formats[i]->isChecked())
            return kChoices[i].format;
    return BookExport::Format::VCard40;
}

void FrmExport::setFormat(BookExport::Format format)
{
    // Radio buttons sharing a frame are exclusive, so checking one unchecks the others; an unknown
    // format leaves the choice as it was.
    for (int i = 0; i < m_formats.size(); ++i)
        if (kChoices[i].format == format)
            m_formats[i]->setChecked(true);
}

void FrmExport::exportBook()
{
    const FormatChoice &choice = choiceOf(format());
    // The save dialog starts in the home directory with the format's suggested name, and an All
    // files entry follows the format's filter.
    const QString path = CommonDialogs::saveFileName(this, QStringLiteral("Export"),
                                                     QDir::home().filePath(QLatin1String(choice.suggestedName)),
                                                     QLatin1String(choice.filter) + QStringLiteral(";;All files (*)"));
    // An empty path means the save dialog was cancelled, so nothing is written.
    if (path.isEmpty())
        return;
    try {
        Database *db = Connection::instance().database();
        if (!db || !db->isOpen())
            throw EngineError::standard(Err::ObjectInvalid);
        int exported = 0;
        QString error;
        bool written = false;
        {
            // The inner block restores the cursor before any message box appears.
            const WaitCursor wait;
            // write reports its count in exported and its failure text in error; false means the
            // error text is shown.
            written = BookExport(*db).write(choice.format, path, exported, error);
        }
        if (!written) {
            Messages::beep();
            Messages::show(error, Msg::OkOnly | Msg::Exclamation, kTitle);
            return;
        }
        // Calendars count entries and the other formats count people, singular only for exactly 1:
        // with 1 the message reads "1 person exported to …", and with 1234 the count is written in
        // the user's locale, such as "1,234 people" in English.
        const QString what = choice.format == BookExport::Format::ICalendar
            ? (exported == 1 ? QStringLiteral("entry") : QStringLiteral("entries"))
            : (exported == 1 ? QStringLiteral("person") : QStringLiteral("people"));
        Messages::show(QStringLiteral("%1 %2 exported to %3")
                           .arg(QLocale().toString(exported), what, QDir::toNativeSeparators(path)),
                       Msg::OkOnly | Msg::Information, kTitle);
        // Only a successful write closes the dialog; a write error returns above with the dialog
        // still open for another try.
        accept();
    } catch (const std::exception &error) {
        // Catches the ObjectInvalid thrown without an open database and any other thrown error,
        // and reports them under the dialog's title.
        ErrorReport::show(error, kTitle);
    }
}

} // namespace mv
