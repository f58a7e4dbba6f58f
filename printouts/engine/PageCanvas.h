#pragma once

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QTextLayout>

#include <memory>

class QPagedPaintDevice;

namespace mv {

// A paragraph laid out for the page: its lines, its size in points.
struct TextBlock {
    std::shared_ptr<QTextLayout> layout;
    double height = 0;
};

// The pages of one run of a report. Positions and sizes are in points measured from the
// sheet's top left corner, whatever margins the printer keeps, so a label lands where the
// sheet has it.
class PageCanvas {
public:
    // Raises EngineError(ReportErr::OutputFailed) when the device cannot be painted on.
    PageCanvas(QPagedPaintDevice &device, const QString &failureText);
    ~PageCanvas();

    // The area inside the page's margins.
    QRectF body() const { return m_body; }
    QSizeF sheet() const { return m_sheet; }
    int pageNumber() const { return m_page; }
    void newPage();
    void finish();

    QFont font(const QString &family, double size, bool bold, bool italic) const;
    // Lays out a text `width` points wide; without `wrap` it stays on one line, elided.
    TextBlock layoutText(const QString &text, const QFont &font, double width, Qt::Alignment align, bool wrap) const;
    void draw(const TextBlock &block, QPointF topLeft, const QColor &color, const QRectF &clip = {});
    // One line of text, at most `width` wide (elided), its top at `topLeft`.
    void drawLine(const QString &text, const QFont &font, QPointF topLeft, double width, const QColor &color,
                  const QRectF &clip);
    double lineHeight(const QFont &font) const;
    double textWidth(const QString &text, const QFont &font) const;
    void drawRule(double y, double left, double right, double weight = 0.5);

private:
    QPointF toDevice(QPointF point) const { return (point - m_origin) * m_scale; }

    QPagedPaintDevice &m_device;
    QPainter m_painter;
    double m_scale = 1; // device pixels per point
    QPointF m_origin; // where the painter's origin lies on the sheet
    QRectF m_body;
    QSizeF m_sheet;
    int m_page = 1;
};

} // namespace mv
