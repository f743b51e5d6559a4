#include "slip/renderer.h"

#include "slip/layout.h"
#include "slip/slip_types.h"
#include "text/text_ops.h"

#include <array>
#include <cstdio>
#include <limits>

namespace slip {

std::int64_t scaleFromDpi(std::int32_t dpi) {
    // dpi x 10000 / 160 = dpi x 125 / 2: only an odd product has a half to round.
    const std::int64_t twice = std::int64_t{dpi} * 125;
    return twice >= 0 ? (twice + 1) / 2 : -((-twice + 1) / 2);
}

int toDevice(int units, std::int64_t scale10k, int offset) {
    const std::int64_t product = std::int64_t{units} * scale10k; // units x 10000 x scale
    const std::int64_t rounded =
        product >= 0 ? (product + 5000) / 10000 : -((-product + 5000) / 10000);
    const std::int64_t pos = rounded + offset;
    if (pos < std::numeric_limits<int>::min() || pos > std::numeric_limits<int>::max())
        throw PositionError("slip position outside the printable range");
    return static_cast<int>(pos);
}

TMv_d97_Dot& Mv_d97_Dot() {
    static TMv_d97_Dot holder;
    return holder;
}

namespace {

using Point = LayoutPoint;

constexpr std::array<Point, 7> kTime6 = {
    {{740, 200}, {812, 200}, {886, 200}, {740, 250}, {812, 250}, {886, 250}, {0, 0}}};
constexpr std::array<Point, 7> kTime7At720 = {
    {{734, 200}, {799, 200}, {860, 200}, {925, 200}, {990, 200}, {1055, 200}, {1120, 200}}};
constexpr std::array<Point, 7> kTime7 = {
    {{725, 200}, {788, 200}, {851, 200}, {914, 200}, {977, 200}, {1040, 200}, {1103, 200}}};
constexpr std::array<Point, 7> kZipA = {
    {{345, 55}, {390, 55}, {435, 55}, {485, 55}, {530, 55}, {575, 55}, {620, 55}}};
constexpr std::array<Point, 7> kZipB = {
    {{315, 65}, {370, 65}, {425, 65}, {490, 65}, {545, 65}, {600, 65}, {655, 65}}};
constexpr std::array<Point, 7> kMyZipA = {
    {{335, 370}, {370, 370}, {410, 370}, {445, 370}, {480, 370}, {515, 370}, {550, 370}}};
constexpr std::array<Point, 7> kMyZipB = {
    {{375, 370}, {485, 370}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};

constexpr Point kWish1{740, 136}, kWish2{810, 136};
constexpr Point kNotice1{730, 76}, kNotice2{774, 76};
constexpr Point kAdd2{290, 220}, kName{300, 280}, kTel{385, 322};
constexpr Point kMyAdd1{300, 420}, kMyAdd2{300, 470}, kMyName{340, 525}, kMyTel{410, 575};

// In the order of the slip type list.
constexpr std::array<Layout, kSlipTypeCount> kLayouts = {{
    // ﾕ00712
    {{970, 136},
     {1030, 136},
     {1090, 136},
     kWish1,
     kWish2,
     kTime6,
     kNotice1,
     kNotice2,
     kZipB,
     {290, 155},
     kAdd2,
     kName,
     kTel,
     {{{750, 310}, {750, 340}, {750, 370}}},
     kMyZipB,
     kMyAdd1,
     kMyAdd2,
     kMyName,
     kMyTel},
    // ﾕ00720
    {{970, 116},
     {1040, 116},
     {1110, 116},
     kWish1,
     kWish2,
     kTime7At720,
     kNotice1,
     kNotice2,
     kZipA,
     {290, 170},
     kAdd2,
     kName,
     kTel,
     {{{750, 260}, {750, 290}, {750, 320}}},
     kMyZipA,
     kMyAdd1,
     kMyAdd2,
     kMyName,
     kMyTel},
    // ﾕ00724
    {{970, 136},
     {1030, 136},
     {1090, 136},
     kWish1,
     kWish2,
     kTime6,
     kNotice1,
     kNotice2,
     kZipA,
     {290, 170},
     kAdd2,
     kName,
     kTel,
     {{{750, 320}, {750, 350}, {750, 380}}},
     kMyZipA,
     kMyAdd1,
     kMyAdd2,
     kMyName,
     kMyTel},
    // ﾕ00725
    {{960, 120},
     {1030, 120},
     {1090, 120},
     kWish1,
     kWish2,
     kTime7,
     kNotice1,
     kNotice2,
     kZipB,
     {290, 155},
     kAdd2,
     kName,
     kTel,
     {{{740, 264}, {740, 292}, {740, 320}}},
     kMyZipB,
     kMyAdd1,
     kMyAdd2,
     kMyName,
     kMyTel},
    // ﾕ00728
    {{970, 120},
     {1030, 120},
     {1100, 120},
     kWish1,
     kWish2,
     kTime7,
     kNotice1,
     kNotice2,
     kZipB,
     {290, 155},
     kAdd2,
     kName,
     kTel,
     {{{740, 266}, {740, 286}, {0, 0}}},
     kMyZipB,
     kMyAdd1,
     kMyAdd2,
     kMyName,
     kMyTel},
    // ﾕ00763
    {{970, 136},
     {1030, 136},
     {1090, 136},
     kWish1,
     kWish2,
     kTime6,
     kNotice1,
     kNotice2,
     kZipB,
     {290, 155},
     kAdd2,
     kName,
     kTel,
     {{{750, 310}, {750, 330}, {0, 0}}},
     kMyZipB,
     kMyAdd1,
     kMyAdd2,
     kMyName,
     kMyTel},
}};

enum TypeIndex { k712 = 0, k720, k724, k725, k728, k763 };

} // namespace

const Layout& slipLayout(std::size_t typeIndex) {
    return kLayouts.at(typeIndex);
}

namespace {

// Bytes from..from+len-1 counted from 1; whatever lies beyond the end is left out.
std::string piece(const std::string& s, std::size_t from, std::size_t len) {
    return from - 1 < s.size() ? s.substr(from - 1, len) : std::string();
}

int stateInt(const std::string& text, bool emptyIsZero, const std::string& readFrom = {}) {
    if (emptyIsZero && text.empty())
        return 0;
    return mivo::toInt32OrThrow(text, readFrom);
}

// One slip in progress: positions converted with the scales and offsets of this job.
class Pen {
public:
    Pen(Canvas& canvas, std::int64_t sx, std::int64_t sy, int left, int top)
        : m_canvas(canvas), m_sx(sx), m_sy(sy), m_left(left), m_top(top) {}

    void face(std::string_view f) { m_canvas.setFontFace(std::string(f)); }
    void size(int points) { m_canvas.setFontSize(points); }
    void style(FontStyles s) { m_canvas.setFontStyle(s); }

    void text(Point p, const std::string& sjis) {
        if (sjis.empty())
            return; // nothing to draw, not even the white box
        m_canvas.textOut(toDevice(p.x, m_sx, m_left), toDevice(p.y, m_sy, m_top), sjis);
    }

private:
    Canvas& m_canvas;
    std::int64_t m_sx, m_sy;
    int m_left, m_top;
};

} // namespace

void TMv_d97_Dot::SLIP97_Prn(const SlipEntry& e, Canvas& canvas) const {
    // All conversions come first: a bad state value must fail before the page is touched.
    const std::int64_t sx = scaleFromDpi(stateInt(e.Label_dpix, false));
    const std::int64_t sy = scaleFromDpi(stateInt(e.Label_dpiy, false));
    const int top = stateInt(e.Label_Prn_Top, true, e.Label_Prn_TopFrom);
    const int left = stateInt(e.Label_Prn_Left, true, e.Label_Prn_LeftFrom);
    Pen pen(canvas, sx, sy, left, top);

    pen.face(kFaceMincho);
    pen.size(11);
    canvas.setFontColor(kBlack);
    canvas.setBrushColor(kWhite);
    // The date and the requested day come before any style is chosen; without this they would
    // inherit bold or regular from the previous slip of the run. Every slip prints them regular,
    // as the first slip of a run does.
    pen.style(Label1Style);

    const SlipType* type = findSlipType(e.ComboBox_SEL);
    if (!type)
        return; // no slip type: a blank page
    const auto index = static_cast<int>(type - slipTypes().data());
    const Layout& L = kLayouts[static_cast<std::size_t>(index)];
    const bool familyA = type->family == LayoutFamily::A;

    const int chosen = e.ComboBox_FontSize == 2 ? 12 : e.ComboBox_FontSize == 1 ? 11 : 10;

    // The boxes are cut from the code by byte, bytes 1-3 and 5-8: a code typed without its hyphen,
    // with a blank or in full-width digits is put in the form 123-4567 first, so that each of its
    // seven digits gets its box. The fields keep what was typed.
    const std::string zip = text::PostalCodeForBoxes(e.Edit_Zip);
    const std::string myZip = text::PostalCodeForBoxes(e.Edit_MyZip);

    // Dates
    pen.face(kFaceLucida);
    pen.size(9);
    if (e.CheckBox_Date_1 || index == k728) {
        const auto& d = e.DateTimePicker_1;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", static_cast<int>(d.year()),
                      static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
        const std::string date = buf;
        pen.text(L.dateYear, piece(date, 3, 2));
        pen.text(L.dateMonth, piece(date, 6, 2));
        pen.text(L.dateDay, piece(date, 9, 2));
    }
    pen.size(14);
    pen.text(L.wish1, e.Edit_de_date1);
    pen.text(L.wish2, e.Edit_de_date2);

    pen.face(kFaceMincho);
    pen.style(Label2Style);

    // Time mark: the first ticked box of the set the form has
    if (type->timeSet == TimeSet::Six) {
        pen.size(22);
        const bool six[] = {e.CheckBox_t1, e.CheckBox_t2, e.CheckBox_t3,
                            e.CheckBox_t4, e.CheckBox_t5, e.CheckBox_t6};
        for (std::size_t i = 0; i < 6; ++i)
            if (six[i]) {
                pen.text(L.time[i], "\x81\x9B"); // ○
                break;
            }
    } else {
        pen.size(20);
        const bool seven[] = {e.CheckBox_t71, e.CheckBox_t72, e.CheckBox_t73, e.CheckBox_t74,
                              e.CheckBox_t75, e.CheckBox_t76, e.CheckBox_t77};
        for (std::size_t i = 0; i < 7; ++i)
            if (seven[i]) {
                pen.text(L.time[i], "\x81\x9B");
                break;
            }
    }

    pen.size(14);
    if (e.CheckBox_n1)
        pen.text(L.notice1, "\x81\x9B");
    else if (e.CheckBox_n2)
        pen.text(L.notice2, "\x81\x9B");

    pen.size(14);
    static constexpr std::size_t kZipBytes[] = {1, 2, 3, 5, 6, 7, 8}; // byte 4 is the hyphen
    for (std::size_t i = 0; i < 7; ++i)
        pen.text(L.zip[i], piece(zip, kZipBytes[i], 1));

    pen.size(chosen);
    pen.face(kFaceMincho);
    pen.text(L.add1, e.Edit_Add1);
    pen.text(L.add2, e.Edit_Add2);
    pen.text(L.name, e.Edit_Custo1);

    const std::string* goods[] = {&e.Edit_G1, &e.Edit_G2, &e.Edit_G3};
    const bool sender = e.CheckBox_My;
    if (familyA) {
        pen.face(kFaceLucida);
        pen.text(L.tel, e.Edit_tel);

        pen.size(9);
        pen.face(kFaceMincho);
        for (std::size_t i = 0; i < 3; ++i)
            pen.text(L.goods[i], *goods[i]);

        pen.face(kFaceLucida);
        pen.style(Label1Style);
        pen.size(12);
        if (sender)
            for (std::size_t i = 0; i < 7; ++i)
                pen.text(L.myZip[i], piece(myZip, kZipBytes[i], 1));
    } else {
        if (index == k728)
            pen.size(9);
        else if (index == k763)
            pen.size(8);
        for (std::size_t i = 0; i < static_cast<std::size_t>(type->goodsLines); ++i)
            pen.text(L.goods[i], *goods[i]);

        pen.face(kFaceLucida);
        pen.size(9);
        pen.text(L.tel, e.Edit_tel);

        pen.size(11);
        if (sender) {
            pen.text(L.myZip[0], piece(myZip, 1, 3));
            pen.text(L.myZip[1], piece(myZip, 5, 4));
        }
    }

    pen.face(kFaceMincho);
    pen.size(10);
    if (sender) {
        pen.text(L.myAdd1, e.Edit_MyADD1);
        pen.text(L.myAdd2, e.Edit_MyADD2);
        pen.text(L.myName, e.Edit_My);
        pen.text(L.myTel, e.Edit_MyTEL);
    }
    pen.size(11);
}

} // namespace slip
