/*
 * Checks formOutlines, the boxes of a slip type's form, against the renderer and the layout table.
 * The first test renders a fully filled slip at 160 dpi, so canvas dots equal layout units. It
 * requires every recorded text origin to fall strictly inside some box, and every box to have a
 * positive size on the page. The second test moves layout entries and expects only the matching
 * boxes to shift.
 */
#include "recording_canvas.h"
#include "slip/layout.h"
#include "slip/renderer.h"
#include "slip/slip_types.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace slip;

namespace {

// Strict comparison: a point lying on a box edge counts as outside.
bool inside(const OutlineBox& b, int x, int y) {
    return x > b.x && x < b.x + b.width && y > b.y && y < b.y + b.height;
}

// Every field filled, the last time box and the second notice ticked: at 160 dpi without
// offsets the renderer's dots are layout units.
SlipEntry everything(std::size_t type) {
    SlipEntry e;
    e.Edit_Zip = "123-4567";
    e.Edit_MyZip = "987-6543";
    for (std::string* s : {&e.Edit_Add1, &e.Edit_Add2, &e.Edit_Custo1, &e.Edit_tel, &e.Edit_MyADD1,
                           &e.Edit_MyADD2, &e.Edit_My, &e.Edit_MyTEL, &e.Edit_G1, &e.Edit_G2,
                           &e.Edit_G3, &e.Edit_de_date1, &e.Edit_de_date2})
        *s = "x";
    e.CheckBox_My = e.CheckBox_Date_1 = true;
    e.DateTimePicker_1 = std::chrono::year{2026} / 12 / 6;
    e.CheckBox_t6 = e.CheckBox_t77 = e.CheckBox_n2 = true;
    // The CP932 label must match the table byte for byte, or the renderer draws nothing and the
    // draw-count check below fails.
    e.ComboBox_SEL = slipTypes()[type].sjis;
    e.ComboBox_SELIndex = static_cast<int>(type);
    e.ComboBox_FontSize = 0;
    e.Label_dpix = e.Label_dpiy = "160";
    return e;
}

} // namespace

TEST(FormOutlines, EveryTextTheRendererDrawsStartsInsideABoxOfItsForm) {
    for (std::size_t t = 0; t < kSlipTypeCount; ++t) {
        const auto boxes = formOutlines(slipLayout(t), slipTypes()[t]);
        test::RecordingCanvas canvas;
        TMv_d97_Dot{}.SLIP97_Prn(everything(t), canvas);
        ASSERT_GT(canvas.drawn.size(), 20u);
        for (const auto& d : canvas.drawn)
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                                    [&](const OutlineBox& b) { return inside(b, d.x, d.y); }))
                << "type " << t << ": text at " << d.x << "," << d.y << " has no box";
        for (const auto& b : boxes)
            EXPECT_TRUE(b.width > 0 && b.height > 0 && b.x >= 0 && b.y >= 0);
    }
}

TEST(FormOutlines, FollowTheLayoutTableEntryByEntry) {
    const SlipType& type = slipTypes()[3];
    const auto before = formOutlines(slipLayout(3), type);
    Layout moved = slipLayout(3);
    moved.add1.x += 30;
    moved.add1.y -= 10;
    moved.time[6].y += 7; // the seventh box of a seven-slot form
    const auto after = formOutlines(moved, type);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        ++changed;
        const int dx = after[i].x - before[i].x, dy = after[i].y - before[i].y;
        // Only the two edits may show: add1's box moved by (30, -10) or the seventh time box by
        // (0, 7), with widths unchanged.
        EXPECT_TRUE((dx == 30 && dy == -10) || (dx == 0 && dy == 7)) << dx << "," << dy;
        EXPECT_EQ(after[i].width, before[i].width);
    }
    EXPECT_EQ(changed, 2);
    // A six-slot form has no seventh box to move.
    Layout six = slipLayout(0);
    // Index 6 exists in every layout but is ignored for a six-slot form, so even moving it to
    // (500, 500) leaves the outlines equal.
    six.time[6] = {500, 500};
    EXPECT_EQ(formOutlines(six, slipTypes()[0]), formOutlines(slipLayout(0), slipTypes()[0]));
}
