#pragma once
// The slip layout renderer: places every text of one slip at its position on the chosen form.
#include "platform/convert_error.h"
#include "slip/canvas.h"
#include "slip/slip_entry.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace slip {

// A state value that should hold an integer does not: the same error, and words, the printer
// registration uses for its integers.
using mivo::ConvertError;

// A position that does not fit the device's coordinate range (an absurd resolution or offset).
class PositionError : public std::range_error {
public:
    using std::range_error::range_error;
};

// Layout positions are in 1/160 inch.
inline constexpr int kLayoutUnitsPerInch = 160;

// Dots per layout unit as a count of 1/10000, rounded half away from zero: 600 dpi -> 37500.
std::int64_t scaleFromDpi(std::int32_t dpi);

// R(units x scale) + offset, R rounding halves away from zero. Exact integer arithmetic, so a
// product that lies on a half is never nudged to the wrong side by binary fractions.
int toDevice(int units, std::int64_t scale10k, int offset);

// The renderer's holder. The two labels' fonts serve as the style presets of the layout.
class TMv_d97_Dot {
public:
    // Draws one slip onto a page that is already open. Reads the state values first, so a bad
    // one raises ConvertError before anything is drawn; the caller aborts the job.
    void SLIP97_Prn(const SlipEntry& entry, Canvas& canvas) const;

    FontStyles Label1Style = styles(FontStyle::None); // "送り状パターン": no style
    FontStyles Label2Style = styles(FontStyle::Bold);
};

// The program's one renderer holder; the program entry creates it right after the entry window.
TMv_d97_Dot& Mv_d97_Dot();

// Face names the layouts request.
inline constexpr std::string_view kFaceMincho = "ＭＳ Ｐ明朝";
inline constexpr std::string_view kFaceLucida = "Lucida Sans Unicode";

} // namespace slip
