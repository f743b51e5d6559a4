#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(CodePage, RoundTripsJapaneseText) {
    const std::string utf8 = "〒123-4567 東京都港区ﾏﾝｼｮﾝ　１０１号";
    const std::string sjis = cp932::fromUtf8(utf8);
    EXPECT_EQ(cp932::toUtf8(sjis), utf8);
    EXPECT_EQ(cp932::fromUtf8("ア"), "\x83\x41"s);
    EXPECT_EQ(cp932::fromUtf8("ｱ"), "\xB1"s);
    EXPECT_EQ(cp932::toUtf16("\x83\x41\xB1"s), u"アｱ");
}

TEST(CodePage, LookAlikesMapToTheirCp932Characters) {
    struct Case {
        const char* utf8;
        std::string sjis;
    } cases[] = {
        {"\u301C", "\x81\x60"s}, // wave dash
        {"\uFF5E", "\x81\x60"s}, // full-width tilde
        {"\u2212", "\x81\x7C"s}, // minus sign
        {"\uFF0D", "\x81\x7C"s}, // full-width hyphen-minus
        {"\u2016", "\x81\x61"s},
        {"\u2014", "\x81\x5C"s},
        {"\u00A2", "\x81\x91"s},
        {"\u00A3", "\x81\x92"s},
        {"\u00AC", "\x81\xCA"s},
        {"\u5DFF", "\x8E\x73"s}, // 巿 as 市
        // Dashes Shift-JIS cannot hold become "－", the Unicode spaces a blank.
        {"03\u20131234\u20115678", "03\x81\x7C"
                                   "1234\x81\x7C"
                                   "5678"s},
        {"\u2012\u2043\uFE63", "\x81\x7C\x81\x7C\x81\x7C"s},
        {"a\u00A0b\u2000c\u200Ad\u202Fe\u205Ff", "a b c d e f"s},
        // Characters Shift-JIS holds stay as they are: HYPHEN, HORIZONTAL BAR, ideographic space.
        {"\u2010\u2015\u3000", "\x81\x5D\x81\x5C\x81\x40"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp932::fromUtf8(c.utf8), c.sjis) << c.utf8;
    // Decoding gives the full-width forms back.
    EXPECT_EQ(cp932::toUtf8("\x81\x7C"s), "\uFF0D");
}

TEST(CodePage, InvisibleCharactersAreDroppedWithoutAWord) {
    const char* utf8 = "\uFEFF03\u200B-\u200C1234\u200D-\u200E5678\u200F\u2060\u00AD\u202A\u2066";
    EXPECT_EQ(cp932::fromUtf8(utf8), "03-1234-5678");
    std::vector<char32_t> leftOut;
    EXPECT_EQ(cp932::fromUtf8Lossy(utf8, &leftOut), "03-1234-5678");
    EXPECT_TRUE(leftOut.empty());
    EXPECT_EQ(cp932::fromUtf16(u"\u200B\u5C71"), "\x8E\x52"s);
    // Variation selectors, standard and ideographic: the character stays, its selector goes.
    EXPECT_EQ(cp932::fromUtf8("\u845B\U000E0100\u57CE\uFE00"), cp932::fromUtf8("\u845B\u57CE"));
    EXPECT_EQ(cp932::fromUtf16(u"\u845B\U000E01EF\uFE0F"), cp932::fromUtf8("\u845B"));
    // Selectors around the end of their ranges are ordinary characters Shift-JIS cannot hold.
    leftOut.clear();
    cp932::fromUtf8Lossy("\uFE10\U000E01F0", &leftOut);
    EXPECT_EQ(leftOut, (std::vector<char32_t>{U'\uFE10', U'\U000E01F0'}));
}

TEST(CodePage, UnencodableCharacterIsNamedNotReplaced) {
    try {
        cp932::fromUtf8("ab😀c");
        FAIL() << "expected an error";
    } catch (const cp932::UnencodableError& e) {
        EXPECT_EQ(e.character(), U'\U0001F600');
        EXPECT_EQ(e.offset(), 2u);
        EXPECT_NE(std::string(e.what()).find("U+1F600"), std::string::npos);
    }
    EXPECT_THROW(cp932::fromUtf8("한"), cp932::UnencodableError);
    EXPECT_THROW(cp932::fromUtf8("a\xFF"), cp932::DecodeError);
}

TEST(CodePage, LossyEncodeKeepsWhatItCanAndListsTheRest) {
    std::vector<char32_t> leftOut;
    EXPECT_EQ(cp932::fromUtf8Lossy("A😀B한C😀", &leftOut), "ABC");
    EXPECT_EQ(leftOut, (std::vector<char32_t>{U'\U0001F600', U'한'}));
}

TEST(CodePage, InvalidShiftJisIsReportedOrReplaced) {
    const std::string bad[] = {"abc\x82"s, "\x82\x20"s, "\xA0"s, "x\xFD"s};
    for (const auto& b : bad) {
        EXPECT_THROW(cp932::toUtf8(b), cp932::DecodeError);
        EXPECT_NE(cp932::toUtf8Lossy(b).find("\uFFFD"), std::string::npos);
    }
    EXPECT_EQ(cp932::toUtf8Lossy("a\x82"s), "a\uFFFD");
}

TEST(CodePage, PrefixNeverCutsATwoByteCharacter) {
    const std::string s = "a\x83\x41"
                          "b"s; // "aアb"
    EXPECT_EQ(cp932::prefixBytes(s, 1), 1u);
    EXPECT_EQ(cp932::prefixBytes(s, 2), 1u);
    EXPECT_EQ(cp932::prefixBytes(s, 3), 3u);
    EXPECT_EQ(cp932::prefixBytes(s, 99), 4u);
    EXPECT_EQ(cp932::prefixBytes("a\x82"s, 2), 2u); // lone lead byte at the end is one byte
}
