#pragma once

#include "core/engine/RowReader.h"
#include "printouts/engine/FieldText.h"

#include <QColor>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QSizeF>

#include <optional>

namespace mv {

// A report template as read from its .rpt file (see TEMPLATES.md beside this file).
// Lengths are in points (1/72 inch).
struct ReportTemplate {
    struct Item {
        enum class Kind { Text, Rule, Space };
        Kind kind = Kind::Text;
        FieldText text;
        bool bold = false;
        bool italic = false;
        double size = 0; // points; 0 for the report's font size
        Qt::Alignment align = Qt::AlignLeft;
        bool sameLine = false; // printed on the line of the item before it
        bool wrap = true;
        QColor color = Qt::black;
        double space = 0; // Space: the gap; Rule: the gap below the line
    };
    using Band = QList<Item>;

    struct Column {
        double widthPercent = 0;
        QString heading;
        Band items;
    };

    struct Labels {
        QPageSize sheet = QPageSize(QPageSize::Letter);
        QSizeF label; // width, height
        int columns = 0;
        int rows = 0;
        QPointF origin; // left and top margin of the sheet
        QSizeF pitch; // from one label's left (top) edge to the next one's
        double padding = 4.5;
        double minimumSize = 5;
        Band items;
    };

    enum class GroupKind { None, Initial, Month, MonthYear, Value };

    QString fileName;
    QString title;
    // Empty for the paper of the printer; otherwise the paper the report needs.
    std::optional<QPageSize> pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins {36, 36, 36, 36};
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 10;

    QString source; // a table, view or saved query of the data base
    QString sourceFile; // or a data file beside the template
    QString where; // the template's own selection, in the formula language
    QList<RowReader::SortKey> sort;
    GroupKind groupKind = GroupKind::None;
    QString groupField;

    Band pageHeader;
    Band pageFooter;
    Band groupHeader;
    QList<Column> columns;
    double rowGap = 4;
    bool ruleBetweenRows = false;
    std::optional<Labels> labels;

    // The name formulas use for the source: {Source.Field}.
    QString sourceName() const;
    // Every field the template names (texts, sort, group), each once.
    QStringList fields() const;
};

// Reads a template file; every fault raises EngineError with the file and line.
namespace TemplateReader {
ReportTemplate read(const QString &path);
ReportTemplate parse(const QString &text, const QString &fileName);
} // namespace TemplateReader

} // namespace mv
