/*
 * Builds the box outlines of a slip type's form from its layout, one box per text position. Each
 * box starts kPad layout units above and left of its text origin. Widths and heights are set per
 * field and vary with the layout family and the time set. Outlines collects the boxes in order,
 * and take() moves the vector out to the caller.
 */
#include "slip/layout.h"

#include <utility>

namespace slip {

namespace {

// Boxes start this far above and left of the text origin, so a text sits inside its box.
constexpr int kPad = 4;

class Outlines {
public:
    void box(LayoutPoint at, int width, int height) {
        m_boxes.push_back({at.x - kPad, at.y - kPad, width, height});
    }
    std::vector<OutlineBox> take() { return std::move(m_boxes); }

private:
    std::vector<OutlineBox> m_boxes;
};

} // namespace

std::vector<OutlineBox> formOutlines(const Layout& L, const SlipType& type) {
    const bool familyA = type.family == LayoutFamily::A;
    Outlines out;
    for (LayoutPoint p : {L.dateYear, L.dateMonth, L.dateDay})
        out.box(p, 50, 32);
    for (LayoutPoint p : {L.wish1, L.wish2})
        out.box(p, 62, 40);

    // A six-slot time set uses six wider boxes (68 units); otherwise seven boxes of 60 units are
    // drawn.
    const std::size_t slots = type.timeSet == TimeSet::Six ? 6 : 7;
    for (std::size_t i = 0; i < slots; ++i)
        out.box(L.time[i], type.timeSet == TimeSet::Six ? 68 : 60, 46);
    out.box(L.notice1, 40, 40);
    out.box(L.notice2, 40, 40);

    for (LayoutPoint p : L.zip)
        out.box(p, familyA ? 42 : 50, 42);
    out.box(L.add1, 440, 44);
    out.box(L.add2, 440, 44);
    out.box(L.name, 400, 44);
    out.box(L.tel, 300, 36);
    // Only the type's goodsLines of the three goods positions get a box.
    for (int i = 0; i < type.goodsLines; ++i)
        out.box(L.goods[static_cast<std::size_t>(i)], 380, familyA ? 28 : 26);

    // Family A has one small box per sender postal-code byte. Family B has just two wide boxes, so
    // its other five myZip entries are not used here.
    if (familyA) {
        for (LayoutPoint p : L.myZip)
            out.box(p, 33, 34);
    } else {
        out.box(L.myZip[0], 100, 34); // bytes 1-3
        out.box(L.myZip[1], 130, 34); // bytes 5-8
    }
    out.box(L.myAdd1, 400, 44);
    out.box(L.myAdd2, 400, 44);
    out.box(L.myName, 360, 44);
    out.box(L.myTel, 300, 40);
    return out.take();
}

} // namespace slip
