/*
 * Pins TMv_d97_Dot::SLIP97_Prn against an independently written table of where each item of each
 * slip type lands and in which font. Tests render onto a RecordingCanvas and compare sorted Drawn
 * lists, so draw order never matters, and every render also asserts black-on-white text. Further
 * tests cover rounding layout units to dots and which marks and dates appear. They also cover
 * postal-code splitting, the print size choice, the sender block and empty texts. The last tests
 * check style carried between slips on one canvas, and bad numeric settings that must fail before
 * any drawing.
 */
#include "recording_canvas.h"
#include "slip/renderer.h"
#include "slip/slip_types.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace slip;
using slip::test::Drawn;
using slip::test::Font;
using slip::test::RecordingCanvas;

namespace {

// Test texts are written in UTF-8 and converted here, because SlipEntry fields and drawn texts
// hold CP932 bytes.
std::string sj(std::string_view utf8) {
    return cp932::fromUtf8(utf8);
}

// Slip type indices in table order, so T712 is index 0 and T763 index 5.
enum { T712, T720, T724, T725, T728, T763 };

// A slip with every text filled, the print size at "12", no time slot and no notice.
SlipEntry fullSlip(int type, int dpi = 600, std::string top = "", std::string left = "") {
    SlipEntry e;
    e.Edit_Zip = "123-4567";
    e.Edit_Add1 = sj("東京都千代田区丸の内");
    e.Edit_Add2 = sj("１－２－３　ビル５階");
    e.Edit_Custo1 = sj("山田　太郎");
    e.Edit_tel = "03-1234-5678";
    e.Edit_MyZip = "987-6543";
    e.Edit_MyADD1 = sj("大阪府大阪市北区");
    e.Edit_MyADD2 = sj("梅田２－２");
    e.Edit_My = sj("佐藤花子");
    e.Edit_MyTEL = "06-9876-5432";
    e.Edit_G1 = sj("書籍");
    e.Edit_G2 = sj("衣類");
    e.Edit_G3 = sj("食品");
    e.DateTimePicker_1 = std::chrono::year{2026} / 12 / 6;
    e.CheckBox_Date_1 = true;
    e.Edit_de_date1 = "07";
    e.Edit_de_date2 = "24";
    // A negative type leaves the selection empty, which the blank-page test relies on.
    if (type >= 0) {
        e.ComboBox_SEL = slipTypes()[static_cast<std::size_t>(type)].sjis;
        e.ComboBox_SELIndex = type;
    }
    // Size index 2 gives 12 points, the size the recipient fonts in layoutTable expect.
    e.ComboBox_FontSize = 2;
    // Both axes take the same dpi; the offsets stay as text because parsing them is the renderer's
    // job.
    e.Label_dpix = e.Label_dpiy = std::to_string(dpi);
    e.Label_Prn_Top = std::move(top);
    e.Label_Prn_Left = std::move(left);
    return e;
}

std::vector<Drawn> render(const SlipEntry& e) {
    RecordingCanvas c;
    TMv_d97_Dot{}.SLIP97_Prn(e, c);
    // Checked on every render, so any test that draws also enforces black-on-white text.
    EXPECT_TRUE(c.colourFaults.empty());
    return c.drawn;
}

// Sorting by position then text lets expected lists be written in table order, whatever order the
// renderer draws in.
std::vector<Drawn> sorted(std::vector<Drawn> v) {
    std::sort(v.begin(), v.end());
    return v;
}

const std::string M = "ＭＳ Ｐ明朝";
const std::string Lu = "Lucida Sans Unicode";
constexpr FontStyles B = 1, Reg = 0;

struct P {
    int x, y;
};
// Marks a type whose form has no place for the item; only its x is compared against it.
constexpr P no{-1, -1};

using Fonts = std::array<Font, 6>;
Fonts same(const Font& f) {
    return {f, f, f, f, f, f};
}
// The order follows the six types: family B for indices 0, 3, 4 and 5, family A for 1 and 2, as
// the layout families in slipTypes.
Fonts fam(const Font& a, const Font& b) {
    return {b, a, a, b, b, b};
} // family A, family B

// The layout as the forms need it, in slip type order ﾕ00712, 720, 724, 725, 728, 763.
// tick: the box that must be ticked for the item to appear.
struct Row {
    const char* item;
    std::string text; // UTF-8
    std::array<P, 6> at;
    Fonts font;
    // Member pointer to the SlipEntry flag that must be set for the row to be drawn; null for
    // items drawn whenever their text is filled.
    bool SlipEntry::*tick = nullptr;
};

// Positions are layout units, one per dot at 160 dpi; a row holding no in a column must not be
// drawn at all for that type.
std::vector<Row> layoutTable() {
    const Font time6{M, 22, B}, time7{M, 20, B}, mark{M, 14, B};
    const Fonts recipient = same({M, 12, B}); // chosen size 12
    const Fonts sender = fam({M, 10, Reg}, {M, 10, B});
    // The goods size differs by type, 12 points on indices 0 and 3 down to 8 on index 5.
    const Fonts goods = {{{M, 12, B}, {M, 9, B}, {M, 9, B}, {M, 12, B}, {M, 9, B}, {M, 8, B}}};
    using S = SlipEntry;
    // clang-format off
    return {
        {"date year", "26", {{{970, 136}, {970, 116}, {970, 136}, {960, 120}, {970, 120}, {970, 136}}}, same({Lu, 9, Reg})},
        {"date month", "12", {{{1030, 136}, {1040, 116}, {1030, 136}, {1030, 120}, {1030, 120}, {1030, 136}}}, same({Lu, 9, Reg})},
        {"date day", "06", {{{1090, 136}, {1110, 116}, {1090, 136}, {1090, 120}, {1100, 120}, {1090, 136}}}, same({Lu, 9, Reg})},
        {"requested day 1", "07", {{{740, 136}, {740, 136}, {740, 136}, {740, 136}, {740, 136}, {740, 136}}}, same({Lu, 14, Reg})},
        {"requested day 2", "24", {{{810, 136}, {810, 136}, {810, 136}, {810, 136}, {810, 136}, {810, 136}}}, same({Lu, 14, Reg})},
        {"time t1", "○", {{{740, 200}, no, {740, 200}, no, no, {740, 200}}}, same(time6), &S::CheckBox_t1},
        {"time t2", "○", {{{812, 200}, no, {812, 200}, no, no, {812, 200}}}, same(time6), &S::CheckBox_t2},
        {"time t3", "○", {{{886, 200}, no, {886, 200}, no, no, {886, 200}}}, same(time6), &S::CheckBox_t3},
        {"time t4", "○", {{{740, 250}, no, {740, 250}, no, no, {740, 250}}}, same(time6), &S::CheckBox_t4},
        {"time t5", "○", {{{812, 250}, no, {812, 250}, no, no, {812, 250}}}, same(time6), &S::CheckBox_t5},
        {"time t6", "○", {{{886, 250}, no, {886, 250}, no, no, {886, 250}}}, same(time6), &S::CheckBox_t6},
        {"time t71", "○", {{no, {734, 200}, no, {725, 200}, {725, 200}, no}}, same(time7), &S::CheckBox_t71},
        {"time t72", "○", {{no, {799, 200}, no, {788, 200}, {788, 200}, no}}, same(time7), &S::CheckBox_t72},
        {"time t73", "○", {{no, {860, 200}, no, {851, 200}, {851, 200}, no}}, same(time7), &S::CheckBox_t73},
        {"time t74", "○", {{no, {925, 200}, no, {914, 200}, {914, 200}, no}}, same(time7), &S::CheckBox_t74},
        {"time t75", "○", {{no, {990, 200}, no, {977, 200}, {977, 200}, no}}, same(time7), &S::CheckBox_t75},
        {"time t76", "○", {{no, {1055, 200}, no, {1040, 200}, {1040, 200}, no}}, same(time7), &S::CheckBox_t76},
        {"time t77", "○", {{no, {1120, 200}, no, {1103, 200}, {1103, 200}, no}}, same(time7), &S::CheckBox_t77},
        {"notice n1", "○", {{{730, 76}, {730, 76}, {730, 76}, {730, 76}, {730, 76}, {730, 76}}}, same(mark), &S::CheckBox_n1},
        {"notice n2", "○", {{{774, 76}, {774, 76}, {774, 76}, {774, 76}, {774, 76}, {774, 76}}}, same(mark), &S::CheckBox_n2},
        {"zip 1", "1", {{{315, 65}, {345, 55}, {345, 55}, {315, 65}, {315, 65}, {315, 65}}}, same(mark)},
        {"zip 2", "2", {{{370, 65}, {390, 55}, {390, 55}, {370, 65}, {370, 65}, {370, 65}}}, same(mark)},
        {"zip 3", "3", {{{425, 65}, {435, 55}, {435, 55}, {425, 65}, {425, 65}, {425, 65}}}, same(mark)},
        {"zip 4", "4", {{{490, 65}, {485, 55}, {485, 55}, {490, 65}, {490, 65}, {490, 65}}}, same(mark)},
        {"zip 5", "5", {{{545, 65}, {530, 55}, {530, 55}, {545, 65}, {545, 65}, {545, 65}}}, same(mark)},
        {"zip 6", "6", {{{600, 65}, {575, 55}, {575, 55}, {600, 65}, {600, 65}, {600, 65}}}, same(mark)},
        {"zip 7", "7", {{{655, 65}, {620, 55}, {620, 55}, {655, 65}, {655, 65}, {655, 65}}}, same(mark)},
        {"address 1", "東京都千代田区丸の内", {{{290, 155}, {290, 170}, {290, 170}, {290, 155}, {290, 155}, {290, 155}}}, recipient},
        {"address 2", "１－２－３　ビル５階", {{{290, 220}, {290, 220}, {290, 220}, {290, 220}, {290, 220}, {290, 220}}}, recipient},
        {"name", "山田　太郎", {{{300, 280}, {300, 280}, {300, 280}, {300, 280}, {300, 280}, {300, 280}}}, recipient},
        {"telephone", "03-1234-5678", {{{385, 322}, {385, 322}, {385, 322}, {385, 322}, {385, 322}, {385, 322}}}, fam({Lu, 12, B}, {Lu, 9, B})},
        {"goods 1", "書籍", {{{750, 310}, {750, 260}, {750, 320}, {740, 264}, {740, 266}, {750, 310}}}, goods},
        {"goods 2", "衣類", {{{750, 340}, {750, 290}, {750, 350}, {740, 292}, {740, 286}, {750, 330}}}, goods},
        {"goods 3", "食品", {{{750, 370}, {750, 320}, {750, 380}, {740, 320}, no, no}}, goods},
        {"sender zip first", "987", {{{375, 370}, no, no, {375, 370}, {375, 370}, {375, 370}}}, same({Lu, 11, B})},
        {"sender zip second", "6543", {{{485, 370}, no, no, {485, 370}, {485, 370}, {485, 370}}}, same({Lu, 11, B})},
        {"sender zip 1", "9", {{no, {335, 370}, {335, 370}, no, no, no}}, same({Lu, 12, Reg})},
        {"sender zip 2", "8", {{no, {370, 370}, {370, 370}, no, no, no}}, same({Lu, 12, Reg})},
        {"sender zip 3", "7", {{no, {410, 370}, {410, 370}, no, no, no}}, same({Lu, 12, Reg})},
        {"sender zip 4", "6", {{no, {445, 370}, {445, 370}, no, no, no}}, same({Lu, 12, Reg})},
        {"sender zip 5", "5", {{no, {480, 370}, {480, 370}, no, no, no}}, same({Lu, 12, Reg})},
        {"sender zip 6", "4", {{no, {515, 370}, {515, 370}, no, no, no}}, same({Lu, 12, Reg})},
        {"sender zip 7", "3", {{no, {550, 370}, {550, 370}, no, no, no}}, same({Lu, 12, Reg})},
        {"sender address 1", "大阪府大阪市北区", {{{300, 420}, {300, 420}, {300, 420}, {300, 420}, {300, 420}, {300, 420}}}, sender},
        {"sender address 2", "梅田２－２", {{{300, 470}, {300, 470}, {300, 470}, {300, 470}, {300, 470}, {300, 470}}}, sender},
        {"sender name", "佐藤花子", {{{340, 525}, {340, 525}, {340, 525}, {340, 525}, {340, 525}, {340, 525}}}, sender},
        {"sender telephone", "06-9876-5432", {{{410, 575}, {410, 575}, {410, 575}, {410, 575}, {410, 575}, {410, 575}}}, sender},
    };
    // clang-format on
}

// Device dots computed independently of the renderer: layout units x dpi / 160, halves away
// from zero (exact in double for these resolutions), then the offset.
int dots(int units, int dpi, int offset) {
    // For example, 315 units at 600 dpi is 1181.25 and rounds to 1181, and 750 units is 2812.5 and
    // rounds to 2813.
    return static_cast<int>(std::round(units * dpi / 160.0)) + offset;
}

Drawn expected(const Row& r, int type, int dpi, int left, int top) {
    // The type indexes both the position and the font arrays, so each row's columns must follow
    // slip type order.
    const P p = r.at[static_cast<std::size_t>(type)];
    return {dots(p.x, dpi, left), dots(p.y, dpi, top), sj(r.text),
            r.font[static_cast<std::size_t>(type)]};
}

} // namespace

TEST(SlipLayout, EveryItemOfEveryTypeLandsWithItsFont) {
    const auto table = layoutTable();
    struct Offsets {
        int left, top;
        const char* leftText;
        const char* topText;
    };
    // One run without offsets and one with a negative left and a positive top, given as text as
    // the slip holds them.
    const Offsets offsets[] = {{0, 0, "", ""}, {-20, 15, "-20", "15"}};
    for (int type = 0; type < kSlipTypeCount; ++type)
        for (int dpi : {600, 360})
            for (const auto& o : offsets) {
                SCOPED_TRACE(::testing::Message() << "type " << type << ", " << dpi << " dpi, left "
                                                  << o.left << ", top " << o.top);
                const SlipEntry base = fullSlip(type, dpi, o.topText, o.leftText);
                std::vector<Drawn> want;
                // The base expectation holds every unticked row the type places; tick rows are
                // added one at a time below.
                for (const auto& r : table)
                    if (!r.tick && r.at[static_cast<std::size_t>(type)].x != no.x)
                        want.push_back(expected(r, type, dpi, o.left, o.top));
                EXPECT_EQ(sorted(render(base)), sorted(want));

                // Each mark box alone: its mark where the form has it, nothing where it has not.
                for (const auto& r : table) {
                    if (!r.tick)
                        continue;
                    SCOPED_TRACE(r.item);
                    SlipEntry e = base;
                    // Sets just this one flag through the member pointer, so each time or notice
                    // box is checked alone against the base.
                    e.*r.tick = true;
                    auto withMark = want;
                    // A flag ticked on a form without that box must add nothing.
                    if (r.at[static_cast<std::size_t>(type)].x != no.x)
                        withMark.push_back(expected(r, type, dpi, o.left, o.top));
                    EXPECT_EQ(sorted(render(e)), sorted(withMark));
                }
            }
}

TEST(SlipLayout, HalvesRoundAwayFromZero) {
    // ﾕ00712 at 600 dpi: zip 1 at (315, 65) and goods 1 at (750, 310) lie on 2812.5 and 1162.5.
    SlipEntry e = fullSlip(T712);
    const auto drawn = render(e);
    // Returns the first matching text's position, or (-1, -1) when nothing with that text was
    // drawn.
    const auto at = [&](const std::string& text) {
        for (const auto& d : drawn)
            if (d.text == text)
                return std::pair{d.x, d.y};
        return std::pair{-1, -1};
    };
    // Zip 1 at 600 dpi: x 1181.25 rounds down to 1181 and y 243.75 rounds up to 244.
    EXPECT_EQ(at("1"), std::pair(1181, 244));
    EXPECT_EQ(at(sj("書籍")), std::pair(2813, 1163));

    struct Case {
        std::int32_t dpi;
        std::int64_t scale;
    };
    // Per these rows scaleFromDpi gives dpi over 160 in ten-thousandths, halves away from zero:
    // 203 makes 12687.5, kept as 12688, and -203 as -12688; 0 gives 0.
    for (const auto& c : {Case{600, 37500}, Case{360, 22500}, Case{300, 18750}, Case{203, 12688},
                          Case{-203, -12688}, Case{0, 0}})
        EXPECT_EQ(scaleFromDpi(c.dpi), c.scale) << c.dpi;
    // With scale 25000 one unit is 2.5 dots, rounded to 3 and -2.5 to -3; the offset is added
    // after rounding, so -3 + 10 gives 7.
    EXPECT_EQ(toDevice(1, 25000, 0), 3);   // 2.5
    EXPECT_EQ(toDevice(-1, 25000, 0), -3); // -2.5
    EXPECT_EQ(toDevice(-1, 25000, 10), 7);
    // 1110 units at a scale taken from the largest int32 dpi come to about 1.5e10 dots, beyond int
    // range, which must be reported as PositionError.
    EXPECT_THROW(toDevice(1110, scaleFromDpi(2147483647), 0), PositionError);
}

TEST(SlipLayout, DateOnlyWhenTickedExceptOn728) {
    for (int type = 0; type < kSlipTypeCount; ++type) {
        SlipEntry e = fullSlip(type);
        // Only the year text "26" is looked for; per the expectation T728 prints the date even
        // with its box cleared.
        e.CheckBox_Date_1 = false;
        const auto drawn = render(e);
        const bool hasYear =
            std::any_of(drawn.begin(), drawn.end(), [](const Drawn& d) { return d.text == "26"; });
        EXPECT_EQ(hasYear, type == T728) << type;
    }
}

TEST(SlipLayout, OnlyTheFirstTickedMarkOfTheFormsSet) {
    const std::string circle = sj("○");
    struct Case {
        int type;
        void (*tick)(SlipEntry&);
        std::vector<std::pair<int, int>> marks; // layout positions
    };
    // Per these rows the first ticked box of the form's own time set wins, and boxes of the other
    // set are ignored. When both notice boxes are ticked, n1 is drawn and n2 is not.
    const Case cases[] = {
        {T712, [](SlipEntry& e) { e.CheckBox_t1 = e.CheckBox_t3 = true; }, {{740, 200}}},
        {T724, [](SlipEntry& e) { e.CheckBox_t5 = e.CheckBox_t6 = true; }, {{812, 250}}},
        {T720,
         [](SlipEntry& e) { e.CheckBox_t1 = e.CheckBox_t74 = e.CheckBox_t77 = true; },
         {{925, 200}}},
        {T720, [](SlipEntry& e) { e.CheckBox_t1 = e.CheckBox_t2 = true; }, {}},
        {T763, [](SlipEntry& e) { e.CheckBox_t71 = true; }, {}},
        // Both notice boxes: only "必要"
        {T725, [](SlipEntry& e) { e.CheckBox_n1 = e.CheckBox_n2 = true; }, {{730, 76}}},
        {T728, [](SlipEntry& e) { e.CheckBox_n2 = true; }, {{774, 76}}},
    };
    for (const auto& c : cases) {
        SlipEntry e = fullSlip(c.type, 160); // 160 dpi: dots equal layout units
        c.tick(e);
        std::vector<std::pair<int, int>> marks;
        for (const auto& d : render(e))
            if (d.text == circle)
                marks.emplace_back(d.x, d.y);
        EXPECT_EQ(marks, c.marks) << "type " << c.type;
    }
}

TEST(SlipLayout, GoodsThreeNeverOnTwoLineForms) {
    // These two types carry a goods count of 2 in slipTypes, so the third goods text is never
    // drawn.
    for (int type : {T728, T763}) {
        const auto drawn = render(fullSlip(type));
        EXPECT_TRUE(std::none_of(drawn.begin(), drawn.end(), [](const Drawn& d) {
            return d.text == sj("食品");
        })) << type;
    }
}

TEST(SlipLayout, NoSlipTypeGivesABlankPage) {
    // No selection, and a text one byte off (index 3 without its half-width space).
    for (std::string sel : {std::string(), sj("ｾｷｭﾘﾃｨ　　ﾕ00725")}) {
        SlipEntry e = fullSlip(-1);
        e.ComboBox_SEL = sel;
        e.CheckBox_t1 = e.CheckBox_n1 = true;
        RecordingCanvas c;
        TMv_d97_Dot{}.SLIP97_Prn(e, c);
        EXPECT_TRUE(c.drawn.empty());
    }
}

// The boxes a postal code fills, read off what was drawn: recipient then sender.
std::pair<std::vector<std::string>, std::vector<std::string>> zipBoxes(const SlipEntry& e) {
    std::pair<std::vector<std::string>, std::vector<std::string>> boxes;
    for (const auto& d : render(e)) {
        // At 160 dpi the recipient code sits on y 65 or 55 and the sender code on y 370; any other
        // text on those lines would be counted too, which is why callers clear goods 3.
        if (d.y == 65 || d.y == 55)
            boxes.first.push_back(d.text);
        if (d.y == 370)
            boxes.second.push_back(d.text);
    }
    return boxes;
}

TEST(SlipLayout, EveryDigitOfAPostalCodeGetsItsBoxOnEveryType) {
    // Each form a person types, for recipient and sender alike.
    const char* const forms[] = {"100-0005",         "1000005",          "100 0005",
                                 "〒100-0005",       "〒 1000005",       "１００－０００５",
                                 "１０００００５",   "１００ー０００５", "100ｰ0005",
                                 "１００　０００５", " 100-0005 "};
    const std::vector<std::string> seven = {"1", "0", "0", "0", "0", "0", "5"};
    for (int type = T712; type <= T763; ++type) {
        const bool familyA = type == T720 || type == T724;
        // Family A forms have seven sender boxes; the others print the sender code in two parts,
        // three digits then four.
        const std::vector<std::string> sender =
            familyA ? seven : std::vector<std::string>{"100", "0005"};
        for (const char* form : forms) {
            // At 160 dpi the y values zipBoxes looks for are the layout units themselves.
            SlipEntry e = fullSlip(type, 160);
            e.Edit_G3.clear(); // goods 3 of ﾕ00712 shares the sender zip's line
            // The same text goes into both codes; full-width digits, the postal mark, spaces and
            // either dash must all reduce to the seven digits.
            e.Edit_Zip = e.Edit_MyZip = sj(form);
            const auto [zip, myZip] = zipBoxes(e);
            EXPECT_EQ(zip, seven) << "type " << type << " recipient " << form;
            EXPECT_EQ(myZip, sender) << "type " << type << " sender " << form;
        }
    }
}

TEST(SlipLayout, TextThatIsNoSevenDigitCodeIsDrawnAsItStands) {
    struct Case {
        int type;
        std::string zip, myZip; // UTF-8
        std::vector<std::string> zipPieces, myZipPieces;
    };
    const Case cases[] = {
        // Six or eight digits are no code: nothing is invented, and the boxes take bytes 1-3 and
        // 5-8 as they would of 123-4567, so the fourth character is not printed.
        {T712, "123456", "98765", {"1", "2", "3", "5", "6"}, {"987", "5"}},
        {T720,
         "12345678",
         "123-45678",
         {"1", "2", "3", "5", "6", "7", "8"},
         {"1", "2", "3", "4", "5", "6", "7"}},
        // Other characters: byte by byte, full-width made half-width, never split.
        {T724, "１２３－４５６Ａ", "abc", {"1", "2", "3", "4", "5", "6", "A"}, {"a", "b", "c"}},
        {T725, "12", "98", {"1", "2"}, {"98"}},
        {T725, "", "", {}, {}},
    };
    // Goods 3 is cleared so that only postal-code boxes lie on y 370.
    for (const auto& c : cases) {
        SlipEntry e = fullSlip(c.type, 160);
        e.Edit_Zip = sj(c.zip);
        e.Edit_MyZip = sj(c.myZip);
        e.Edit_G3.clear();
        const auto [zip, myZip] = zipBoxes(e);
        EXPECT_EQ(zip, c.zipPieces) << c.zip;
        EXPECT_EQ(myZip, c.myZipPieces) << c.myZip;
    }
}

TEST(SlipLayout, PrintSizeChoice) {
    // Pairs of size index and expected points: indices 0, 1 and 2 give 10, 11 and 12, and an index
    // outside that range, -1 or 7, falls back to 10.
    const std::pair<int, int> cases[] = {{-1, 10}, {0, 10}, {1, 11}, {2, 12}, {7, 10}};
    for (const auto& [index, points] : cases)
        for (int type : {T712, T720}) {
            SlipEntry e = fullSlip(type);
            e.ComboBox_FontSize = index;
            for (const auto& d : render(e)) {
                // Only the recipient address and name are checked, as those follow the chosen
                // size; the telephone keeps its own fixed font.
                if (d.text == e.Edit_Add1 || d.text == e.Edit_Custo1) {
                    EXPECT_EQ(d.font.size, points) << index;
                }
            }
        }
}

TEST(SlipLayout, SenderLeftOutWhenItsBoxIsCleared) {
    for (int type : {T712, T724}) {
        SlipEntry e = fullSlip(type, 160);
        e.CheckBox_My = false;
        e.Edit_G3.clear(); // goods 3 of ﾕ00712 shares the sender zip's line
        const auto drawn = render(e);
        EXPECT_TRUE(std::none_of(drawn.begin(), drawn.end(), [](const Drawn& d) {
            return d.y >= 370; // the sender block is all that lies this low
        }));
        SlipEntry withSender = fullSlip(type, 160);
        withSender.Edit_G3.clear();
        // Without the sender block T712 loses six texts (two address lines, name, telephone and
        // two code parts), while T724 loses eleven, its code taking seven boxes.
        EXPECT_EQ(drawn.size(), render(withSender).size() - (type == T712 ? 6 : 11));
    }
}

TEST(SlipLayout, EmptyTextsDrawNothing) {
    SlipEntry e = fullSlip(T720);
    e.Edit_de_date1.clear();
    e.Edit_de_date2.clear();
    e.Edit_Add2.clear();
    e.Edit_G2.clear();
    for (const auto& d : render(e))
        EXPECT_FALSE(d.text.empty()) << d;
    // Four texts emptied gives four fewer draws: an empty field is skipped rather than drawn as an
    // empty string.
    EXPECT_EQ(render(e).size(), render(fullSlip(T720)).size() - 4);
}

// The date and requested day come before the layout picks a style; each slip must print them
// the same whatever slip came before it on the same printer surface.
TEST(SlipLayout, SlipsDoNotInheritStyleFromThePreviousSlip) {
    for (int first = 0; first < kSlipTypeCount; ++first)
        for (int second : {T712, T720}) {
            RecordingCanvas shared;
            // One renderer object is reused, so any state it keeps between calls would show.
            TMv_d97_Dot r;
            r.SLIP97_Prn(fullSlip(first), shared);
            // Only the second slip's draws, fonts included, are compared with the same slip
            // rendered on a fresh canvas.
            shared.drawn.clear();
            r.SLIP97_Prn(fullSlip(second), shared);
            EXPECT_EQ(shared.drawn, render(fullSlip(second))) << first << " then " << second;
        }
}

TEST(SlipLayout, BadStateValueFailsBeforeAnythingIsDrawn) {
    struct Case {
        std::string SlipEntry::*field;
        std::string value;
        std::string message;
        std::string topFrom = {};
    };
    // Full-width digits, letter O for zero and a decimal point are all rejected, and the message
    // quotes the raw value.
    const Case cases[] = {
        {&SlipEntry::Label_dpix, "", "'' は有効な整数値ではありません"},
        {&SlipEntry::Label_dpiy, "6OO", "'6OO' は有効な整数値ではありません"},
        {&SlipEntry::Label_Prn_Top, "1.5", "'1.5' は有効な整数値ではありません"},
        {&SlipEntry::Label_Prn_Left, sj("－２０"), "'－２０' は有効な整数値ではありません"},
        // An offset read from a file says where.
        {&SlipEntry::Label_Prn_Top, "x",
         "a.ini の [s] の top の値 'x' は有効な整数値ではありません", "a.ini の [s] の top"},
    };
    for (const auto& c : cases) {
        SlipEntry e = fullSlip(T712);
        // Writes through the member pointer so that one setting at a time is spoiled on an
        // otherwise valid slip.
        e.*c.field = c.value;
        e.Label_Prn_TopFrom = c.topFrom;
        RecordingCanvas canvas;
        try {
            TMv_d97_Dot{}.SLIP97_Prn(e, canvas);
            ADD_FAILURE() << c.message;
        } catch (const ConvertError& err) {
            EXPECT_EQ(err.what(), c.message);
        }
        // Zero calls proves the settings are parsed before any setter or textOut reaches the
        // canvas.
        EXPECT_EQ(canvas.calls, 0) << c.message;
    }
}
