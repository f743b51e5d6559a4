// The folded key: the same length as the raw text, so that a span found in the key cuts the
// writer's own characters out of the raw text.
#include "reader/text.h"

#include <gtest/gtest.h>

using namespace transfer::reader;

TEST(ReaderText, KeyFoldsWidthsAndDashesAndKeepsTheLength) {
    struct Case {
        const char16_t* raw;
        const char16_t* key;
    } cases[] = {
        {u"〒１０５－００１１", u"〒105-0011"},
        {u"０３ー１２３４ー５６７８", u"03-1234-5678"}, // a long mark between digits
        {u"コーポ　２０１", u"コーポ 201"},             // a long mark inside a word stays
        {u"ＴＥＬ\t03‐1234−5678", u"TEL 03-1234-5678"},
        {u"電話 O49-222-1O15", u"電話 049-222-1015"}, // a scan's O for 0
        {u"ご住所 T350-0066", u"ご住所 〒350-0066"},  // and its T for 〒
        {u"TOKYO 105 TEL", u"TOKYO 105 TEL"},
    };
    for (const Case& c : cases) {
        const Text t = makeText(c.raw);
        EXPECT_TRUE(t.key == c.key) << static_cast<int>(&c - cases);
        EXPECT_EQ(t.raw, c.raw);
    }
}

// Lines as a frame, a list or a scan leaves them.
TEST(ReaderText, FramesListNumbersAndBrokenNumbers) {
    EXPECT_TRUE(withoutFrame(makeText(u"│堺市南区晴美台2-3-11　　│")).raw ==
                u"堺市南区晴美台2-3-11");
    struct Case {
        const char16_t* line;
        std::size_t end;
    } marks[] = {{u"1. 〒327-0043", 3}, {u"②〒500-8085", 1}, {u"(3) 山田", 4},
                 {u"1.5kg", 0},         {u"1-2-3", 0},       {u"12月", 0}};
    for (const Case& c : marks)
        EXPECT_EQ(listMarkEnd(makeText(c.line).key), c.end) << static_cast<int>(&c - marks);
    std::vector<U16> lines = {u"〒362-", u"0001",        u"電話 048-771-",
                              u"2299",   u"東京都港区-", u"山田"};
    joinBrokenNumbers(lines);
    EXPECT_EQ(lines,
              (std::vector<U16>{u"〒362-0001", u"電話 048-771-2299", u"東京都港区-", u"山田"}));
}

TEST(ReaderText, TrimAndTokensWorkOnTheKey) {
    const Text t = trimmed(makeText(u"　山田　太郎 様　"));
    EXPECT_TRUE(t.raw == u"山田　太郎 様");
    const auto toks = tokens(t.key);
    ASSERT_EQ(toks.size(), 3U);
    EXPECT_TRUE(t.sub(toks[1].first, toks[1].second - toks[1].first).raw == u"太郎");
}
