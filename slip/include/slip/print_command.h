#pragma once
// The print job of one slip, between the question and the paper: measuring the printer for the
// layout, and the job itself, which never leaves a half-drawn page in the queue.
#include "printer/printer_platform.h"
#include "slip/renderer.h"

#include <QString>

#include <functional>
#include <stdexcept>

class QPainter;
class TMvPrinter;

namespace slip {

// The title under which the job is listed in the print queue (two blanks at the end).
QString jobTitle(); // "mivo_DUZIDOR  "

// A driver scale of 0 percent: there is no resolution to print at.
class DivisionByZero : public std::runtime_error {
public:
    DivisionByZero() : std::runtime_error("Division by zero") {}
};

// Dots per inch corrected by the driver's scale: dpi x 100 / scale, truncated; the scale is
// read as an unsigned 16-bit percentage. Decimal texts, as the state values hold them.
struct JobResolution {
    QString dpix;
    QString dpiy;
};
JobResolution measureJobResolution(TMvPrinter& printer);

// Draws one slip onto a page whose painter units and origin are a printer's (a PdfPage of its
// geometry): the renderer's dots are dpi.x across and dpi.y down.
void renderSlipPage(const TMv_d97_Dot& renderer, const SlipEntry& entry, QPainter& page,
                    mvprn::Resolution dpi);

// BeginDoc, the renderer on the job's page, EndDoc. Any failure after BeginDoc aborts the job,
// so nothing reaches the printer, and is raised again unchanged.
void printSlipJob(TMvPrinter& printer, const TMv_d97_Dot& renderer, const SlipEntry& entry);

// Gives the slip of page i (from 0); called once per page, in order, so slips can be made as
// they are printed rather than held.
using SlipSource = std::function<SlipEntry(int page)>;
// Told after each page is drawn (pages done so far); false stops the job before it is
// submitted.
using PageProgress = std::function<bool(int pagesDone)>;

// Draws page i (from 0) onto the job's page: painter units and origin as renderSlipPage says.
using PagePainter = std::function<void(int page, QPainter& painter, mvprn::Resolution dpi)>;

// count pages as one job at the device's own resolution: BeginDoc, the pages, EndDoc. Returns
// false when progress stopped it; then, and on any failure (raised again unchanged), the job
// is aborted and nothing reaches the printer.
bool printPagesJob(TMvPrinter& printer, int count, const PagePainter& drawPage,
                   const PageProgress& progress = {});

// count slips as the pages of one job, each drawn like a single slip. Returns false when
// progress stopped it: the job is then aborted and nothing reaches the printer. Failures abort
// the job too and are raised again unchanged.
bool printSlipsJob(TMvPrinter& printer, const TMv_d97_Dot& renderer, int count,
                   const SlipSource& slipAt, const PageProgress& progress = {});

} // namespace slip
