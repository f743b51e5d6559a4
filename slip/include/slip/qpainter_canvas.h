#pragma once
// Canvas over a QPainter: the slip as a printer job (or a PDF, or an image) receives it.
#include "slip/canvas.h"

#include <QColor>
#include <QFont>

class QPainter;

namespace slip {

class QPainterCanvas : public Canvas {
public:
    // dpiY is the device's vertical resolution, through which point sizes become dots.
    QPainterCanvas(QPainter& painter, int dpiY);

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
    QFont m_font;
    QColor m_textColor = Qt::black;
    QColor m_brushColor = Qt::white;
};

} // namespace slip
