#include "printouts/engine/Report.h"

#include "core/engine/EngineError.h"
#include "printouts/engine/ReportErrors.h"

namespace mv {

struct ReportTemplate {};

Report::~Report() = default;
Report::Report(Report &&) noexcept = default;
Report &Report::operator=(Report &&) noexcept = default;

Report Report::load(const QString &templatePath)
{
    throw EngineError(ReportErr::TemplateMissing,
                      QStringLiteral("Cannot open the report template %1").arg(templatePath));
}

QString Report::title() const { return {}; }
void Report::setSelectionFormula(const QString &formula) { m_formula = formula; }
QPageLayout Report::pageLayout(const QPageLayout &printerLayout) const { return printerLayout; }
int Report::print(Database &, QPagedPaintDevice &) const { return 0; }
int Report::exportPdf(Database &, const QString &) const { return 0; }

} // namespace mv
