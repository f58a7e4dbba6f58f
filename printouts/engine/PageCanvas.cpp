/*
 * Wraps a QPainter on a paged device so that callers can work in points measured from the sheet's
 * top left corner. The constructor reads the device's resolution and page layout, and toDevice
 * turns each point into device pixels relative to the painter's origin. Texts are measured with
 * the device's own font metrics, then laid out or drawn. Each drawing call saves and restores the
 * painter, so a clip or pen never carries over to the next one. The painter begins in the
 * constructor and ends in finish() or in the destructor, whichever comes first; pages are counted
 * from 1.
 */
#include "printouts/engine/PageCanvas.h"

#include "core/engine/EngineError.h"
#include "printouts/engine/ReportErrors.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QTextOption>

namespace mv {

namespace {

// Scripts whose letters stand alone, so a text in them prints the same without shaping.
bool printsWithoutShaping(const QString &text)
{
    // The first letter of any other script returns false. Common and Inherited cover digits,
    // punctuation, spaces and combining marks, which go with the letters around them. An empty
    // text returns true.
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Inherited:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Han: break;
        default: return false;
        }
    }
    return true;
}

// No ligatures where the script does not need them: a "fi" drawn as one glyph reads as a
// strange letter when the text is searched or copied out of the PDF. Arabic and the other
// scripts that join their letters keep their shaping.
QFont fontFor(const QString &text, QFont font)
{
    // The font arrives by value, so the caller's own font keeps its style strategy.
    if (printsWithoutShaping(text))
        font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

PageCanvas::PageCanvas(QPagedPaintDevice &device, const QString &failureText) : m_device(device)
{
    // Throwing here, before anything is drawn, gives the caller one error with its own text,
    // instead of later calls painting on a painter that never began.
    if (!m_painter.begin(&device))
        throw EngineError(ReportErr::OutputFailed, failureText);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    // A point is 1/72 inch, so at 600 dpi one point is 600 / 72 ≈ 8.33 device pixels. Only the
    // horizontal resolution is read, and it serves both axes.
    m_scale = device.logicalDpiX() / 72.0;
    const QPageLayout layout = device.pageLayout();
    // The painter's origin lies at the paint rect's top left. Subtracting m_origin in toDevice
    // places sheet points correctly: with 36-point margins, a sheet point (36, 36) lands at device
    // (0, 0).
    m_sheet = layout.fullRect(QPageLayout::Point).size();
    m_body = layout.paintRect(QPageLayout::Point);
    m_origin = m_body.topLeft();
}

PageCanvas::~PageCanvas()
{
    // The painter is ended only if it is still active: finish() may already have ended it, and a
    // throw in the middle of a run leaves it active.
    if (m_painter.isActive())
        m_painter.end();
}

void PageCanvas::newPage()
{
    // The device gets its new page first; m_page only counts pages for pageNumber().
    m_device.newPage();
    ++m_page;
}

void PageCanvas::finish() { m_painter.end(); }

QFont PageCanvas::font(const QString &family, double size, bool bold, bool italic) const
{
    QFont font(family);
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

TextBlock PageCanvas::layoutText(const QString &text, const QFont &font, double width, Qt::Alignment align,
                                 bool wrap) const
{
    TextBlock block;
    // The width is kept at one pixel at least, so a zero or negative width still gives a layout.
    const double widthPx = std::max(1.0, width * m_scale);
    QString shown = text;
    // One line cannot wrap, so what passes widthPx is cut off at the end with an ellipsis before
    // the layout is made.
    if (!wrap)
        shown = QFontMetricsF(font, &m_device).elidedText(text, Qt::ElideRight, widthPx);
    block.layout = std::make_shared<QTextLayout>(shown, fontFor(shown, font), &m_device);
    QTextOption option(align);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    block.layout->setTextOption(option);
    block.layout->setCacheEnabled(true);
    block.layout->beginLayout();
    double y = 0;
    // Some fonts report a negative leading. Clamping it to 0 keeps lines from overlapping, and the
    // height includes the leading after the last line too.
    const double leading = std::max(0.0, QFontMetricsF(font, &m_device).leading());
    for (QTextLine line = block.layout->createLine(); line.isValid(); line = block.layout->createLine()) {
        line.setLineWidth(widthPx);
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    block.layout->endLayout();
    // The sum in pixels goes back to points, the unit callers place blocks in.
    block.height = y / m_scale;
    return block;
}

void PageCanvas::draw(const TextBlock &block, QPointF topLeft, const QColor &color, const QRectF &clip)
{
    m_painter.save();
    // A null clip, the default, means no clipping at all.
    if (!clip.isNull())
        m_painter.setClipRect(QRectF(toDevice(clip.topLeft()), clip.size() * m_scale));
    m_painter.setPen(color);
    block.layout->draw(&m_painter, toDevice(topLeft));
    m_painter.restore();
}

void PageCanvas::drawLine(const QString &text, const QFont &font, QPointF topLeft, double width, const QColor &color,
                          const QRectF &clip)
{
    const QFontMetricsF metrics(font, &m_device);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width * m_scale);
    m_painter.save();
    // Unlike draw(), the clip is always applied; the label writer passes the label's inner
    // rectangle here, so no text reaches the next label.
    m_painter.setClipRect(QRectF(toDevice(clip.topLeft()), clip.size() * m_scale));
    m_painter.setFont(fontFor(shown, font));
    m_painter.setPen(color);
    // drawText places the baseline at the point, so the ascent is added to put the text's top at
    // topLeft.
    m_painter.drawText(toDevice(topLeft) + QPointF(0, metrics.ascent()), shown);
    m_painter.restore();
}

// Device metrics divided by the scale give points, the unit every position here uses.
double PageCanvas::lineHeight(const QFont &font) const { return QFontMetricsF(font, &m_device).height() / m_scale; }

double PageCanvas::textWidth(const QString &text, const QFont &font) const
{
    return QFontMetricsF(font, &m_device).horizontalAdvance(text) / m_scale;
}

void PageCanvas::drawRule(double y, double left, double right, double weight)
{
    m_painter.save();
    QPen pen(QColor(0x60, 0x60, 0x60));
    // The weight is in points: the default 0.5 at 600 dpi is about 4.2 pixels wide.
    pen.setWidthF(weight * m_scale);
    m_painter.setPen(pen);
    m_painter.drawLine(toDevice(QPointF(left, y)), toDevice(QPointF(right, y)));
    m_painter.restore();
}

} // namespace mv
