// The reader's stages that work on whole lines (lines.cpp, blocks.cpp, messages.cpp,
// assembly.cpp), each rule shown on the smallest text that needs it.
#include "transfer/order_reader.h"

#include "sjis_literals.h"

#include <gtest/gtest.h>

using namespace transfer;

namespace {

struct Case {
    std::initializer_list<const char*> lines;
    const char* zip;
    const char* add1;
    const char* add2;
    const char* name;
    const char* tel;
};

void expectReadings(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.lines.begin());
        std::vector<std::string> lines;
        for (const char* l : c.lines)
            lines.push_back(sj(l));
        const RecipientFields f = ReadOrderText(lines).fields;
        EXPECT_EQ(show(f.zip), c.zip);
        EXPECT_EQ(show(f.add1), c.add1);
        EXPECT_EQ(show(f.add2), c.add2);
        EXPECT_EQ(show(f.name), c.name);
        EXPECT_EQ(show(f.tel), c.tel);
    }
}

} // namespace

// What a line is: a numbered record, a heading with an arrow or a particle, a question the slip
// has no use for, a note after the address, a frame, a label with commas, a sheet's title and sum.
TEST(ReaderLines, WhatALineIs) {
    expectReadings({
        {{"1. 〒327-0043 栃木県佐野市君田町302 野口 昭 様 0283-62-1180",
          "2. 〒500-8085 岐阜県岐阜市白木町21 野口 道子 様 058-263-7710"},
         "327-0043",
         "栃木県佐野市君田町302",
         "",
         "野口 昭",
         "0283-62-1180"},
        {{"お届け先は両親の家です→ 〒575-0053 大阪府四條畷市中野3丁目5-22 岡田 さち子様"},
         "575-0053",
         "大阪府四條畷市中野3丁目5-22",
         "",
         "岡田 さち子",
         ""},
        {{"住所は", "茨城県つくば市高野台3-18-7", "305-0074"},
         "305-0074",
         "茨城県つくば市高野台3-18-7",
         "",
         "",
         ""},
        {{"【送付先】", "寄附者と同じ", "【ワンストップ特例申請】希望する", "【寄附者】",
          "お名前：宮内 麻美", "ご住所：〒395-0055 長野県飯田市旭町8-1"},
         "395-0055",
         "長野県飯田市旭町8-1",
         "",
         "宮内 麻美",
         ""},
        {{"〒602-0871 京都府京都市上京区俵屋町", "445番地 メモ：インターホン故障中", "久保田 秀明"},
         "602-0871",
         "京都府京都市上京区俵屋町445番地",
         "",
         "久保田 秀明",
         ""},
        {{"┌────┐", "│お届け先　〒590-0113　　│", "│堺市南区晴美台2-3-11　│",
          "│お名前　西田 敏夫　│", "└────┘"},
         "590-0113",
         "堺市南区晴美台2-3-11",
         "",
         "西田 敏夫",
         ""},
        {{"Street address: 六甲台町2-8-5", "Apartment, suite, etc.: 六甲台ハイツ 301",
          "City: 神戸市灘区", "Prefecture: 兵庫県", "ZIP: 657-0013"},
         "657-0013",
         "兵庫県神戸市灘区六甲台町2-8-5",
         "六甲台ハイツ 301",
         "",
         ""},
        {{"出荷指示データ（2026/12/12分）", "No\t氏名\t郵便番号\t住所\t建物\t個数",
          "1\t桑原 拓也\t901-3703\t沖縄県島尻郡粟国村西1050\t\t2", "合計\t\t\t\t\t2"},
         "901-3703",
         "沖縄県島尻郡粟国村西1050",
         "",
         "桑原 拓也",
         ""},
        // the writer's places: the one the text sends to, else the first
        {{"今回は会社ではなく自宅に送ってください。",
          "会社：〒683-0812 鳥取県米子市角盤町1-27 米子商事",
          "自宅：〒693-0001 島根県出雲市今市町1200-3", "名前：石原 雅也"},
         "693-0001",
         "島根県出雲市今市町1200-3",
         "",
         "石原 雅也",
         ""},
        {{"自宅：〒693-0001 島根県出雲市今市町1200-3", "会社：〒683-0812 鳥取県米子市角盤町1-27",
          "名前：石原 雅也"},
         "693-0001",
         "島根県出雲市今市町1200-3",
         "",
         "石原 雅也",
         ""},
    });
}

// Values put into a block: a code in two fields, a block number in a field of its own, a shop's
// name, a message that is no name.
TEST(ReaderBlocks, ValuesSplitOverFields) {
    expectReadings({
        {{"郵便番号（前）：520", "郵便番号（後）：0061", "住所：滋賀県大津市神出開町8-8"},
         "520-0061",
         "滋賀県大津市神出開町8-8",
         "",
         "",
         ""},
        {{"お届け先郵便番号：918-8112", "お届け先都道府県：福井県",
          "お届け先住所1：福井市下馬2丁目", "お届け先住所2：1508", "お届け先住所3："},
         "918-8112",
         "福井県福井市下馬2丁目1508",
         "",
         "",
         ""},
        {{"送り先店舗：カフェ・ソラ 長久手店", "〒480-1328 愛知県長久手市早稲田2810", "担当　宮田",
          "店舗：ありがとうございます。"},
         "480-1328",
         "愛知県長久手市早稲田2810",
         "",
         "カフェ・ソラ 長久手店 宮田",
         ""},
        // in care of someone, and a family name with a village's letter in it
        {{"〒965-0042 福島県会津若松市大町1-2-3 渡部様方", "佐藤 恵 様"},
         "965-0042",
         "福島県会津若松市大町1-2-3",
         "渡部様方",
         "佐藤 恵",
         ""},
        {{"〒790-0004　愛媛県松山市大街道2-5-1　大街道ビル3F　村上 健太"},
         "790-0004",
         "愛媛県松山市大街道2-5-1",
         "大街道ビル3F",
         "村上 健太",
         ""},
        {{"お届け先", "〒399-8301 長野県安曇野市穂高有明2105-12", "ｶﾌｪ ｱﾙﾌﾟｽ 内", "丸山 信也 様"},
         "399-8301",
         "長野県安曇野市穂高有明2105-12",
         "ｶﾌｪ ｱﾙﾌﾟｽ 内",
         "丸山 信也",
         ""},
        {{"旧住所：〒370-0831 群馬県高崎市あら町1-1",
          "新住所：〒371-0022 群馬県前橋市千代田町3-4-5"},
         "371-0022",
         "群馬県前橋市千代田町3-4-5",
         "",
         "",
         ""},
        {{"To: 小川 玲奈", "〒640-8033 和歌山県和歌山市本町4-2-9", "From: 北野 明日香",
          "〒154-0024 東京都世田谷区三軒茶屋1-3-5"},
         "640-8033",
         "和歌山県和歌山市本町4-2-9",
         "",
         "小川 玲奈",
         ""},
        {{"〒560-0021 大阪府豊中市本町1-1-3", "西川 陽介です 電話 06-6843-7070"},
         "560-0021",
         "大阪府豊中市本町1-1-3",
         "",
         "西川 陽介",
         "06-6843-7070"},
    });
}

// What a writer says in sentences: a field told with は, a record listed with commas, a name
// after the address without an honorific.
TEST(ReaderMessages, FieldsToldInSentences) {
    expectReadings({
        {{"茨城県つくば市高野台3-18-7", "です。電話は029-836-5412で、名前は石田 瞳です。"},
         "",
         "茨城県つくば市高野台3-18-7",
         "",
         "石田 瞳",
         "029-836-5412"},
        {{"お届け先は、〒460-0008、愛知県名古屋市中区栄2-9-26、ポーラ名古屋ビル5階、後藤 雅人、"
          "052-222-8181 でお願いします。"},
         "460-0008",
         "愛知県名古屋市中区栄2-9-26",
         "ポーラ名古屋ビル5階",
         "後藤 雅人",
         "052-222-8181"},
        {{"送り先は〒790-0866 愛媛県松山市永木町2-4-11 加藤 健 089-946-3322 です"},
         "790-0866",
         "愛媛県松山市永木町2-4-11",
         "",
         "加藤 健",
         "089-946-3322"},
        {{"お問い合わせは 03-1234-5678 までお願いします。"}, "", "", "", "", ""},
    });
}

// A later message for the same field replaces what was told before it.
TEST(ReaderMessages, CorrectionsInAChat) {
    expectReadings({
        {{"〒920-0981 石川県金沢市片町1-5-8 パレ片町 602", "中村 千尋 076-222-3456",
          "すみません電話番号は携帯の方でお願いします 090-8181-2727"},
         "920-0981",
         "石川県金沢市片町1-5-8",
         "パレ片町 602",
         "中村 千尋",
         "090-8181-2727"},
        {{"〒380-0811 長野県長野市鶴賀1-5-7", "吉川 舞 090-3030-5151",
          "あ、建物名抜けてました！コーポ鶴賀 102 です"},
         "380-0811",
         "長野県長野市鶴賀1-5-7",
         "コーポ鶴賀 102",
         "吉川 舞",
         "090-3030-5151"},
        {{"吉川 舞  11:02", "〒380-0811 長野県長野市鶴賀1-5-7", "吉川 舞 様"},
         "380-0811",
         "長野県長野市鶴賀1-5-7",
         "",
         "吉川 舞",
         ""},
    });
}

// The fields written from the block chosen: a given name labelled first still follows the
// family name.
TEST(ReaderAssembly, GivenNameLabelledFirst) {
    expectReadings({
        {{"First name: 真由", "Last name: 藤原", "Address: 兵庫県神戸市灘区六甲台町2-8-5"},
         "",
         "兵庫県神戸市灘区六甲台町2-8-5",
         "",
         "藤原 真由",
         ""},
    });
}
