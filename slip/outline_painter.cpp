#include "slip/outline_painter.h"

#include "slip/layout.h"
#include "slip/renderer.h"

#include <QPainter>
#include <QPen>

namespace slip {

void drawFormOutlines(QPainter& page, const SlipEntry& entry, mvprn::Resolution dpi) {
    const SlipType* type = findSlipType(entry.ComboBox_SEL);
    if (!type || dpi.x <= 0 || dpi.y <= 0)
        return;
    const auto index = static_cast<std::size_t>(type - slipTypes().data());
    const std::int64_t sx = scaleFromDpi(dpi.x);
    const std::int64_t sy = scaleFromDpi(dpi.y);
    // Painter units are vertical dots; a horizontal dot is dpi.y / dpi.x of one.
    const double unitsPerDotX = double(dpi.y) / dpi.x;

    page.save();
    // About 0.15 mm: visible on screen and paper, thinner than any stroke of the texts.
    QPen pen(QColor(150, 150, 150));
    pen.setWidthF(dpi.y * 0.15 / 25.4);
    page.setPen(pen);
    page.setBrush(Qt::NoBrush);
    for (const OutlineBox& b : formOutlines(slipLayout(index), *type)) {
        const double left = toDevice(b.x, sx, 0) * unitsPerDotX;
        const double right = toDevice(b.x + b.width, sx, 0) * unitsPerDotX;
        const double top = toDevice(b.y, sy, 0);
        const double bottom = toDevice(b.y + b.height, sy, 0);
        page.drawRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    }
    page.restore();
}

} // namespace slip
