// Mailing labels: one person per label, across the sheet and then down, each text fitted
// inside its label — made smaller, then shortened — and never printed over the next one.

#include "printouts/engine/PageCanvas.h"
#include "printouts/engine/ReportContext.h"

namespace mv {

namespace {

struct LabelLine {
    QString text;
    const ReportTemplate::Item *item = nullptr;
    double spaceBefore = 0;
};

void drawLabel(ReportContext &context, PageCanvas &canvas, const ReportTemplate::Labels &labels, const QRectF &label)
{
    const QRectF inner = label.adjusted(labels.padding, labels.padding, -labels.padding, -labels.padding);
    QList<LabelLine> lines;
    double pendingSpace = 0;
    for (const ReportTemplate::Item &item : labels.items) {
        if (item.kind == ReportTemplate::Item::Kind::Space) {
            pendingSpace += item.space;
            continue;
        }
        if (item.kind != ReportTemplate::Item::Kind::Text)
            continue;
        const QString text = context.render(item.text);
        if (text.isEmpty())
            continue;
        lines.append({text, &item, lines.isEmpty() ? 0 : pendingSpace});
        pendingSpace = 0;
    }
    if (lines.isEmpty())
        return;

    // The natural size first; then one scale for every line, so the label keeps its look.
    double widest = 0;
    double height = 0;
    double smallest = 1e9;
    for (const LabelLine &line : lines) {
        const QFont font = context.font(canvas, *line.item);
        widest = std::max(widest, canvas.textWidth(line.text, font));
        height += canvas.lineHeight(font) + line.spaceBefore;
        smallest = std::min(smallest, font.pointSizeF());
    }
    // A line too wide makes the label smaller only so far (three quarters): one long name must
    // not make a whole label unreadable; what is still too wide is shortened.
    const double smallestScale = std::min(1.0, labels.minimumSize / smallest);
    const double widthScale = std::max(inner.width() / std::max(widest, 1.0), std::max(0.75, smallestScale));
    double scale = std::min({1.0, widthScale, inner.height() / std::max(height, 1.0)});
    scale = std::max(scale, smallestScale);

    // At the smallest size the lines that still do not fit are left off from the end: the
    // name comes first and stays.
    QList<double> heights;
    double total = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double lineHeight =
            canvas.lineHeight(context.font(canvas, *lines[i].item, scale)) + lines[i].spaceBefore * scale;
        if (i > 0 && total + lineHeight > inner.height())
            break;
        heights.append(lineHeight);
        total += lineHeight;
    }
    double y = inner.top() + std::max(0.0, (inner.height() - total) / 2);
    for (qsizetype i = 0; i < heights.size(); ++i) {
        y += lines[i].spaceBefore * scale;
        const QFont font = context.font(canvas, *lines[i].item, scale);
        double x = inner.left();
        const double width = canvas.textWidth(lines[i].text, font);
        if (lines[i].item->align & Qt::AlignHCenter)
            x += std::max(0.0, (inner.width() - width) / 2);
        else if (lines[i].item->align & Qt::AlignRight)
            x += std::max(0.0, inner.width() - width);
        canvas.drawLine(lines[i].text, font, QPointF(x, y), inner.right() - x, lines[i].item->color, inner);
        y += heights[i] - lines[i].spaceBefore * scale;
    }
}

} // namespace

int writeLabelSheets(ReportContext &context, PageCanvas &canvas, bool haveRow)
{
    const ReportTemplate::Labels &labels = *context.report().labels;
    const int perSheet = labels.columns * labels.rows;
    int slot = 0;
    for (bool more = haveRow; more; more = context.nextRow()) {
        if (slot == perSheet) {
            canvas.newPage();
            slot = 0;
        }
        const int column = slot % labels.columns;
        const int row = slot / labels.columns;
        const QRectF label(labels.origin.x() + column * labels.pitch.width(),
                           labels.origin.y() + row * labels.pitch.height(), labels.label.width(),
                           labels.label.height());
        drawLabel(context, canvas, labels, label);
        ++slot;
    }
    const int pages = canvas.pageNumber();
    canvas.finish();
    return pages;
}

} // namespace mv
