#include "platform/utf8.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

constexpr char32_t R = utf8::kReplacement;

// What the reader makes of bytes: each well-formed sequence its code point, each byte that
// starts none a U+FFFD of its own, and the offset of the first such byte.
TEST(Utf8, ReadsWellFormedSequencesAndRefusesEveryOtherByte) {
    constexpr std::size_t kValid = std::string_view::npos;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<char32_t> read;
        std::size_t firstInvalid;
    } cases[] = {
        {"ASCII", "Az09 ~", {U'A', U'z', U'0', U'9', U' ', U'~'}, kValid},
        {"two bytes", "\xC3\xA9"s, {U'é'}, kValid},
        {"three bytes", "\xE3\x81\x82\xEF\xBD\xB1"s, {U'あ', U'ｱ'}, kValid},
        {"four bytes", "\xF0\x9F\x93\xA6"s, {U'\U0001F4E6'}, kValid},
        {"each length's first and last",
         "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"s,
         {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF},
         kValid},
        {"highest code point", "\xF4\x8F\xBF\xBF"s, {0x10FFFF}, kValid},
        {"U+FFFD itself", "\xEF\xBF\xBD"s, {R}, kValid},
        {"empty", "", {}, kValid},
        // Continuation bytes checked: the fault.
        {"lead without continuation",
         "\xE3"
         "AB"s,
         {R, U'A', U'B'},
         0},
        {"continuation broken midway",
         "a\xE3\x81"
         "A"s,
         {U'a', R, R, U'A'},
         1},
        {"lone continuation", "\x80\xBF"s, {R, R}, 0},
        {"cut at the end", "x\xF0\x9F\x93"s, {U'x', R, R, R}, 1},
        // Overlong forms of '/' and of U+0000, and the shortest's edges.
        {"overlong two bytes", "\xC0\xAF\xC1\xBF"s, {R, R, R, R}, 0},
        {"overlong three bytes", "\xE0\x80\xAF"s, {R, R, R}, 0},
        {"overlong four bytes", "\xF0\x80\x80\xAF"s, {R, R, R, R}, 0},
        {"overlong NUL", "\xC0\x80"s, {R, R}, 0},
        // Surrogates are no characters, encoded alone or as a pair.
        {"high surrogate", "\xED\xA0\x80"s, {R, R, R}, 0},
        {"surrogate pair", "\xED\xA0\xBD\xED\xB2\xA9"s, {R, R, R, R, R, R}, 0},
        {"last before surrogates", "\xED\x9F\xBF"s, {0xD7FF}, kValid},
        // Beyond U+10FFFF and the bytes no UTF-8 uses.
        {"above U+10FFFF", "\xF4\x90\x80\x80"s, {R, R, R, R}, 0},
        {"F5 to FF", "\xF5\x80\x80\x80\xFE\xFF"s, {R, R, R, R, R, R}, 0},
        // Shift-JIS that a check of lead bytes alone takes for UTF-8: ﾀﾞ is C0 DE, and
        // 漢字 (8A BF 8E 9A) starts with continuation bytes; ｾﾝﾀｰ has a three-byte lead.
        {"Shift-JIS ﾀﾞ", "\xC0\xDE"s, {R, R}, 0},
        {"Shift-JIS 漢字", "\x8A\xBF\x8E\x9A"s, {R, R, R, R}, 0},
        {"Shift-JIS ｾﾝﾀｰ", "\xBE\xDD\xC0\xB0"s, {R, R, R, R}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8::decode(c.bytes), c.read);
        EXPECT_EQ(utf8::firstInvalid(c.bytes), c.firstInvalid);
        EXPECT_EQ(utf8::isValid(c.bytes), c.firstInvalid == kValid);
        // withReplacement gives valid text that reads the same.
        const std::string replaced = utf8::withReplacement(c.bytes);
        EXPECT_TRUE(utf8::isValid(replaced));
        EXPECT_EQ(utf8::decode(replaced), c.read);
    }
}

TEST(Utf8, WritesWhatItReadsAndNothingItWouldRefuse) {
    for (char32_t cp :
         {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        std::string bytes;
        utf8::append(bytes, cp);
        std::size_t pos = 0;
        EXPECT_EQ(utf8::next(bytes, pos), cp);
        EXPECT_EQ(pos, bytes.size());
    }
    for (char32_t cp : {0xD800u, 0xDFFFu, 0x110000u}) {
        std::string bytes;
        utf8::append(bytes, cp);
        EXPECT_EQ(bytes, "\xEF\xBF\xBD"s) << std::hex << static_cast<unsigned>(cp);
    }
}

} // namespace
