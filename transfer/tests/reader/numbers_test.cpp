// Postal codes and telephone numbers in the forms they are typed, and the numbers that are
// neither.
#include "reader/numbers.h"

#include <gtest/gtest.h>

using namespace transfer::reader;

TEST(ReaderNumbers, PostalCodes) {
    struct Case {
        const char16_t* text;
        bool anywhere;
        const char16_t* zip; // nullptr: none
    } cases[] = {
        {u"〒105-0011 東京都港区", false, u"105-0011"},
        {u"〒 1050011", false, u"105-0011"},
        {u"105 - 0011", false, u"105-0011"},
        {u"東京都港区 105-0011", false, nullptr}, // only after 〒 or at the start
        {u"東京都港区 105-0011", true, u"105-0011"},
        {u"090 1234 5678", false, nullptr}, // a telephone grouped by spaces
        {u"1050011-2", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        const auto f = findZip(makeText(c.text).key, c.anywhere);
        ASSERT_EQ(f.has_value(), c.zip != nullptr);
        if (f) {
            EXPECT_TRUE(f->value == c.zip);
        }
    }
}

TEST(ReaderNumbers, Telephones) {
    struct Case {
        const char16_t* text;
        const char16_t* tel; // nullptr: none
    } cases[] = {
        {u"TEL 03-1234-5678", u"03-1234-5678"},
        {u"(03)1234-5678", u"03-1234-5678"},
        {u"+81 90-1234-5678", u"090-1234-5678"},
        {u"09012345678", u"09012345678"},
        {u"0120.12.3456", u"0120-12-3456"},
        {u"注文番号 012345678901", nullptr}, // twelve digits
        {u"105-0011", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        const auto f = findPhone(makeText(c.text).key);
        ASSERT_EQ(f.has_value(), c.tel != nullptr);
        if (f) {
            EXPECT_TRUE(f->value == c.tel);
        }
    }
}

TEST(ReaderNumbers, NoiseAPersonSkips) {
    for (const char16_t* s :
         {u"合計 ¥5,400", u"2026/12/10(木)", u"数量：2", u"ありがとうございました。", u"12月20日",
          u"3,300", u"12月第2週 発送分", u"希望する", u"送ってもらえますか？"})
        EXPECT_TRUE(isNoise(makeText(s).key)) << static_cast<int>(s[0]);
    for (const char16_t* s : {u"東京都港区芝公園4-2-8", u"山田 太郎", u"コーポ芝 201"})
        EXPECT_FALSE(isNoise(makeText(s).key));
    EXPECT_TRUE(startsWithDate(u"2026-12-10 発送"));
    EXPECT_FALSE(startsWithDate(u"1183-6")); // a block number
}

// Slashes inside a date do not split a record; a code told in two fields is two halves.
TEST(ReaderNumbers, DateSlashesAndHalvesOfACode) {
    struct Case {
        const char16_t* text;
        std::size_t slash;
        bool date;
    } cases[] = {
        {u"2026/12/12分", 4, true},        {u"12/15着希望", 2, true},
        {u"4-2-8/03-1234-5678", 5, false}, // a block number, then a telephone
        {u"〒105-0011/東京都", 8, false},  {u"101/090-1111-2222", 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDateSlash(c.text, c.slash), c.date) << static_cast<int>(&c - cases);
    for (const char16_t* s : {u"14:22", u"山口 剛  9:05"})
        EXPECT_TRUE(clockAt(s, V(s).find(u':'))) << static_cast<int>(s[0]);
    for (const char16_t* s : {u"住所1:1-4", u"TEL:03-1234", u"123:45"})
        EXPECT_FALSE(clockAt(s, V(s).find(u':'))) << static_cast<int>(s[0]);
    EXPECT_TRUE(zipHalf(u"520") == u"520");
    EXPECT_TRUE(zipHalf(u" 0061") == u"0061");
    EXPECT_TRUE(zipHalf(u"520-0061").empty());
}
