#pragma once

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
class SelectionFormula {
public:
    struct FieldRef {
        QString source;
        QString field;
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
};

} // namespace mv
