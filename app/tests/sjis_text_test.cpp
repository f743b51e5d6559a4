// The field rules on their own: what one edit leaves in a field with a byte limit.
#include "app/sjis_text.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    const char16_t* before;
    const char16_t* after;
    // Cursor position in after, in UTF-16 units. A limit of 0 sets no byte cap, yet the
    // "unencodable" and "surrogate pair" cases show that characters are still checked under it.
    int cursor;
    int limit;
    const char16_t* expected; // nullptr: the edit stands
    int expectedCursor;
};

QString q(const char16_t* s) {
    return QString::fromUtf16(s);
}

class FieldRules : public ::testing::TestWithParam<Case> {};

// applyFieldRules measures with the function it is given, here sjisLength. It returns no value
// when the edit stands, else the text and cursor to put back.
TEST_P(FieldRules, KeepWhatFits) {
    const Case& c = GetParam();
    const auto out = mivo::applyFieldRules(q(c.before), q(c.after), c.cursor, c.limit,
                                           [](const QString& t) { return mivo::sjisLength(t); });
    if (!c.expected) {
        EXPECT_FALSE(out.has_value());
        return;
    }
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->text, q(c.expected));
    EXPECT_EQ(out->cursor, c.expectedCursor);
}

// In "insert in the middle is cut", a+い+う+b is 1+2+2+1 = 6 bytes against 4. The inserted いう is cut
// to い, giving 4 bytes and a cursor of 2 just after it. In "no room at all" the insertion goes
// whole and the cursor returns to where it began, 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldRules,
    ::testing::Values(Case{"fits", u"ab", u"abc", 3, 4, nullptr, 0},
                      Case{"exactly full", u"あ", u"ああ", 2, 4, nullptr, 0},
                      Case{"insert in the middle is cut", u"ab", u"aいうb", 3, 4, u"aいb", 2},
                      Case{"no room at all", u"abcd", u"abcあd", 4, 4, u"abcd", 3},
                      Case{"deleting from an over-long text", u"abcdef", u"abcde", 5, 4, nullptr,
                           0},
                      Case{"selection replaced", u"aaaa", u"aいうa", 3, 5, u"aいa", 2},
                      Case{"unlimited", u"", u"ああああああ", 6, 0, nullptr, 0},
                      Case{"unencodable undone whole", u"ab", u"aéxb", 3, 0, u"ab", 1},
                      Case{"surrogate pair undone", u"", u"\U0001F600", 2, 0, u"", 0}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so "exactly full"
        // becomes exactly_full. The cast keeps isalnum defined for bytes above 127.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(SjisLength, CountsFullWidthTwiceAndHalfWidthKatakanaOnce) {
    // a and half-width ｱ count one byte, あ and 〜 two. é counts two although firstUnencodable
    // reports it as outside the encoding.
    EXPECT_EQ(mivo::sjisLength(QStringLiteral("aあｱ〜")), 1 + 2 + 1 + 2);
    EXPECT_EQ(mivo::sjisLength(QStringLiteral("é")), 2);
    EXPECT_FALSE(mivo::firstUnencodable(QStringLiteral("〜−①")).has_value());
    EXPECT_EQ(mivo::firstUnencodable(QStringLiteral("aé")), U'é');
}

} // namespace

TEST(LeftOutGuidance, NamesTheFirstTenAndCountsTheRest) {
    std::vector<char32_t> leftOut = {U'🎁', U'😀'};
    EXPECT_EQ(mivo::leftOutGuidance(leftOut).toStdString(),
              "送り状に使えない文字を除いて転送しました: 🎁 😀");
    // 2045 more code points make 2047 in all: ten are named, and 2047 − 10 = 2037 are counted.
    for (char32_t c = 0x1F300; c < 0x1F300 + 2045; ++c)
        leftOut.push_back(c);
    EXPECT_EQ(mivo::leftOutGuidance(leftOut).toStdString(),
              "送り状に使えない文字を除いて転送しました: 🎁 😀 🌀 🌁 🌂 🌃 🌄 🌅 🌆 🌇 … ほか 2037 文字");
}
