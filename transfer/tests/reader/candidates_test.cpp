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
        {"a list's row named by its mark",
         {"A　〒371-0026　群馬県前橋市大手町1-9-3", "　　佐々木 光男 様　027-224-3016",
          "B　〒320-0026　栃木県宇都宮市馬場通り4-1-3", "　　小野寺 誠 様　028-633-0951",
          "→ 本日出荷はBのみ"},
         {"320-0026 小野寺 誠", "371-0026 佐々木 光男"}},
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
    const std::pair<const char*, int> counts[] = {
        {"今回は2件目のみ", 2},
        {"三番目の住所へ", 3},
        {"今回はNo.3の方だけ先に", 3},
        {"本日発送分は「2」のみ", 2},
        {"本日出荷はBのみ（A・Cは後日）", 2},
        {"2026年12月", 0},
        {"合計2点", 0},
        {"TEL 03-1234-5678のみ", 0},
    };
    for (const auto& [line, want] : counts)
        EXPECT_EQ(ordinal(key(line)), want) << line;
    EXPECT_EQ(instruction(key("・姉（まだです）")), 1);
    EXPECT_EQ(instruction(key("・母（届きました）")), -1);
}

// Where the parcel goes back to a shop's desk, a head office's order names its delivery place,
// or a move names the new place: the fields, and the other place kept as a candidate.
TEST(Candidates, ReturnsOrdersAndMoves) {
    struct Case {
        const char* why;
        std::initializer_list<const char*> lines;
        const char* zip;
        const char* add2;
        const char* name;
        std::size_t candidates;
    } cases[] = {
        {"a return to the shop's desk, the customer's own block below",
         {"林 千尋 様", "商品を下記の返送先までお送りください。", "【返送先】", "〒143-0006",
          "東京都大田区平和島5-4-1 平和島流通センター 3F", "株式会社ミドリ商会 返品係",
          "【お客様のご登録情報】", "〒263-0043 千葉県千葉市稲毛区小仲台6-2-11", "林 千尋 様"},
         "143-0006",
         "平和島流通センター 3F",
         "株式会社ミドリ商会 返品係",
         2},
        {"a centre below the address is who receives",
         {"返却先", "〒444-0044 愛知県岡崎市康生通南2-31 康生ビル 1F",
          "レンタルきもの華 返却センター"},
         "444-0044",
         "康生ビル 1F",
         "レンタルきもの華 返却センター",
         1},
        {"a purchase order drawn in a frame: the head office and the delivery place",
         {"│会社名　│株式会社ヒロサカ珈琲│", "│本社所在地│〒100-0005 東京都千代田区丸の内2-3-1│",
          "│納品場所│〒920-0962 石川県金沢市広坂1-2-30 広坂テラス 1F│",
          "│納品先名│ヒロサカ珈琲 金沢広坂店│"},
         "920-0962",
         "広坂テラス 1F",
         "ヒロサカ珈琲 金沢広坂店",
         2},
        {"old and new after short labels",
         {"旧：〒154-0024 東京都世田谷区三軒茶屋2-14-3",
          "新：〒223-0061 神奈川県横浜市港北区日吉2-8-15", "前田 翔太"},
         "223-0061",
         "",
         "前田 翔太",
         2},
        {"columns of goods pasted beside a labelled value",
         {"お届け先: 〒874-0920 大分県別府市北浜2-9-1\t柚子胡椒 80g\t2\t1,080円",
          "お名前: 河野 美咲\tかわの みさき"},
         "874-0920",
         "",
         "河野 美咲",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const OrderReading r = ReadOrderText(memo(c.lines));
        EXPECT_EQ(show(r.fields.zip), c.zip);
        EXPECT_EQ(show(r.fields.add2), c.add2);
        EXPECT_EQ(show(r.fields.name), c.name);
        EXPECT_EQ(r.candidates.size(), c.candidates);
    }
}
