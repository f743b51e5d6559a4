/*
 * Converts millimetre offsets to device dots: each value is scaled by the resolution of its own
 * axis and rounded, and a pair converts only when both of its values do.
 */
#include "printer/calibration.h"

#include <cmath>
#include <limits>

namespace mvprn {

std::optional<int> millimetresToDots(double millimetres, int dpi) {
    if (dpi <= 0 || !std::isfinite(millimetres))
        return std::nullopt;
    // std::round rounds halves away from zero, as the renderer rounds its positions.
    const double dots = std::round(millimetres * dpi / 25.4);
    // A result outside int's range gives no value instead of an overflowing cast; 10 mm at 300 dpi
    // is 118.11, so 118 dots.
    if (dots < std::numeric_limits<int>::min() || dots > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(dots);
}

std::optional<OffsetDots> offsetsToDots(double topMm, double leftMm, int dpiX, int dpiY) {
    // Top is a vertical distance, so it uses the vertical resolution.
    const auto top = millimetresToDots(topMm, dpiY);
    const auto left = millimetresToDots(leftMm, dpiX);
    if (!top || !left)
        return std::nullopt;
    return OffsetDots{*top, *left};
}

} // namespace mvprn
