#pragma once
// The form's box outlines on a page: thin grey lines under the texts, for the preview, the
// calibration sheet and the slip-to-PDF tool.
#include "printer/printer_platform.h"
#include "slip/slip_entry.h"

#include <QRectF>
#include <vector>

class QPainter;

namespace slip {

// Draws the outlines of the entry's slip type (nothing when it has none) onto a page whose
// painter units and origin are a printer's, at the form's own place: the offsets move the
// texts, never the form.
void drawFormOutlines(QPainter& page, const SlipEntry& entry, mvprn::Resolution dpi);
// The rectangle all those outlines lie in, in the same units; empty when the type has none.
QRectF formOutlineBounds(const SlipEntry& entry, mvprn::Resolution dpi);

} // namespace slip
