#pragma once
// The calibration sheet: printed on plain paper and laid on a real slip against the light, it
// shows how far the printer puts the form off, in millimetres. The form's box outlines, and at
// the origin of three texts spread over the form a cross with a millimetre ruler.
#include "printer/printer_platform.h"
#include "slip/layout.h"

#include <QPointF>
#include <QString>

#include <vector>

class QPainter;
class TMvPrinter;

namespace slip {

struct CalibrationMark {
    QString label; // which text of the form the cross stands for
    LayoutPoint at;
};

// The recipient's postal code (top left), the sender's name (bottom left) and the day of the
// slip date (top right) of the slip type at this index of the slip type list.
std::vector<CalibrationMark> calibrationMarks(std::size_t typeIndex);

// Where a text at p begins on a page whose painter units and origin are a printer's (vertical
// dots, printable-area origin), with no offsets: exactly where F11 puts it with offset 0.
QPointF markOrigin(LayoutPoint p, mvprn::Resolution dpi);

// The sheet of the slip type at typeIndex on such a page.
void drawCalibrationSheet(QPainter& page, std::size_t typeIndex, mvprn::Resolution dpi);

// The sheet as one job on the printer in force, through the same job as F11. Printed without
// the registered offsets: what the user reads is the printer's own error, the whole offset to
// type, whatever was registered before. Failures abort the job and are raised again.
void printCalibrationSheet(TMvPrinter& printer, std::size_t typeIndex);

} // namespace slip
