#pragma once

#include "printouts/engine/FieldText.h"
#include "printouts/engine/ReportTemplate.h"
#include "printouts/engine/RowSource.h"
#include "printouts/engine/SelectionFormula.h"

#include <QFont>
#include <QHash>

namespace mv {

class PageCanvas;

// What the texts of one run can name: the current row's fields and the program's own values
// (@Page, @Title, @Today, @Group).
class ReportContext {
public:
    // Checks every field the template and the selection name against the source's columns.
    ReportContext(const ReportTemplate &report, RowSource &rows, const SelectionFormula &selection);

    const ReportTemplate &report() const { return m_report; }
    // Moves to the next row the selections take; false at the end.
    bool nextRow();
    QVariant value(const QString &field) const;
    QString render(const FieldText &text) const;
    // The group the current row belongs to (empty without groups).
    QString groupOfRow() const;

    void setPage(int page) { m_page = page; }
    void setGroup(const QString &group) { m_group = group; }

    // Fonts of the report's items.
    QFont font(const PageCanvas &canvas, const ReportTemplate::Item &item, double scale = 1) const;

private:
    int column(const QString &field) const;
    bool selected() const;

    const ReportTemplate &m_report;
    RowSource &m_rows;
    SelectionFormula m_where;
    const SelectionFormula &m_selection;
    QHash<QString, int> m_columns; // lower-case name to column
    mutable QHash<const ReportTemplate::Item *, QFont> m_fonts;
    int m_page = 1;
    QString m_group;
};

// The two ways a report fills its pages, from the current row on (`haveRow`) or from none.
int writeBandReport(ReportContext &context, PageCanvas &canvas, bool haveRow);
int writeLabelSheets(ReportContext &context, PageCanvas &canvas, bool haveRow);

} // namespace mv
