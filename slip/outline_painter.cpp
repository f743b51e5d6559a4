#include "slip/outline_painter.h"

#include "slip/layout.h"
#include "slip/renderer.h"

#include <QPainter>
#include <QPen>

namespace slip {

namespace {

// The outlines of the entry's slip type in painter units (vertical dots).
std::vector<QRectF> outlineRects(const SlipEntry& entry, mvprn::Resolution dpi) {
    const SlipType* type = findSlipType(entry.ComboBox_SEL);
    if (!type || dpi.x <= 0 || dpi.y <= 0)
        return {};
    const auto index = static_cast<std::size_t>(type - slipTypes().data());
    const std::int64_t sx = scaleFromDpi(dpi.x);
    const std::int64_t sy = scaleFromDpi(dpi.y);
    // Painter units are vertical dots; a horizontal dot is dpi.y / dpi.x of one.
    const double unitsPerDotX = double(dpi.y) / dpi.x;
    std::vector<QRectF> rects;
    for (const OutlineBox& b : formOutlines(slipLayout(index), *type)) {
        const double left = toDevice(b.x, sx, 0) * unitsPerDotX;
        const double right = toDevice(b.x + b.width, sx, 0) * unitsPerDotX;
        const double top = toDevice(b.y, sy, 0);
        const double bottom = toDevice(b.y + b.height, sy, 0);
        rects.emplace_back(QPointF(left, top), QPointF(right, bottom));
    }
    return rects;
}

} // namespace

void drawFormOutlines(QPainter& page, const SlipEntry& entry, mvprn::Resolution dpi) {
    const std::vector<QRectF> rects = outlineRects(entry, dpi);
    if (rects.empty())
        return;
    page.save();
    // About 0.15 mm: visible on screen and paper, thinner than any stroke of the texts.
    QPen pen(QColor(150, 150, 150));
    pen.setWidthF(dpi.y * 0.15 / 25.4);
    page.setPen(pen);
    page.setBrush(Qt::NoBrush);
    for (const QRectF& r : rects)
        page.drawRect(r);
    page.restore();
}

QRectF formOutlineBounds(const SlipEntry& entry, mvprn::Resolution dpi) {
    QRectF bounds;
    for (const QRectF& r : outlineRects(entry, dpi))
        bounds = bounds.united(r);
    return bounds;
}

} // namespace slip
