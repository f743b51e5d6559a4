// Every recipient a text names, ranked: the fields each candidate holds, the lines it was taken
// from, and what decided its role.
#include "reader/reader.h"
#include "transfer/order_reader.h"

#include "platform/codepage.h"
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

// Several recipients: each is a candidate, and what the writer says of one ranks it; the
// fields are the first candidate's. Each case gives the names and postal codes in the order
// wanted.
TEST(Candidates, TheWritersWordsRankThem) {
    struct Case {
        const char* why;
        std::initializer_list<const char*> lines;
        std::vector<std::string> order; // "zip name"
    } cases[] = {
        {"the orderer's block after the recipient's",
         {"ご注文者", "〒100-0001 東京都千代田区千代田1-1", "田中 一郎", "お届け先1（全1件）",
          "〒530-0001 大阪府大阪市北区梅田2-2-2", "佐藤 花子"},
         {"530-0001 佐藤 花子", "100-0001 田中 一郎"}},
        {"a note under the first: already sent",
         {"お届け先一覧", "〒100-0001 東京都千代田区千代田1-1", "田中 一郎 様",
          "※こちらは発送済みです", "", "〒530-0001 大阪府大阪市北区梅田2-2-2", "佐藤 花子 様"},
         {"530-0001 佐藤 花子", "100-0001 田中 一郎"}},
        {"a heading over the second: this time only",
         {"定期便のお届け先", "〒100-0001 東京都千代田区千代田1-1 田中 一郎 様", "【今回のみ】",
          "〒530-0001 大阪府大阪市北区梅田2-2-2 田中 一郎 様（実家）"},
         {"530-0001 田中 一郎", "100-0001 田中 一郎"}},
        {"a sentence naming the one shipped today",
         {"〒100-0001 東京都千代田区千代田1-1 田中 一郎 様 03-1111-2222",
          "〒530-0001 大阪府大阪市北区梅田2-2-2 佐藤 花子 様 06-1111-2222",
          "本日は佐藤様分のみ発送してください。"},
         {"530-0001 佐藤 花子", "100-0001 田中 一郎"}},
        {"counted: the second of three",
         {"〒100-0001 東京都千代田区千代田1-1 田中 一郎 様",
          "〒530-0001 大阪府大阪市北区梅田2-2-2 佐藤 花子 様",
          "〒060-0001 北海道札幌市中央区北一条西3-3 鈴木 次郎 様", "今回は2件目のみお願いします"},
         {"530-0001 佐藤 花子", "100-0001 田中 一郎", "060-0001 鈴木 次郎"}},
        {"old and new, marked",
         {"【旧】", "〒100-0001 東京都千代田区千代田1-1", "田中 一郎", "【新】",
          "〒530-0001 大阪府大阪市北区梅田2-2-2", "田中 一郎"},
         {"530-0001 田中 一郎", "100-0001 田中 一郎"}},
        {"nothing said: the text's order, the first kept",
         {"〒100-0001 東京都千代田区千代田1-1 田中 一郎 様",
          "〒530-0001 大阪府大阪市北区梅田2-2-2 佐藤 花子 様"},
         {"100-0001 田中 一郎", "530-0001 佐藤 花子"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const OrderReading r = ReadOrderText(memo(c.lines));
        std::vector<std::string> got;
        for (const Candidate& k : r.candidates)
            got.push_back(show(k.fields.zip) + " " + show(k.fields.name));
        EXPECT_EQ(got, c.order);
        ASSERT_FALSE(r.candidates.empty());
        EXPECT_EQ(r.fields.add1, r.candidates[0].fields.add1);
        EXPECT_EQ(r.fields.name, r.candidates[0].fields.name);
    }
}

// What a line says of a record, and which one it counts to.
TEST(Candidates, InstructionWords) {
    using transfer::reader::instruction;
    using transfer::reader::ordinal;
    const auto key = [](const char* utf8) {
        return transfer::reader::makeText(cp932::toUtf16Lossy(sj(utf8))).key;
    };
    const std::pair<const char*, int> says[] = {
        {"【今回のみ】", 1},
        {"新住所", 1},
        {"【新】", 1},
        {"本日は佐藤様分のみ発送", 1},
        {"※こちらは発送済みです", -1},
        {"【旧】", -1},
        {"以前の住所", -1},
        {"旧 お届け先", -1},
        {"新宿区西新宿2-8-1", 0},
        {"旧古河庭園前", 0},
        {"のし不要", 0},
        {"今回はご注文ありがとうございます", 0},
    };
    for (const auto& [line, want] : says)
        EXPECT_EQ(instruction(key(line)), want) << line;
    EXPECT_EQ(ordinal(key("今回は2件目のみ")), 2);
    EXPECT_EQ(ordinal(key("三番目の住所へ")), 3);
    EXPECT_EQ(ordinal(key("2026年12月")), 0);
}
