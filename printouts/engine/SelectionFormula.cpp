#include "printouts/engine/SelectionFormula.h"

#include "core/engine/EngineError.h"
#include "printouts/engine/ReportErrors.h"

namespace mv {

struct SelectionFormula::Node {};

SelectionFormula::SelectionFormula() = default;
SelectionFormula::~SelectionFormula() = default;
SelectionFormula::SelectionFormula(SelectionFormula &&) noexcept = default;
SelectionFormula &SelectionFormula::operator=(SelectionFormula &&) noexcept = default;

SelectionFormula SelectionFormula::parse(const QString &text)
{
    SelectionFormula formula;
    formula.m_text = text;
    if (!text.trimmed().isEmpty())
        throw EngineError(ReportErr::FormulaInvalid, QStringLiteral("Selection formulas are not read yet"));
    return formula;
}

bool SelectionFormula::isEmpty() const { return !m_root; }
const QString &SelectionFormula::text() const { return m_text; }
QList<SelectionFormula::FieldRef> SelectionFormula::fields() const { return {}; }
bool SelectionFormula::matches(const RowValue &) const { return true; }

} // namespace mv
