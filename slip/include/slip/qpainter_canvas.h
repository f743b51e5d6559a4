#pragma once
// Canvas over a QPainter: the slip as a printer job (or a PDF, or an image) receives it.
#include "slip/canvas.h"

#include <QColor>
#include <QFont>

class QPainter;

namespace slip {

class QPainterCanvas : public Canvas {
public:
    // The renderer's dots are dpiX per inch across and dpiY down, the device's own resolution;
    // point sizes become dots through dpiY. One painter unit is one vertical dot on both axes,
    // so a horizontal dot is dpiY / dpiX units and a non-square resolution never stretches a
    // glyph.
    QPainterCanvas(QPainter& painter, int dpiX, int dpiY);
    // A square resolution.
    QPainterCanvas(QPainter& painter, int dpi) : QPainterCanvas(painter, dpi, dpi) {}

    void setFontFace(const std::string& face) override;
    void setFontSize(int points) override;
    void setFontColor(Rgb color) override;
    void setFontStyle(FontStyles style) override;
    void setBrushColor(Rgb color) override;
    void textOut(int x, int y, std::string_view sjis) override;

    const QFont& font() const { return m_font; }

private:
    QPainter& m_painter;
    int m_dpiY;
    double m_unitsPerDotX; // painter units per horizontal dot
    QFont m_font;
    QColor m_textColor = Qt::black;
    QColor m_brushColor = Qt::white;
};

} // namespace slip
