/*
 * Table-driven checks of the code page 932 text helpers. Each case is written in UTF-8 and
 * converted with sj before the call. Where the result is text, show converts it back so that a
 * failure prints readable text. Malformed byte sequences are built from raw escapes instead, so
 * they reach the functions exactly as written.
 */
#include "text/text_ops.h"

#include "sjis_literals.h"

#include <gtest/gtest.h>

using namespace text;

// Covers each group the conversion table fills: full-width ASCII, kana whose voicing marks expand
// into two bytes, punctuation and curly quotes. It also covers what must pass unchanged, such as
// "〒", "℡", kanji, hiragana, "￥", "ヶ", "ヮ" and text that is already half-width.
TEST(ZenToHan, Table) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"１２３－４５６７", "123-4567"},
        {"０３　１２３４", "03 1234"},
        {"東京都ハイツ１０１", "東京都ﾊｲﾂ101"},
        {"〒", "〒"},
        {"℡", "℡"},
        {"マンション", "ﾏﾝｼｮﾝ"},
        {"ビル", "ﾋﾞﾙ"},
        {"パ", "ﾊﾟ"},
        {"ヴ", "ｳﾞ"},
        {"。「」、・ー゛゜", "｡｢｣､･ｰﾞﾟ"},
        {"ＡＺａｚ：（）！～＼＂＇", "AZaz:()!~\\\"'"},
        {"‘’“”", "''\"\""},
        {"￥ヶヮ山田ひらがな", "￥ヶヮ山田ひらがな"},
        {"ﾊｲﾂ abc 123", "ﾊｲﾂ abc 123"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(ZenToHan(sj(c.in))), c.out) << c.in;
        // Idempotent: the result is already half-width.
        EXPECT_EQ(ZenToHan(ZenToHan(sj(c.in))), ZenToHan(sj(c.in))) << c.in;
    }
}

// Each "ア１" is four bytes and each "ｱ1" is two, so 2000 bytes in must give exactly 1000 out.
TEST(ZenToHan, ConvertsTextsOfAnyLength) {
    std::string in, expected;
    for (int i = 0; i < 500; ++i) {
        in += sj("ア１");
        expected += sj("ｱ1");
    }
    EXPECT_EQ(ZenToHan(in), expected);
}

// Broken Shift-JIS passes through unchanged and never reads past the end.
TEST(TextOps, MalformedShiftJisIsCarriedThrough) {
    // A lead byte at the very end has no trail byte. It is copied as one byte, and the "１" before
    // it still converts.
    const std::string loneLead = sj("１") + "\x82";
    EXPECT_EQ(ZenToHan(loneLead), "1\x82");
    const std::string badTrail = std::string("\x82\x0A") + sj("２");
    EXPECT_EQ(ZenToHan(badTrail), std::string("\x82\x0A") + "2");
    EXPECT_EQ(TrimZen(std::string("\x81\x40\x81")), "\x81");
    EXPECT_EQ(Trim(std::string(" \x81 ")), "\x81");
    EXPECT_EQ(RemoveAll(std::string("a\x81"), "\x81"), "a");
    EXPECT_EQ(CountOccurrences(std::string("\x81"), "\x81\x40"), 0);
    // CharCount pairs a lead byte with the next byte only when that byte is a valid trail byte. A
    // lead byte at the end, or one before 0x0A, therefore counts as a character of its own, and
    // both texts count two.
    EXPECT_EQ(CharCount(std::string("a\x81")), 2);
    EXPECT_EQ(CharCount(std::string("\x81\x0A")), 2);
    EXPECT_EQ(StrToIntOrZero(std::string("1\x81")), 0);
}

// Trim and TrimLeft drop only bytes up to 0x20, so a full-width blank at either end stops them.
// TrimZen trims like Trim first and then drops half- and full-width spaces, but never tabs.
TEST(Trim, Table) {
    struct Case {
        const char* in;
        const char* trim;
        const char* left;
        const char* zen;
    } cases[] = {
        {"　 山田 太郎　", "　 山田 太郎　", "　 山田 太郎　", "山田 太郎"},
        {"\t 山田 \r\n", "山田", "山田 \r\n", "山田"},
        {"　　", "　　", "　　", ""},
        {"　山田", "　山田", "　山田", "山田"},
        {"　\t山田\t　", "　\t山田\t　", "　\t山田\t　", "\t山田\t"},
        {" \x01 ", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(Trim(sj(c.in))), c.trim) << c.in;
        EXPECT_EQ(show(TrimLeft(sj(c.in))), c.left) << c.in;
        EXPECT_EQ(show(TrimZen(sj(c.in))), c.zen) << c.in;
    }
}

TEST(TrimZen, TrailingBlankIsNotATrailByte) {
    // "＠" is 0x81 0x97; "ァ" is 0x83 0x40 — its trail byte 0x40 is no "　".
    EXPECT_EQ(show(TrimZen(sj("ァ"))), "ァ");
    EXPECT_EQ(show(TrimZen(sj("ア ァ　"))), "ア ァ");
}

// Matches are cut left to right without rescanning the output. "aabb" minus "ab" leaves "ab": the
// first 'a' is copied, "ab" at byte 1 is cut, and then 'b' is copied.
TEST(RemoveAll, Table) {
    struct Case {
        const char* text;
        const char* label;
        const char* out;
    } cases[] = {
        {"aabb", "ab", "ab"}, {"お届け先：山田様", "様", "お届け先：山田"},
        {"様様様", "様", ""}, {"TEL：TEL", "TEL", "："},
        {"abc", "", "abc"},   {"", "x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(RemoveAll(sj(c.text), sj(c.label))), c.out) << c.text << " - " << c.label;
    // "ソ" is 0x83 0x5C: a "\" label must not cut its trail byte.
    EXPECT_EQ(show(RemoveAll(sj("ソ\\"), "\\")), "ソ");
}

// Counts non-overlapping matches that start on a character boundary. "----" holds two "--" and
// "---" holds one, a half-width word is never found in its full-width or two-byte form, and an
// empty word counts zero.
TEST(CountOccurrences, Table) {
    struct Case {
        const char* text;
        const char* word;
        int count;
    } cases[] = {
        {"123-4567", "-", 1},
        {"１２３－４５６７", "-", 0},
        {"１２３－４５６７", "－", 1},
        {"中学校", "中学", 1},
        {"中学校", "中学校", 1},
        {"----", "--", 2},
        {"---", "--", 1},
        {"Ｆ", "F", 0},
        {"ビル", "ﾋﾞﾙ", 0},
        {"マ", "ま", 0},
        {"ソ", "\\", 0},
        {"ab", "abc", 0},
        {"abc", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountOccurrences(sj(c.text), sj(c.word)), c.count) << c.text << " / " << c.word;
}

// Leading blanks are skipped, but trailing ones reject the text. A "$" prefix reads hexadecimal,
// so "$10" is 16. Overflow, letters, full-width digits and empty text all give zero.
TEST(StrToIntOrZero, Table) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"3", 3},     {"", 0},           {"12a", 0},
        {"7 ", 0},    {"2147483648", 0}, {" 7", 7},
        {"-12", -12}, {"$10", 16},       {"-2147483648", -2147483647 - 1},
        {"１２", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntOrZero(sj(c.text)), c.value) << c.text;
}

// "山田 ﾀﾛｳ" is two kanji, a blank and three half-width kana, 6 in all.
TEST(CharCount, CountsUtf16Units) {
    EXPECT_EQ(CharCount(sj("ア")), 1);
    EXPECT_EQ(CharCount(sj("ｱ")), 1);
    EXPECT_EQ(CharCount(sj("12")), 2);
    EXPECT_EQ(CharCount(sj("山田 ﾀﾛｳ")), 6);
    EXPECT_EQ(CharCount(""), 0);
}

TEST(PostalCodeDigits, Table) {
    struct Case {
        const char* typed;
        const char* digits; // nullptr: no postal code
    } cases[] = {
        {"100-0005", "1000005"},
        {"1000005", "1000005"},
        {"100 0005", "1000005"},
        {"〒100-0005", "1000005"},
        {"〒 1000005", "1000005"},
        {"１００－０００５", "1000005"},
        {"１００　０００５", "1000005"},
        {" 100-0005　", "1000005"},
        {"100-0005\t", "1000005"},
        // Every mark typed for the hyphen.
        {"100ー0005", "1000005"},
        {"100ｰ0005", "1000005"},
        {"100‐0005", "1000005"},
        {"100―0005", "1000005"},
        {"100─0005", "1000005"},
        // Seven digits stay seven digits wherever the marks stand: all of them are printed.
        {"1000-005", "1000005"},
        {"100--0005", "1000005"},
        // Not seven digits, or something that is no mark of a code.
        {"100-000", nullptr},
        {"10000055", nullptr},
        {"123-45678", nullptr},
        {"100-0005〒", nullptr},
        {"100-0005 東京都", nullptr},
        {"１２３－４５６Ａ", nullptr},
        {"100.0005", nullptr},
        {"100~0005", nullptr},
        {"", nullptr},
        {"〒", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = PostalCodeDigits(sj(c.typed));
        if (c.digits) {
            EXPECT_EQ(got, std::optional<std::string>(c.digits)) << c.typed;
            // Every accepted code is printed for the boxes as three digits, a hyphen and four
            // digits, whatever marks were typed.
            EXPECT_EQ(PostalCodeForBoxes(sj(c.typed)),
                      std::string(c.digits, 3) + "-" + std::string(c.digits + 3))
                << c.typed;
        } else {
            EXPECT_FALSE(got) << c.typed;
        }
    }
}
