#pragma once
// The layout table: where each text of a slip type goes, in layout units (1/160 inch), and the
// outlines of the form's boxes those texts fill, drawn from the same table so that moving an
// entry moves its box with it.
#include "slip/slip_types.h"

#include <array>
#include <cstddef>
#include <vector>

namespace slip {

struct LayoutPoint {
    int x;
    int y;
    bool operator==(const LayoutPoint&) const = default;
};

// Every position of one slip type.
struct Layout {
    LayoutPoint dateYear, dateMonth, dateDay;
    LayoutPoint wish1, wish2;        // requested delivery month, day
    std::array<LayoutPoint, 7> time; // six or seven boxes, in box order
    LayoutPoint notice1, notice2;
    std::array<LayoutPoint, 7> zip; // recipient: bytes 1, 2, 3, 5, 6, 7, 8
    LayoutPoint add1, add2, name, tel;
    std::array<LayoutPoint, 3> goods;
    std::array<LayoutPoint, 7> myZip; // family A: one per byte; family B: bytes 1-3 and 5-8 only
    LayoutPoint myAdd1, myAdd2, myName, myTel;
};

// The layout of the slip type at this index of the slip type list (0 to 5).
const Layout& slipLayout(std::size_t typeIndex);

// One box of the form, in layout units: its top-left corner and size.
struct OutlineBox {
    int x;
    int y;
    int width;
    int height;
    bool operator==(const OutlineBox&) const = default;
};

// The boxes of the form, each a little above and left of the text origin it holds, sized for
// the texts the form takes there.
std::vector<OutlineBox> formOutlines(const Layout& layout, const SlipType& type);

} // namespace slip
