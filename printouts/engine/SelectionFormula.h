#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace mv {

// A selection formula of the printouts: which rows of a report's source are printed.
//
//   ({QrySpecOccReminderRpt.ReminderDays} >= 0 and {QrySpecOccReminderRpt.ReminderDays} <= 5)
//       Or ({QrySpecOccReminderRpt.ReminderDays} <= -(365-5))
//
// The language: field references {Source.Field}, integers, unary and binary + and -,
// the comparisons = <> < > <= >=, and, or, not, parentheses; keywords in any case. An empty
// formula selects every row. Reading a formula that is anything else raises
// EngineError(ReportErr::FormulaInvalid) with the position and what was expected there.
//
// Evaluation follows the formulas as users write them: numbers compare as numbers, two texts
// compare as texts (letter case ignored, as the data engine compares them), a comparison with
// an empty field (null, or an empty text) is false, and the sum of two numbers that leaves the range of 64-bit integers
// is refused with EngineError(ReportErr::FormulaType) rather than wrapped round.
class SelectionFormula {
public:
    // Parentheses may nest this deep; deeper formulas are refused rather than the stack overrun.
    static constexpr int maxNesting = 200;

    struct FieldRef {
        QString source;
        QString field;
        bool operator==(const FieldRef &) const = default;
    };
    // The value of a field of the current row (a null QVariant for an empty field).
    using RowValue = std::function<QVariant(const FieldRef &field)>;

    SelectionFormula();
    ~SelectionFormula();
    SelectionFormula(SelectionFormula &&) noexcept;
    SelectionFormula &operator=(SelectionFormula &&) noexcept;

    static SelectionFormula parse(const QString &text);

    bool isEmpty() const;
    const QString &text() const;
    // Every field the formula names, in the order written, each once.
    QList<FieldRef> fields() const;
    // True when the row is selected. A comparison with an empty field is false. A text where
    // a number is needed raises EngineError(ReportErr::FormulaType) naming the field.
    bool matches(const RowValue &value) const;

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
    QList<FieldRef> m_fields; // each field once, in the order first written; nodes refer to them by index
};

} // namespace mv
