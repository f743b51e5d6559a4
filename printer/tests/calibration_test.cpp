/*
 * Tests the conversion of calibration offsets from millimetres to dots: each axis uses its own
 * resolution and halves round away from zero. A zero or negative resolution, NaN, or a result too
 * large gives nothing.
 */
#include "printer/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using mvprn::millimetresToDots;
using mvprn::offsetsToDots;

TEST(Calibration, MillimetresBecomeDotsOnEachAxisAtItsOwnResolution) {
    struct Case {
        double topMm, leftMm;
        int dpiX, dpiY;
        int top, left;
    };
    // The top offset uses dpiY and the left offset uses dpiX; e.g. 1.0 mm at 600 dpi is 23.62
    // dots, which rounds to 24.
    const Case cases[] = {
        {25.4, 25.4, 600, 600, 600, 600}, // an inch is the resolution
        {1.0, 1.0, 600, 600, 24, 24},     // 23.62 dots
        {-1.5, 2.0, 360, 180, -11, 28},   // impact printer: 10.63 down, 28.35 across
        {2.0, -1.5, 300, 600, 47, -18},   // 47.24 down, 17.72 across
        {0.127, -0.127, 100, 100, 1, -1}, // exactly half a dot: away from zero both ways
        {0.0, 0.0, 720, 1440, 0, 0},
    };
    for (const Case& c : cases) {
        const auto dots = offsetsToDots(c.topMm, c.leftMm, c.dpiX, c.dpiY);
        ASSERT_TRUE(dots) << c.topMm;
        EXPECT_EQ(dots->top, c.top) << c.topMm << " mm at " << c.dpiY;
        EXPECT_EQ(dots->left, c.left) << c.leftMm << " mm at " << c.dpiX;
    }
}

TEST(Calibration, NoDotsWithoutAResolutionOrBeyondAnOffset) {
    EXPECT_FALSE(millimetresToDots(1.0, 0));
    EXPECT_FALSE(millimetresToDots(1.0, -300));
    EXPECT_FALSE(millimetresToDots(std::nan(""), 600));
    // 1e12 mm at 600 dpi is about 2.4e13 dots, far past what an int holds, so it is refused.
    EXPECT_FALSE(millimetresToDots(1e12, 600));
    EXPECT_FALSE(offsetsToDots(1.0, 1.0, 0, 600));
}
