/*
 * Sends slips to a printer job. printSlipJob and printSlipsJob turn each slip into a page-drawing
 * callback, and printPagesJob opens the document, draws every page on the printer's canvas at the
 * device's own resolution, and ends or aborts the job. measureJobResolution reports the
 * scale-corrected resolution as texts, apart from the dots used for drawing.
 */
#include "slip/print_command.h"

#include "printer/mv_printers.h"
#include "slip/qpainter_canvas.h"

#include <QPainter>

#include <cstdint>

namespace slip {

QString jobTitle() {
    return QStringLiteral("mivo_DUZIDOR  ");
}

JobResolution measureJobResolution(TMvPrinter& printer) {
    // Divides in 64 bits by the scale read as unsigned 16 bits: 600 dpi at scale 100 gives "600",
    // at scale 50 gives "1200"; a scale of 0 raises DivisionByZero.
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

void renderSlipPage(const TMv_d97_Dot& renderer, const SlipEntry& entry, QPainter& page,
                    mvprn::Resolution dpi) {
    QPainterCanvas canvas(page, dpi.x, dpi.y);
    renderer.SLIP97_Prn(entry, canvas);
}

void printSlipJob(TMvPrinter& printer, const TMv_d97_Dot& renderer, const SlipEntry& entry) {
    // One slip as a one-page job; the returned flag is not passed on.
    printSlipsJob(printer, renderer, 1, [&](int) { return entry; });
}

bool printSlipsJob(TMvPrinter& printer, const TMv_d97_Dot& renderer, int count,
                   const SlipSource& slipAt, const PageProgress& progress) {
    return printPagesJob(
        printer, count,
        [&](int page, QPainter& painter, mvprn::Resolution dpi) {
            renderSlipPage(renderer, slipAt(page), painter, dpi);
        },
        progress);
}

bool printPagesJob(TMvPrinter& printer, int count, const PagePainter& drawPage,
                   const PageProgress& progress) {
    // Dots and point sizes are the device's own, not the scale-corrected figures.
    mvprn::Resolution dpi;
    printer.GetResolution(dpi.x, dpi.y);
    printer.BeginDoc(jobTitle());
    try {
        // With count 0 the job is begun and ended with no page drawn.
        for (int page = 0; page < count; ++page) {
            if (page > 0)
                printer.NewPage();
            // Each page gets a fresh surface, as each slip of a single print does.
            drawPage(page, *printer.GetCanvas(), dpi);
            // progress gets the number of pages drawn so far; false aborts the job after the
            // current page.
            if (progress && !progress(page + 1)) {
                printer.AbortDoc();
                return false;
            }
        }
    } catch (...) {
        // Any failure while drawing, such as a ConvertError from the renderer, aborts the document
        // before the exception goes on.
        printer.AbortDoc();
        throw;
    }
    printer.EndDoc();
    return true;
}

} // namespace slip
