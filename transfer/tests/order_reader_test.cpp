// おまかせ転送: the corpus of order texts, the examples both buttons must agree on, and the
// forms of postal codes and telephone numbers.
#include "transfer/order_reader.h"
#include "transfer/transfer.h"
#include "transfer/transfer_json.h"

#include "order_corpus.h"
#include "sjis_literals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace transfer;

namespace {

struct Fields {
    std::string zip, add1, add2, name, tel;
    bool operator==(const Fields&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Fields& f) {
    return os << "{zip " << f.zip << " | add1 " << f.add1 << " | add2 " << f.add2 << " | name "
              << f.name << " | tel " << f.tel << "}";
}

std::vector<std::string> memo(std::initializer_list<const char*> lines) {
    std::vector<std::string> out;
    for (const char* l : lines)
        out.push_back(sj(l));
    return out;
}

Fields smart(const std::vector<std::string>& lines) {
    const RecipientFields f = ReadOrderText(lines).fields;
    return {show(f.zip), show(f.add1), show(f.add2), show(f.name), show(f.tel)};
}

Fields rules(const std::vector<std::string>& lines) {
    TransferState s;
    s.Memo1 = lines;
    BitBtn_1Click(s);
    return {show(s.Edit_Zip), show(s.Edit_Add1), show(s.Edit_Add2), show(s.Edit_Custo1),
            show(s.Edit_tel)};
}

} // namespace

// Every text of every corpus folder: realistic order mails, marketplace pages, spreadsheet rows
// and hand-typed mails, with the fields a person copies onto the slip; the folders written blind
// too. The known misses: the second blind set's (order_corpus.h), and, without the postal
// dictionary, a town told without its prefecture, or after its street number in the order used
// abroad, which cannot be told from a word, and a scan's misread postal code.
TEST(OrderReader, CorpusGivesTheFieldsAPersonCopies) {
    std::set<std::string> known = corpus::blind2Misses();
    // without the dictionary no scan's misread postal code is put right
    known.insert("order_corpus_blind2/643_ocr_misread_marks_and_digits.txt");
    known.insert({
        "order_corpus_unseen/323_english_order_building_first_commas.txt",
        "order_corpus_unseen/324_english_order_lines_bottom_up.txt",
        "order_corpus_unseen/330_no_pref_town_after_zip_next_line_number.txt",
        "order_corpus_blind/348_english_order_building_number_town_city_pref.txt",
    });
    EXPECT_GE(corpus::expectCorpus(nullptr, known), 400);
}

// Where the rules' transfer already fills the slip as a person would, both buttons agree.
TEST(OrderReader, AgreesWithTheRulesOnTheirWorkedExamples) {
    const std::vector<std::string> examples[] = {
        memo({"〒123-4567", "東京都", "港区芝公園１－２－３", "山田 太郎 様", "TEL：03-1234-5678"}),
        memo({"千代田区丸の内１丁目１－１", "東京都", "鈴木 一郎"}),
        memo({"123-4567東京都港区芝公園1-2-3", "山田 太郎"}),
        memo({"〒123-4567 東京都港区芝公園1-2-3", "山田 太郎"}),
        memo({"〒１２３－４５６７", "電話：０９０－１２３４－５６７８",
              "大阪府大阪市北区梅田１－１", "梅田ハイツ２０１号室", "佐藤 花子"}),
        memo({"送付先", "〒060-0001", "北海道", "札幌市中央区北一条西２丁目", "ハイツ大通り５０５",
              "鈴木　次郎　様", "090-1111-2222", "https://www.example.jp/shop"}),
        memo({"お名前：", "TEL"}),
    };
    for (const auto& lines : examples) {
        SCOPED_TRACE(show(lines[0]));
        EXPECT_EQ(smart(lines), rules(lines));
    }
}

// The forms a postal code and a telephone number come in, and the one the slip gets.
TEST(OrderReader, PostalCodesAndPhonesInEveryCommonForm) {
    struct Case {
        std::initializer_list<const char*> lines;
        const char* zip;
        const char* tel;
    } cases[] = {
        {{"〒105-0011", "東京都港区芝公園4-2-8", "03-1234-5678"}, "105-0011", "03-1234-5678"},
        {{"1050011", "東京都港区芝公園4-2-8", "0312345678"}, "105-0011", "0312345678"},
        {{"〒１０５－００１１", "東京都港区芝公園4-2-8", "０９０１２３４５６７８"},
         "105-0011",
         "09012345678"},
        {{"〒105ー0011 東京都港区芝公園4-2-8", "(03)1234-5678"}, "105-0011", "03-1234-5678"},
        {{"郵便番号", "105-0011", "住所：東京都港区芝公園4-2-8", "TEL 03 1234 5678"},
         "105-0011",
         "03-1234-5678"},
        {{"東京都港区芝公園4-2-8 〒105-0011", "+81 90-1234-5678"}, "105-0011", "090-1234-5678"},
        {{"東京都港区芝公園4-2-8", "山田 太郎 様（携帯 080.1234.5678）"}, "", "080-1234-5678"},
        {{"東京都港区芝公園4-2-8 ℡03(1234)5678", "山田 太郎"}, "", "03-1234-5678"},
        // not a telephone: too few digits, a fax, an order number
        {{"東京都港区芝公園4-2-8", "FAX：03-1234-5679", "注文番号：0120-1234-5678"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.lines.begin());
        const Fields f = smart(memo(c.lines));
        EXPECT_EQ(f.zip, c.zip);
        EXPECT_EQ(f.tel, c.tel);
    }
}

// The recipient wins over the orderer in either order; the orderer counts only without one.
TEST(OrderReader, RecipientBlockWinsOverTheOrderer) {
    const auto orderer = {"【ご注文者】", "山田 花子 様", "〒150-0001 東京都渋谷区神宮前1-1-1",
                          "03-1111-2222"};
    const auto recipient = {"【お届け先】", "山田 太郎 様", "〒105-0011 東京都港区芝公園4-2-8",
                            "03-3333-4444"};
    std::vector<std::string> first = memo(orderer), second = memo(recipient);
    std::vector<std::string> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(smart(both).name, "山田 太郎");
    std::vector<std::string> reversed = second;
    reversed.insert(reversed.end(), first.begin(), first.end());
    EXPECT_EQ(smart(reversed).name, "山田 太郎");
    EXPECT_EQ(smart(first),
              (Fields{"150-0001", "東京都渋谷区神宮前1-1-1", "", "山田 花子", "03-1111-2222"}));
    std::vector<std::string> same = first;
    same.push_back(sj("【お届け先】ご注文者と同じ"));
    EXPECT_EQ(smart(same).name, "山田 花子");
}

// Nothing is invented: what is not there stays empty and the guidance names it.
TEST(OrderReader, NamesTheFieldsItCouldNotFind) {
    const OrderReading partial =
        ReadOrderText(memo({"お世話になっております。", "北海道様似郡様似町本町1-2 様似荘3号"}));
    EXPECT_EQ(show(partial.fields.add1), "北海道様似郡様似町本町1-2");
    EXPECT_EQ(show(partial.fields.add2), "様似荘3号");
    EXPECT_EQ(partial.fields.zip, "");
    EXPECT_EQ(partial.fields.name, "");
    EXPECT_EQ(partial.fields.tel, "");
    EXPECT_EQ(partial.missing,
              (std::vector{MissingField::Zip, MissingField::Name, MissingField::Tel}));
    EXPECT_EQ(show(SmartGuidance(partial)),
              "おまかせ転送: 郵便番号・おなまえ・でんわが見つかりませんでした。入力して下さい");

    // no recipient named: the orderer is taken, and the guidance says so
    const OrderReading orderer = ReadOrderText(memo(
        {"ご注文者", "〒060-0001 北海道札幌市中央区北一条西2-1", "佐藤 花子 様", "011-222-3333"}));
    EXPECT_EQ(show(orderer.fields.name), "佐藤 花子");
    EXPECT_EQ(show(SmartGuidance(orderer)),
              "おまかせ転送: お届け先の記載がないため、ご注文者を入れました。内容を確かめて下さい");
    EXPECT_FALSE(ReadOrderText(
                     memo({"お届け先", "〒060-0001 北海道札幌市中央区北一条西2-1", "佐藤 花子 様"}))
                     .fromOrderer);

    const OrderReading none =
        ReadOrderText(memo({"ご注文ありがとうございました。", "合計 3,300円"}));
    EXPECT_EQ(none.missing.size(), 4u);
    EXPECT_EQ(smart(memo({"ご注文ありがとうございました。"})), Fields{});
}

TEST(OrderReader, JsonWithoutUsableTextSaysSo) {
    const std::string json = SmartTransferToJson("taro@example.com\n\n  \n");
    EXPECT_NE(json.find("\"zip\": null"), std::string::npos) << json;
    EXPECT_NE(json.find("転送テキストがありません"), std::string::npos) << json;
    const std::string found = SmartTransferToJson("〒105-0011\n東京都港区芝公園4-2-8\n");
    EXPECT_NE(found.find("\"zip\": \"105-0011\""), std::string::npos) << found;
    EXPECT_NE(found.find("おなまえ・でんわ"), std::string::npos) << found;
    // the memo is left as it was pasted
    EXPECT_NE(found.find("\"〒105-0011\""), std::string::npos) << found;
}

// Whose block is printed, and which of two values: a gift's receiver over its giver, the later
// of a correction, a direct line over a company's main number; an address keeps its hold for
// collection and ends where a delivery wish or goods begin.
TEST(OrderReader, RolesCorrectionsAndTheEndOfAnAddress) {
    struct Case {
        std::initializer_list<const char*> lines;
        Fields expected;
    } cases[] = {
        {{"◇ご依頼主様", "石原 直樹 様", "〒691-0015 島根県出雲市西郷町221", "◇贈り先様",
          "林 節子 様", "〒247-0022 神奈川県横浜市栄区庄戸5-3-18", "TEL 045-894-0012"},
         {"247-0022", "神奈川県横浜市栄区庄戸5-3-18", "", "林 節子", "045-894-0012"}},
        {{"寄附者情報", "　氏名：佐伯 祐介", "　住所：〒171-0021 東京都豊島区西池袋3-30-12",
          "返礼品の送付先", "　氏名：佐伯 房江", "　住所：〒750-1114 山口県下関市王喜本町4-9-2"},
         {"750-1114", "山口県下関市王喜本町4-9-2", "", "佐伯 房江", ""}},
        {{"10:03\t前田 彩花\t〒596-0071 大阪府岸和田市魚屋町5-8 ヴィラ岸和田 305",
          "10:15\t前田 彩花\t部屋番号間違えました",
          "10:15\t前田 彩花\t正しくは 〒596-0071 大阪府岸和田市魚屋町5-8 ヴィラ岸和田 503 です"},
         {"596-0071", "大阪府岸和田市魚屋町5-8", "ヴィラ岸和田 503", "", ""}},
        {{"松井 早紀: 446-0033", "松井 早紀: 愛知県安城市日の出町7-21 サンライズ日の出 201",
          "お店: お名前もお願いします", "松井 早紀: 松井 早紀 080-2323-9090",
          "松井 早紀: あ、201じゃなくて202でした"},
         {"446-0033", "愛知県安城市日の出町7-21", "サンライズ日の出 202", "松井 早紀",
          "080-2323-9090"}},
        {{"【納品先】", "〒163-1024", "東京都新宿区西新宿3-7-1", "吉田 恭平 様",
          "TEL：03-5322-1000（代表）", "直通：03-5322-1187"},
         {"163-1024", "東京都新宿区西新宿3-7-1", "", "吉田 恭平", "03-5322-1187"}},
        {{"お届け先（郵便局留め）", "〒530-0001", "大阪府大阪市北区梅田1-3-1", "梅田郵便局留め",
          "山崎 翼 様"},
         {"530-0001", "大阪府大阪市北区梅田1-3-1", "梅田郵便局留め", "山崎 翼", ""}},
        {{"発送先：〒036-1302 青森県弘前市愛宕山辺25-4じゃがいも10kg 12/15着希望",
          "氏名：三浦 勝男"},
         {"036-1302", "青森県弘前市愛宕山辺25-4", "", "三浦 勝男", ""}},
        {{"F A X 注 文 書", "〒 1 7 9 - 0 0 7 6", "東 京 都 練 馬 区 土 支 田 3 - 1 2 - 5",
          "お 名 前 　 岡 部 　 聡"},
         {"179-0076", "東京都練馬区土支田3-12-5", "", "岡部 聡", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.add1);
        EXPECT_EQ(smart(memo(c.lines)), c.expected);
    }
}
