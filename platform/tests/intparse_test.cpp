#include "platform/intparse.h"

#include <gtest/gtest.h>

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
