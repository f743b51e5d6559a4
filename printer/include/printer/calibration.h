#pragma once
// Offsets measured on paper in millimetres, as printer dots for Label_Prn_Top / Label_Prn_Left.
#include <optional>

namespace mvprn {

// millimetres x dpi / 25.4, rounded half away from zero; none when the resolution is not
// positive or the result does not fit an offset.
std::optional<int> millimetresToDots(double millimetres, int dpi);

// Top follows the vertical resolution, left the horizontal one: a non-square printer turns the
// same millimetres into different dot counts on its two axes.
struct OffsetDots {
    int top = 0;
    int left = 0;
};
std::optional<OffsetDots> offsetsToDots(double topMm, double leftMm, int dpiX, int dpiY);

} // namespace mvprn
