/*
 * Ties one template to one run. load reads the template once and shares it, and
 * setSelectionFormula keeps a formula only after its syntax has been checked. print parses the
 * formula again, opens the rows and builds the context, which checks the fields; it reaches the
 * first selected row before any page begins, then hands off to the label writer or the band
 * writer. exportPdf prepares a PDF writer on pageLayout()'s page and deletes the file when the run
 * fails.
 */
#include "printouts/engine/Report.h"

#include "core/engine/EngineError.h"
#include "printouts/engine/PageCanvas.h"
#include "printouts/engine/ReportContext.h"
#include "printouts/engine/ReportErrors.h"
#include "printouts/engine/ReportTemplate.h"
#include "printouts/engine/RowSource.h"
#include "printouts/engine/SelectionFormula.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPdfWriter>

namespace mv {

Report::~Report() = default;
Report::Report(Report &&) noexcept = default;
Report &Report::operator=(Report &&) noexcept = default;

Report Report::load(const QString &templatePath)
{
    Report report;
    report.m_path = templatePath;
    report.m_template = std::make_shared<const ReportTemplate>(TemplateReader::read(templatePath));
    return report;
}

QString Report::title() const { return m_template->title; }

void Report::setSelectionFormula(const QString &formula)
{
    // The parsed formula is discarded; only the throw matters here. print() parses the stored text
    // again.
    SelectionFormula::parse(formula); // a formula that cannot be read fails here, before any page
    m_formula = formula;
}

QPageLayout Report::pageLayout(const QPageLayout &printerLayout) const
{
    const ReportTemplate &report = *m_template;
    // Label sheets get zero margins, so label positions measured from the sheet's edge match the
    // canvas origin.
    if (report.labels)
        return QPageLayout(report.labels->sheet, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPageSize paper = report.pageSize ? *report.pageSize : printerLayout.pageSize();
    // When the printer's paper is invalid, the fallback is Letter in a US-measure locale and A4
    // otherwise.
    if (!paper.isValid())
        paper = QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                             : QPageSize::A4);
    // The template's orientation applies only together with its own paper; otherwise the printer's
    // orientation stands.
    const QPageLayout::Orientation orientation = report.pageSize ? report.orientation : printerLayout.orientation();
    return QPageLayout(paper, orientation, report.margins, QPageLayout::Point);
}

int Report::print(Database &db, QPagedPaintDevice &device) const
{
    const ReportTemplate &report = *m_template;
    const SelectionFormula selection = SelectionFormula::parse(m_formula);
    const std::unique_ptr<RowSource> rows = RowSource::open(report, QFileInfo(m_path).absolutePath(), db);
    ReportContext context(report, *rows, selection);

    // Everything that can be checked is checked before the first page: a failed run leaves
    // no half-printed job behind.
    const bool haveRow = context.nextRow();
    // A band report with no rows still goes on to its writer. An empty label run throws here,
    // before the canvas begins a print job.
    if (report.labels && !haveRow)
        throw EngineError(ReportErr::NothingToPrint,
                          QStringLiteral("There are no mailing labels to print: no one in the address book is marked "
                                         "\"Include when printing mailing labels\""));
    // The canvas is made only after every check, because beginning the painter starts the job.
    PageCanvas canvas(device, QStringLiteral("The printer could not start printing"));
    return report.labels ? writeLabelSheets(context, canvas, haveRow) : writeBandReport(context, canvas, haveRow);
}

int Report::exportPdf(Database &db, const QString &pdfPath) const
{
    QPdfWriter writer(pdfPath);
    writer.setTitle(title());
    writer.setCreator(QStringLiteral("Memvora"));
    // At 600 dpi, PageCanvas works at 600 / 72 ≈ 8.33 pixels per point.
    writer.setResolution(600);
    const QPageSize defaultPaper(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                                    : QPageSize::A4);
    // The default paper stands in for a printer layout, so a template without its own paper prints
    // portrait on A4 or Letter, with the template's margins.
    writer.setPageLayout(pageLayout(QPageLayout(defaultPaper, QPageLayout::Portrait, QMarginsF())));
    try {
        return print(db, writer);
    } catch (...) {
        // On any failure the partial file is removed, and the same error passes on.
        QFile::remove(pdfPath);
        throw;
    }
}

} // namespace mv
