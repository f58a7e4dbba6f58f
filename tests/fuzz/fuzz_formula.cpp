// Fuzz target: selection formulas, read and evaluated over rows of every kind of value the
// report engine hands them.
//
// The properties: reading any text ends in a formula or in the engine's FormulaInvalid error
// with its "Error in selection formula at character N: ..." message, never in a crash, an
// exception of any other kind, a hang or a sanitizer finding (deep parentheses, long chains,
// sums past the 64-bit range); evaluating ends in yes, no or a FormulaType error; the fields
// are listed once each; and "not (F)" selects exactly the rows F does not, failing with the
// same message where F fails.

#include "core/engine/EngineError.h"
#include "printouts/engine/ReportErrors.h"
#include "printouts/engine/SelectionFormula.h"
#include "tests/fuzz/FuzzDataBase.h"

#include <QList>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

[[noreturn]] void fault(const char *what, const QString &detail)
{
    std::fprintf(stderr, "fuzz_formula: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

// The values a row may hold: the limits of the reminder formulas, the ends of the 64-bit
// range, a real number, a text, an empty text and an empty field.
const QList<QVariant> &sampleValues()
{
    static const QList<QVariant> values {QVariant(qint64(0)),
                                         QVariant(qint64(5)),
                                         QVariant(qint64(-360)),
                                         QVariant(std::numeric_limits<qint64>::max()),
                                         QVariant(std::numeric_limits<qint64>::min()),
                                         QVariant(2.5),
                                         QVariant(QStringLiteral("Smith")),
                                         QVariant(QString(QLatin1String(""))),
                                         QVariant()};
    return values;
}

// What one formula said of one row: selected or not, or the error's number and text.
struct Outcome {
    bool selected = false;
    int error = 0;
    QString message;
};

Outcome evaluate(const mv::SelectionFormula &formula, int row)
{
    const QList<mv::SelectionFormula::FieldRef> fields = formula.fields();
    const QList<QVariant> &values = sampleValues();
    Outcome outcome;
    try {
        outcome.selected = formula.matches([&](const mv::SelectionFormula::FieldRef &ref) {
            const int index = int(fields.indexOf(ref));
            if (index < 0)
                fault("a field the formula does not list was asked for:", ref.source + QLatin1Char('.') + ref.field);
            return values.at((row + index) % values.size());
        });
    } catch (const mv::EngineError &error) {
        if (error.number() != mv::ReportErr::FormulaType)
            fault("evaluating raised an error other than FormulaType:", error.description());
        outcome.error = error.number();
        outcome.message = error.description();
    }
    return outcome;
}

std::optional<mv::SelectionFormula> parse(const QString &text)
{
    try {
        return mv::SelectionFormula::parse(text);
    } catch (const mv::EngineError &error) {
        if (error.number() != mv::ReportErr::FormulaInvalid
            || !error.description().startsWith(QLatin1String("Error in selection formula at character ")))
            fault("reading raised an unexpected error:", QStringLiteral("%1\n%2").arg(text, error.description()));
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const QString text = fuzz::textOf(bytes, size);
    const std::optional<mv::SelectionFormula> formula = parse(text);
    if (!formula || formula->isEmpty())
        return 0;

    const QList<mv::SelectionFormula::FieldRef> fields = formula->fields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (fields.at(i).source.compare(fields.at(j).source, Qt::CaseInsensitive) == 0
                && fields.at(i).field.compare(fields.at(j).field, Qt::CaseInsensitive) == 0)
                fault("a field is listed twice:", text);
        }
    }

    // One level more of parentheses may pass the nesting limit; then there is nothing to compare.
    const std::optional<mv::SelectionFormula> negated = parse(QStringLiteral("not (") + text + QLatin1Char(')'));
    for (int row = 0; row < int(sampleValues().size()); ++row) {
        const Outcome plain = evaluate(*formula, row);
        if (!negated)
            continue;
        const Outcome opposite = evaluate(*negated, row);
        if (plain.error != opposite.error || plain.message != opposite.message
            || (!plain.error && plain.selected == opposite.selected))
            fault("\"not (F)\" does not select the rows F leaves out:", text);
    }
    return 0;
}
