#pragma once
// One slip written to a PDF file without a window or a printer: what the sample script and
// checks of the layout on paper use.
#include "slip/renderer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

namespace slip {

// Input the tool cannot use. what() says which key and why (UTF-8).
class SlipJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The resolutions (dots per inch) and print offsets (dots) the headless tools take: every real
// printer's resolution, and offsets far past any paper yet far from what the position arithmetic
// could overflow.
inline constexpr int kMinDpi = 36;
inline constexpr int kMaxDpi = 4800;
inline constexpr int kMaxOffsetDots = 100000;

struct PdfSlip {
    SlipEntry entry;
    int dpi = 600;
};

// Keys are the SlipEntry member names: texts as strings, check boxes as true/false,
// "DateTimePicker_1" as "YYYY/MM/DD", "ComboBox_SEL" and "ComboBox_FontSize" as indexes
// (-1 for none); "dpi" sets Label_dpix and Label_dpiy unless those are given; "Label_dpix",
// "Label_dpiy", "Label_Prn_Top" and "Label_Prn_Left" as numbers or texts, resolutions and "dpi"
// from kMinDpi to kMaxDpi, offsets within kMaxOffsetDots either way (an empty text is 0).
// Unknown keys are refused, so a typo never goes unnoticed. Every message names the key.
PdfSlip slipFromJson(const QByteArray& json);

// The one-page PDF, A4 without margins at dpi dots per inch, with the slip drawn on it; with
// outlines, over the form's box outlines.
QByteArray renderSlipPdf(const TMv_d97_Dot& renderer, const SlipEntry& entry, int dpi,
                         bool outlines = false);

// count slips as the pages of one such PDF, the same page a print job gets. slipAt(i) gives
// page i when it is drawn, so no slip and no drawn page is held: only the PDF's bytes are, a
// few kilobytes a page.
QByteArray renderSlipsPdf(const TMv_d97_Dot& renderer, int count,
                          const std::function<SlipEntry(int page)>& slipAt, int dpi);

} // namespace slip
