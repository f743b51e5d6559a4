// Every recipient a text names, ranked: the fields each candidate holds, the lines it was taken
// from, and what decided its role.
#include "transfer/order_reader.h"

#include "sjis_literals.h"

#include <gtest/gtest.h>

using namespace transfer;

namespace {

std::vector<std::string> memo(std::initializer_list<const char*> lines) {
    std::vector<std::string> out;
    for (const char* l : lines)
        out.push_back(sj(l));
    return out;
}

} // namespace

// The first candidate is the reading's fields; its lines are the input lines the fields came
// from (a number broken over two lines marks both), not the orderer's.
TEST(Candidates, FirstIsTheFieldsWithItsLines) {
    const OrderReading r =
        ReadOrderText(memo({"ご注文者", "〒100-0001 東京都千代田区千代田1-1", "田中 一郎", "",
                            "お届け先", "〒362-", "0001 埼玉県上尾市上1-2-3", "山田 花子 様"}));
    ASSERT_FALSE(r.candidates.empty());
    const Candidate& c = r.candidates[0];
    EXPECT_EQ(show(c.fields.zip), "362-0001");
    EXPECT_EQ(show(c.fields.name), "山田 花子");
    EXPECT_EQ(c.fields.add1, r.fields.add1);
    EXPECT_EQ(c.fields.tel, r.fields.tel);
    EXPECT_EQ(c.lines, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(show(c.reason), "お届け先");
}

// A text that names nobody has no candidate.
TEST(Candidates, NoneWithoutARecipient) {
    EXPECT_TRUE(ReadOrderText(memo({"ご注文ありがとうございました。"})).candidates.empty());
}
