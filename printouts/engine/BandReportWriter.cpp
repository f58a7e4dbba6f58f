// Reports laid out in bands: a page header, column headings, group headings, one band per
// row and a page footer. A row never splits: one that does not fit goes to the next page.

#include "printouts/engine/PageCanvas.h"
#include "printouts/engine/ReportContext.h"

namespace mv {

namespace {

// Points taken off each column's share of the body width, leaving space between columns.
constexpr double kColumnGutter = 6;
// Points between the page header and what follows it, also reserved above the page footer.
constexpr double kBandGap = 6;

struct PlacedText {
    TextBlock block;
    QPointF at; // relative to the band's top left
    QColor color;
};

// A band laid out but not yet drawn, so its height can be checked against the room left on the
// page before anything is drawn.
struct LaidBand {
    QList<PlacedText> texts;
    QList<QPair<double, QPair<double, double>>> rules; // y, from x to x, relative
    double height = 0;

    // The clip limits the texts only; rules are always drawn in full.
    void draw(PageCanvas &canvas, QPointF topLeft, const QRectF &clip = {}) const
    {
        for (const PlacedText &text : texts)
            canvas.draw(text.block, topLeft + text.at, text.color, clip);
        for (const auto &rule : rules)
            canvas.drawRule(topLeft.y() + rule.first, topLeft.x() + rule.second.first,
                            topLeft.x() + rule.second.second);
    }
};

class BandLayout {
public:
    BandLayout(ReportContext &context, PageCanvas &canvas) : m_context(context), m_canvas(canvas) {}

    // Lays out one band `width` points wide, starting at x offset `left` of the band.
    void addBand(LaidBand &laid, const ReportTemplate::Band &band, double left, double width) const
    {
        // Items flow down from y 0; a sameLine text starts at the top of the previous text line
        // instead of below it, and that line grows to its tallest part.
        double y = 0;
        double lineTop = 0;
        double lineHeight = 0;
        bool haveLine = false;
        for (const ReportTemplate::Item &item : band) {
            switch (item.kind) {
            case ReportTemplate::Item::Kind::Space: y += item.space; break;
            case ReportTemplate::Item::Kind::Rule:
                laid.rules.append({y + item.space / 2, {left, left + width}});
                y += item.space;
                break;
            case ReportTemplate::Item::Kind::Text: {
                const QString text = m_context.render(item.text);
                // A text that renders empty takes no room, so an empty field leaves no gap.
                if (text.isEmpty())
                    break;
                TextBlock block =
                    m_canvas.layoutText(text, m_context.font(m_canvas, item), width, item.align, item.wrap);
                // Example: a text 12 points high at y 0, then a sameLine text 14 points high: both
                // sit at lineTop 0, lineHeight becomes 14 and y becomes 14.
                if (item.sameLine && haveLine) {
                    laid.texts.append({block, QPointF(left, lineTop), item.color});
                    lineHeight = std::max(lineHeight, block.height);
                    y = lineTop + lineHeight;
                } else {
                    laid.texts.append({block, QPointF(left, y), item.color});
                    lineTop = y;
                    lineHeight = block.height;
                    haveLine = true;
                    y += block.height;
                }
                break;
            }
            }
        }
        // Uses the maximum rather than assigning, because row() lays every column into the same
        // LaidBand; the band is as tall as its tallest column.
        laid.height = std::max(laid.height, y);
    }

    LaidBand band(const ReportTemplate::Band &band) const
    {
        LaidBand laid;
        addBand(laid, band, 0, m_canvas.body().width());
        return laid;
    }

    LaidBand row() const
    {
        LaidBand laid;
        forEachColumn([&](const ReportTemplate::Column &column, double left, double width) {
            addBand(laid, column.items, left, width);
        });
        // The gap counts in the row's height; the rule between rows is drawn in the middle of it.
        laid.height += m_context.report().rowGap;
        return laid;
    }

    LaidBand headings() const
    {
        LaidBand laid;
        bool any = false;
        forEachColumn([&](const ReportTemplate::Column &column, double left, double width) {
            if (column.heading.isEmpty())
                return;
            any = true;
            ReportTemplate::Item heading;
            heading.bold = true;
            heading.size = m_context.report().fontSize * 0.9;
            heading.color = QColor(0x30, 0x30, 0x30);
            const TextBlock block =
                m_canvas.layoutText(column.heading, m_context.font(m_canvas, heading), width, Qt::AlignLeft, true);
            laid.texts.append({block, QPointF(left, 0), heading.color});
            laid.height = std::max(laid.height, block.height);
        });
        // With no headings at all the band is empty and 0 high, so nothing is drawn and no room is
        // taken.
        if (!any)
            return {};
        // The rule sits 2 points under the tallest heading, and the 6 points added leave room for
        // it.
        laid.rules.append({laid.height + 2, {0, m_canvas.body().width()}});
        laid.height += 6;
        return laid;
    }

private:
    template<class Visit> void forEachColumn(Visit visit) const
    {
        const double total = m_canvas.body().width();
        double left = 0;
        for (const ReportTemplate::Column &column : m_context.report().columns) {
            // Example: a body 500 wide with columns of 40 and 60 percent gives a column at 0 that
            // is 194 wide and a column at 200 that is 294 wide.
            const double width = total * column.widthPercent / 100;
            // At least one point wide, so a very narrow column still lays out.
            visit(column, left, std::max(1.0, width - kColumnGutter));
            left += width;
        }
    }

    ReportContext &m_context;
    PageCanvas &m_canvas;
};

} // namespace

// Draws the rows from the context, starting at the current one when haveRow is true and moving on
// with nextRow, and returns the number of pages.
int writeBandReport(ReportContext &context, PageCanvas &canvas, bool haveRow)
{
    const ReportTemplate &report = context.report();
    const BandLayout layout(context, canvas);
    const QRectF body = canvas.body();
    // Laid out here only to measure the footer and reserve its height; each page's footer is laid
    // out again in endPage after setPage.
    const LaidBand sampleFooter = layout.band(report.pageFooter);
    const double bottom = body.bottom() - (sampleFooter.height > 0 ? sampleFooter.height + kBandGap : 0);

    double y = body.top();
    double pageTop = y;
    // pageTop is where rows begin, below the header and the headings; the checks against it stop a
    // band that fits on no page from turning pages without end.
    const auto startPage = [&] {
        context.setPage(canvas.pageNumber());
        y = body.top();
        const LaidBand header = layout.band(report.pageHeader);
        header.draw(canvas, QPointF(body.left(), y));
        if (header.height > 0)
            y += header.height + kBandGap;
        const LaidBand headings = layout.headings();
        headings.draw(canvas, QPointF(body.left(), y));
        y += headings.height;
        pageTop = y;
    };
    const auto endPage = [&] {
        context.setPage(canvas.pageNumber());
        const LaidBand footer = layout.band(report.pageFooter);
        footer.draw(canvas, QPointF(body.left(), body.bottom() - footer.height));
    };
    const auto turnPage = [&] {
        endPage();
        canvas.newPage();
        startPage();
    };

    startPage();
    bool first = true;
    QString group;
    // The first pass uses the row the caller already has; each later pass happens only while
    // nextRow finds another.
    for (bool more = haveRow; more; more = context.nextRow()) {
        const LaidBand row = layout.row();
        if (report.groupKind != ReportTemplate::GroupKind::None) {
            const QString rowGroup = context.groupOfRow();
            // The first row always opens a group, even when its group text is empty.
            if (first || rowGroup != group) {
                group = rowGroup;
                context.setGroup(group);
                const LaidBand heading = layout.band(report.groupHeader);
                // A heading is never left alone at the foot of a page.
                if (y + heading.height + row.height > bottom && y > pageTop)
                    turnPage();
                heading.draw(canvas, QPointF(body.left(), y));
                y += heading.height;
            }
        }
        first = false;
        // No turn at the top of a page, where a new page would have no more room.
        if (y + row.height > bottom && y > pageTop)
            turnPage();
        // A row taller than a whole page prints what fits.
        row.draw(canvas, QPointF(body.left(), y), QRectF(body.left(), y, body.width(), bottom - y));
        if (report.ruleBetweenRows)
            canvas.drawRule(y + row.height - report.rowGap / 2, body.left(), body.right(), 0.3);
        y += row.height;
    }
    // first is still true only when no row was printed; the note goes below the headings.
    if (first) {
        ReportTemplate::Item note;
        note.italic = true;
        const TextBlock block = canvas.layoutText(QStringLiteral("There is nothing to print in this list."),
                                                  context.font(canvas, note), body.width(), Qt::AlignLeft, true);
        canvas.draw(block, QPointF(body.left(), y + kBandGap), Qt::black);
    }
    endPage();
    // The count is read before finish is called.
    const int pages = canvas.pageNumber();
    canvas.finish();
    return pages;
}

} // namespace mv
