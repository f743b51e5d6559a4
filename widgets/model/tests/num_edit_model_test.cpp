/*
 * Checks the filter, the zero stripping, the three shown texts and the model's edits, mostly
 * through tables of cases. Inputs with full-width characters are written in UTF-8 and turned into
 * code page 932 bytes by sj. typeAll feeds keys one at a time through type() and counts the
 * refusals, so a case pins down both the value and which keys were turned away.
 */
#include "numedit/num_edit_model.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

using numedit::NumEditModel;

namespace {

// Source files are UTF-8; the model works on code page 932 bytes.
std::string sj(const char* utf8) {
    return cp932::fromUtf8(utf8);
}

// Types each character; returns how many were refused.
int typeAll(NumEditModel& m, std::string_view keys) {
    int refused = 0;
    for (char c : keys)
        refused += m.type(c) == NumEditModel::Typed::Refused;
    return refused;
}

} // namespace

// Each case goes through setText, so it is filtered and then stripped. "1234567890" has ten
// integer digits, more than the default nine, and gives "". A non-digit first character ends the
// number at once, so the cases with a leading word or a half-width kana give "". In ",-5" the
// comma is dropped, but the minus then stands at index 1, where no sign is taken.
TEST(NumEditFilter, WritingTextKeepsTheLeadingNumber) {
    struct Case {
        const char* in;
        const char* raw;
    } cases[] = {
        {"１２３－４５６７", "123"},
        {"03-1234-5678", "3"},
        {"-0012.34567", "-12.345"},
        {"1,234,567", "1234567"},
        {"１，２３４．５", "1234.5"},
        {"12.3.4", "12.3"},
        {"1234567890", ""},
        {"123456789.5", "123456789.5"},
        {"漢字123", ""},
        {"12円", "12"},
        {"ｱ12", ""},
        {"5-3", "5"},
        {",-5", ""},
        {"000", "0"},
        {"-0", "-0"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"-", "-"},
        {"", ""},
    };
    for (const auto& c : cases) {
        NumEditModel m;
        m.setText("x"); // makes sure the write below is not skipped as unchanged
        m.setText(sj(c.in));
        EXPECT_EQ(m.text(), c.raw) << c.in;
    }
}

// Calls FilterText directly, so leading zeros stay as typed. With decimalLength 0 the point ends
// the number. With integerLength 3, "-123" fits because the sign is not counted as a digit. The
// two byte-level cases hold a lead byte with nothing after it, and a full-width minus that
// converts to '-' but stands at index 1.
TEST(NumEditFilter, OptionsAndRawBytes) {
    using numedit::FilterOptions;
    struct Case {
        std::string in;
        FilterOptions o;
        const char* raw;
    } cases[] = {
        {"12.5", {9, 0, true}, "12"},
        {"-12", {9, 3, false}, ""},
        {"1234", {3, 3, true}, ""},
        {"-123", {3, 3, true}, "-123"},
        {"123.4567", {3, 3, true}, "123.456"},
        {"0012", {9, 3, true}, "0012"}, // zeros are StripLeadingZeros' business
        {"12\x82", {9, 3, true}, "12"}, // a lead byte cut off at the end
        {"1\x81\x7c"
         "2",
         {9, 3, true},
         "1"}, // full-width minus not in front
    };
    for (const auto& c : cases)
        EXPECT_EQ(numedit::FilterText(c.in, c.o), c.raw) << c.in;
    EXPECT_EQ(numedit::StripLeadingZeros("0012", true), "0012");
}

// Each row gives the shown, reserved and caret texts. With fixed decimals an empty value shows
// "0.000" but its caret text is "0", because decimals are only padded for showing. With a fixed
// integer part the reserved text is nine grouped zeros with a sign, whatever the value, and it
// keeps the raw value's own decimals (".5" gives "-000,000,000.5").
TEST(NumEditFormat, ShownAndReservedTexts) {
    using numedit::FormatOptions;
    FormatOptions plain;
    FormatOptions noComma;
    noComma.comma = false;
    FormatOptions decFixed;
    decFixed.decimalFixed = true;
    FormatOptions intFixed;
    intFixed.integerFixed = true;
    struct Case {
        const char* raw;
        FormatOptions o;
        const char* shown;
        const char* reserved;
        const char* caret;
    } cases[] = {
        {"1234567", plain, "1,234,567", "1,234,567", "1,234,567"},
        {"-123456", plain, "-123,456", "-123,456", "-123,456"},
        {"1234567", noComma, "1234567", "1234567", "1234567"},
        {"12.", plain, "12.", "12.", "12."},
        {"", plain, "", "", ""},
        {"-1234.5", decFixed, "-1,234.500", "-1,234.000", "-1,234.5"},
        {"", decFixed, "0.000", "0.000", "0"},
        {"7", decFixed, "7.000", "7.000", "7"},
        {"", intFixed, "0", "-000,000,000", "0"},
        {"-", intFixed, "-0", "-000,000,000", "-0"},
        {".5", intFixed, "0.5", "-000,000,000.5", "0.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numedit::FormatValue(c.raw, c.o), c.shown) << c.raw;
        EXPECT_EQ(numedit::ReservedText(c.raw, c.o), c.reserved) << c.raw;
        EXPECT_EQ(numedit::CaretText(c.raw, c.o), c.caret) << c.raw;
    }
    EXPECT_EQ(numedit::GroupDigits("123"), "123");
    EXPECT_EQ(numedit::GroupDigits("1234"), "1,234");
}

TEST(NumEditModel, TextReadsRawWhileShownIsGrouped) {
    NumEditModel m;
    m.setText("1234567");
    EXPECT_EQ(m.text(), "1234567");
    EXPECT_EQ(m.shown(), "1,234,567");
    m.setDecimalFixed(true);
    m.setText("-1234.5");
    EXPECT_EQ(m.shown(), "-1,234.500");
}

// The refused count is the tenth digit in the first long cases. In "12.34567" it is the last two
// decimals. It is the second point in "1..", and the point when decimalLength is 0. In "1a+ 2" it
// is 'a', '+' and the space. '-' toggles the sign from any position, so "5-" gives "-5" and "-5-"
// gives "5".
TEST(NumEditModel, Typing) {
    struct Case {
        const char* keys;
        int decimalLength;
        const char* raw;
        int refused;
    } cases[] = {
        {"007", 3, "7", 0},
        {"-", 3, "-", 0},
        {"1234567890", 3, "123456789", 1},
        {"-1234567890", 3, "-123456789", 1},
        {"12.34567", 3, "12.345", 2},
        {".", 3, "0.", 0},
        {"-.", 3, "-0.", 0},
        {"1..", 3, "1.", 1},
        {"5-", 3, "-5", 0},
        {"-5-", 3, "5", 0},
        {"1.", 0, "1", 1},
        {"1a+ 2", 3, "12", 3},
        {"1\x01\x03\x16\x18\x08", 3, "1", 0}, // shortcut characters pass silently
    };
    for (const auto& c : cases) {
        NumEditModel m;
        m.setDecimalLength(c.decimalLength);
        EXPECT_EQ(typeAll(m, c.keys), c.refused) << c.keys;
        EXPECT_EQ(m.text(), c.raw) << c.keys;
    }
}

TEST(NumEditModel, BackspaceTakesThePointWithTheLastDigit) {
    struct Case {
        const char* raw;
        const char* after;
    } cases[] = {{"12.5", "12"}, {"12.", "12"}, {"7", ""}, {"-", ""}, {"-0.5", "-0"}, {"", ""}};
    for (const auto& c : cases) {
        NumEditModel m;
        m.setText(c.raw);
        m.deleteLast();
        EXPECT_EQ(m.text(), c.after) << c.raw;
    }
}

// setText reports only when the text differs from the raw value. A refused key reports nothing.
// Turning minus off means the later "-5" filters down to "".
TEST(NumEditModel, ChangeReports) {
    NumEditModel m;
    int changes = 0;
    m.onChange = [&] { ++changes; };
    m.setText("12");
    m.setText("12");
    EXPECT_EQ(changes, 1);
    m.setText("012"); // a different text, even though the value stays 12
    EXPECT_EQ(m.text(), "12");
    EXPECT_EQ(changes, 2);

    changes = 0;
    typeAll(m, "3x");
    EXPECT_EQ(changes, 1); // refused keys report nothing
    changes = 0;
    m.setDecimalLength(0);
    m.setMinus(false);
    EXPECT_EQ(changes, 0); // narrowing settings are not edits
    m.setText("-5");
    EXPECT_EQ(m.text(), "");
}

// Narrowing "-12.5" to no decimals keeps a non-empty value, so the selection stays. Turning minus
// off empties it and drops the selection.
TEST(NumEditModel, SettingsNarrowTheValue) {
    NumEditModel m;
    m.setText("-12.5");
    m.selectAll();
    m.setDecimalLength(0);
    EXPECT_EQ(m.text(), "-12");
    EXPECT_TRUE(m.selected());
    m.setMinus(false);
    EXPECT_EQ(m.text(), "");
    EXPECT_FALSE(m.selected());
    m.setIntegerLength(-1); // ignored
    EXPECT_EQ(m.integerLength(), 9);
}

// The overtype commits twice with the same earlier value. So the first undo gives "12" and selects
// it, and the second swaps back to "5". That leaves "12" in the buffer for the undo after setText.
TEST(NumEditModel, UndoSwapsAndOvertypingKeepsTheOldValue) {
    NumEditModel m;
    EXPECT_FALSE(m.undo());
    typeAll(m, "12");
    m.selectAll();
    int changes = 0;
    m.onChange = [&] { ++changes; };
    typeAll(m, "5"); // replaces the selected 12
    EXPECT_EQ(m.text(), "5");
    EXPECT_EQ(changes, 2); // the clearing, then the digit
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.text(), "12");
    EXPECT_TRUE(m.selected());
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.text(), "5");
    m.setText("99"); // writing Text leaves the undo buffer alone
    m.undo();
    EXPECT_EQ(m.text(), "12");
}

TEST(NumEditModel, SelectionIsAllOrNothing) {
    NumEditModel m;
    m.selectAll();
    EXPECT_FALSE(m.selected()); // nothing to select
    m.setText("12");
    m.selectAll();
    EXPECT_TRUE(m.selected());
    m.deleteLast(); // a selected value goes as a whole
    EXPECT_EQ(m.text(), "");
    EXPECT_FALSE(m.selected());
    m.setText("-3");
    m.selectAll();
    EXPECT_TRUE(m.toggleMinus());
    EXPECT_EQ(m.text(), "-");
}

// The three pastes report one change each. Undo restores and selects "42", which lets the cut that
// follows run and report twice.
TEST(NumEditModel, CutAndPaste) {
    NumEditModel m;
    int changes = 0;
    m.onChange = [&] { ++changes; };
    EXPECT_FALSE(m.cut()); // needs a selection
    m.setText("12");
    changes = 0;
    m.paste(sj("３.５x"));
    EXPECT_EQ(m.text(), "123.5");
    m.selectAll();
    m.paste("0042");
    EXPECT_EQ(m.text(), "42");
    EXPECT_FALSE(m.selected());
    m.selectAll();
    m.paste("abc");
    EXPECT_EQ(m.text(), "");
    EXPECT_EQ(changes, 3);
    m.undo();
    EXPECT_EQ(m.text(), "42");
    changes = 0;
    EXPECT_TRUE(m.cut());
    EXPECT_EQ(m.text(), "");
    EXPECT_EQ(changes, 2);
}

TEST(NumEditModel, LeavingDropsALoneMinusQuietly) {
    struct Case {
        const char* raw;
        bool minusOnly;
        const char* after;
    } cases[] = {{"-", false, ""}, {"-", true, "-"}, {"-5", false, "-5"}};
    for (const auto& c : cases) {
        NumEditModel m;
        m.setText(c.raw);
        m.selectAll();
        int changes = 0;
        m.onChange = [&] { ++changes; };
        m.leave(c.minusOnly, true);
        EXPECT_EQ(m.text(), c.after);
        EXPECT_FALSE(m.selected());
        EXPECT_EQ(changes, 0);
    }
}

// While read-only, selectAll still works but no edit does. In the width case '-' would make "-123"
// and '4' would make "1234"; both are four characters, so both are refused.
TEST(NumEditModel, ReadOnlyAndWidthStop) {
    NumEditModel m;
    m.setText("12");
    m.setReadOnly(true);
    EXPECT_EQ(m.type('3'), NumEditModel::Typed::Swallowed);
    EXPECT_EQ(m.type('x'), NumEditModel::Typed::Swallowed);
    m.deleteLast();
    m.selectAll();
    EXPECT_FALSE(m.cut());
    EXPECT_FALSE(m.paste("3"));
    EXPECT_EQ(m.text(), "12");
    EXPECT_EQ(m.selected(), true);

    NumEditModel w;
    w.fits = [](const std::string& raw) { return raw.size() <= 3; };
    EXPECT_EQ(typeAll(w, "123-4"), 2);
    EXPECT_EQ(w.text(), "123");
    w.paste("456"); // pasting is not held to the width
    EXPECT_EQ(w.text(), "123456");
}
