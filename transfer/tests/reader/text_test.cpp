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
    };
    for (const Case& c : cases) {
        const Text t = makeText(c.raw);
        EXPECT_TRUE(t.key == c.key) << static_cast<int>(&c - cases);
        EXPECT_EQ(t.raw, c.raw);
    }
}

TEST(ReaderText, TrimAndTokensWorkOnTheKey) {
    const Text t = trimmed(makeText(u"　山田　太郎 様　"));
    EXPECT_TRUE(t.raw == u"山田　太郎 様");
    const auto toks = tokens(t.key);
    ASSERT_EQ(toks.size(), 3U);
    EXPECT_TRUE(t.sub(toks[1].first, toks[1].second - toks[1].first).raw == u"太郎");
}
