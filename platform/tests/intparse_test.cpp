/*
 * Checks integer parsing from text: parseInt32 returns an empty optional for any text it refuses,
 * and toInt32OrThrow returns the same values but throws ConvertError. That error's message quotes
 * the text, optionally after a description of where the value came from.
 */
#include "platform/intparse.h"

#include "platform/convert_error.h"

#include <gtest/gtest.h>

// Leading blanks, a sign, and hex after $, 0x or X are accepted; 32-bit hex wraps, so 0xFFFFFFFF
// gives -1. Trailing blanks, decimal out of range and full-width digits are refused.
TEST(ParseInt32, ClassicSyntax) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"3", 3},
        {" 7", 7},
        {"-12", -12},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$FF", 255},
        {"0x10", 16},
        {"X1f", 31},
        {"0xFFFFFFFF", -1},
        {"", std::nullopt},
        {"7 ", std::nullopt},
        {"12a", std::nullopt},
        {"2147483648", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"0x100000000", std::nullopt},
        {"１２", std::nullopt},
        {" ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mivo::parseInt32(c.text), c.value) << '"' << c.text << '"';
}

// The message shows the text as the user wrote it, whichever encoding the caller holds it in.
TEST(ToInt32OrThrow, NamesTheTextThatIsNoInteger) {
    EXPECT_EQ(mivo::toInt32OrThrow(" -42"), -42);
    const auto messageOf = [](auto&& call) {
        try {
            call();
        } catch (const mivo::ConvertError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(messageOf([] { mivo::toInt32OrThrow("\x82\x50\x82\x51"); }), // "１２" in CP932
              "'１２' は有効な整数値ではありません");
    EXPECT_EQ(messageOf([] { throw mivo::ConvertError::fromUtf8("abc"); }),
              "'abc' は有効な整数値ではありません");
    // A second argument names the value's origin, and the message places it before the quoted
    // text.
    EXPECT_EQ(messageOf([] { mivo::toInt32OrThrow("\x82\x50", "a.ini の [s] の k"); }),
              "a.ini の [s] の k の値 '１' は有効な整数値ではありません");
}
