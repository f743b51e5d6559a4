#include "slip/qpainter_canvas.h"

#include "platform/codepage.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace slip {

namespace {

QColor toQColor(Rgb c) {
    return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
}

} // namespace

QPainterCanvas::QPainterCanvas(QPainter& painter, int dpiX, int dpiY)
    : m_painter(painter), m_dpiY(dpiY), m_unitsPerDotX(double(dpiY) / dpiX) {
    // What a fresh printer surface holds before the renderer sets anything.
    m_font.setFamily(QStringLiteral("ＭＳ Ｐ明朝"));
    // Outlines, as the printed page has them: a screen's hinting and the fonts' embedded
    // bitmaps would make the preview's strokes heavier than the print's.
    m_font.setHintingPreference(QFont::PreferNoHinting);
    m_font.setStyleStrategy(QFont::PreferOutline);
    setFontSize(11);
}

void QPainterCanvas::setFontFace(const std::string& face) {
    m_font.setFamily(QString::fromStdString(face));
}

void QPainterCanvas::setFontSize(int points) {
    // Character height in dots: points x vertical dots per inch / 72, halves rounded away from
    // zero, at least one dot.
    const int dots = static_cast<int>(std::lround(double(points) * m_dpiY / 72.0));
    m_font.setPixelSize(dots > 0 ? dots : 1);
}

void QPainterCanvas::setFontColor(Rgb color) {
    m_textColor = toQColor(color);
}

void QPainterCanvas::setFontStyle(FontStyles style) {
    m_font.setBold(style & styles(FontStyle::Bold));
    m_font.setItalic(style & styles(FontStyle::Italic));
    m_font.setUnderline(style & styles(FontStyle::Underline));
    m_font.setStrikeOut(style & styles(FontStyle::StrikeOut));
}

void QPainterCanvas::setBrushColor(Rgb color) {
    m_brushColor = toQColor(color);
}

void QPainterCanvas::textOut(int x, int y, std::string_view sjis) {
    // A cut piece may end in half a character: draw what can be drawn rather than fail mid-page.
    const QString text = QString::fromStdU16String(cp932::toUtf16Lossy(sjis));
    m_painter.setFont(m_font);
    const QFontMetrics fm(m_font, m_painter.device());
    // (x, y) is the top-left of the text cell; the cell is filled first, so a later text covers
    // an earlier one where they overlap.
    const QPointF at(x * m_unitsPerDotX, y);
    m_painter.fillRect(QRectF(at, QSizeF(fm.horizontalAdvance(text), fm.height())), m_brushColor);
    m_painter.setPen(m_textColor);
    m_painter.drawText(at + QPointF(0, fm.ascent()), text);
}

} // namespace slip
