#pragma once

#include <QPageLayout>
#include <QString>

#include <memory>

class QPagedPaintDevice;

namespace mv {

class Database;
struct ReportTemplate;

// One printout: a template read from its .rpt file, with the selection formula of this run.
// Rows are read from the data base and laid out page by page as they are read, so a report
// of any length needs the memory of one page. Every failure raises EngineError: the report
// engine's own numbers (ReportErrors.h) or the data engine's.
class Report {
public:
    // Reads and checks the whole template.
    static Report load(const QString &templatePath);
    ~Report();
    Report(Report &&) noexcept;
    Report &operator=(Report &&) noexcept;

    const QString &templatePath() const { return m_path; }
    QString title() const;

    // The selection of this run, combined with the template's own selection; checked at once
    // (syntax) and against the source's fields when the report runs.
    void setSelectionFormula(const QString &formula);

    // The page the report needs: its own paper for label sheets, otherwise `printerLayout`
    // (the paper the user chose for the printer) with the template's margins.
    QPageLayout pageLayout(const QPageLayout &printerLayout) const;

    // Paints the report on the device, which is already set to pageLayout(); returns the
    // number of pages.
    int print(Database &db, QPagedPaintDevice &device) const;
    // Writes the report to a PDF file on the template's paper (A4/Letter as the template says).
    int exportPdf(Database &db, const QString &pdfPath) const;

private:
    Report() = default;
    QString m_path;
    std::shared_ptr<const ReportTemplate> m_template;
    QString m_formula;
};

} // namespace mv
