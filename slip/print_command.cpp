#include "slip/print_command.h"

#include "printer/mv_printers.h"
#include "slip/qpainter_canvas.h"

#include <QPaintDevice>
#include <QPainter>

#include <cstdint>

namespace slip {

QString jobTitle() {
    return QStringLiteral("mivo_DUZIDOR  ");
}

JobResolution measureJobResolution(TMvPrinter& printer) {
    const auto corrected = [](int dpi, std::int16_t scale) {
        const auto s = static_cast<std::uint16_t>(scale);
        if (s == 0)
            throw DivisionByZero();
        return QString::number(std::int64_t{dpi} * 100 / s);
    };
    int rx = 0, ry = 0;
    printer.GetResolution(rx, ry);
    const QString dpix = corrected(rx, printer.GetScale());
    printer.GetResolution(rx, ry);
    const QString dpiy = corrected(ry, printer.GetScale());
    return {dpix, dpiy};
}

void printSlipJob(TMvPrinter& printer, const TMv_d97_Dot& renderer, const SlipEntry& entry) {
    printer.BeginDoc(jobTitle());
    try {
        QPainter* painter = printer.GetCanvas();
        // Point sizes follow the device's own resolution, not the scale-corrected figures.
        QPainterCanvas canvas(*painter, painter->device()->logicalDpiY());
        renderer.SLIP97_Prn(entry, canvas);
    } catch (...) {
        printer.AbortDoc();
        throw;
    }
    printer.EndDoc();
}

} // namespace slip
