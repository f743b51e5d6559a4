// Order rows to slips: addresses over the two lines, and the rows that must not print.
#include "batch/headings.h"
#include "batch/slips.h"

#include "platform/codepage.h"
#include "slip/slip_types.h"

#include <gtest/gtest.h>

using batch::Column;
using C = batch::Column;

namespace {

// Turns a UTF-8 test literal into the CP932 bytes that joinAddress and toSlip work on. Every byte
// count in the cases is therefore a CP932 count, with two bytes for each full-width character.
std::string sj(const char* utf8) {
    return cp932::fromUtf8(utf8);
}
// Turns CP932 output back into UTF-8 so expectations can be written as readable literals. Each
// comparison therefore checks the round trip rather than the raw bytes.
std::string u8(const std::string& sjis) {
    return cp932::toUtf8(sjis);
}

// One joinAddress case. It gives the parts of the first group (prefecture, city, street) and of
// the second group (building), then the two lines expected and whether the address fits the two
// lines at all.
struct Join {
    const char* name;
    std::vector<const char*> first, second;
    const char* line1;
    const char* line2;
    bool fits;
};

const Join kJoins[] = {
    {"all parts on line 1",
     {"東京都", "千代田区", "丸の内1-1"},
     {},
     "東京都千代田区丸の内1-1",
     "",
     true},
    {"exactly 40 bytes stay on line 1",
     {"東京都", "千代田区", "丸の内一丁目二番三号ＡＢ"},
     {},
     "東京都千代田区丸の内一丁目二番三号ＡＢ",
     "",
     true},
    {"41 bytes: the part that does not fit starts line 2",
     {"北海道", "札幌市中央区", "北一条西二丁目三番地四号"},
     {},
     "北海道札幌市中央区",
     "北一条西二丁目三番地四号",
     true},
    {"building always on line 2",
     {"東京都", "港区", "芝公園4-2-8"},
     {"東京タワー3F"},
     "東京都港区芝公園4-2-8",
     "東京タワー3F",
     true},
    {"one long address broken after its city",
     {"神奈川県横浜市西区みなとみらい二丁目三番五号クイーンズ"},
     {},
     "神奈川県横浜市西区",
     "みなとみらい二丁目三番五号クイーンズ",
     true},
    {"one long address broken before its house number",
     {"ながいながいながいながいまちのなまえ1-2-3"},
     {},
     "ながいながいながいながいまちのなまえ",
     "1-2-3",
     true},
    {"broken at a blank, the building after it",
     {"大阪市北区梅田三丁目 サウスゲートビルディング１２階"},
     {"西口"},
     "大阪市北区梅田三丁目",
     "サウスゲートビルディング１２階　西口",
     true},
    // Filling line 1 first would leave line 2 too long: broken where both lines hold their part.
    {"57 bytes in one cell: between words",
     {"東京都港区浜松町世界貿易センタービルディング南館１８階3-3"},
     {},
     "東京都港区浜松町世界貿易",
     "センタービルディング南館１８階3-3",
     true},
    {"between town and block",
     {"東京都港区", "浜松町世界貿易センタービル前2-4-1"},
     {"南館１８階受付"},
     "東京都港区浜松町世界貿易センタービル前",
     "2-4-1　南館１８階受付",
     true},
    {"a long building shares line 1",
     {"東京都", "港区", "浜松町2-4-1"},
     {"世界貿易センタービルディング南館１８階受付"},
     "東京都港区浜松町2-4-1　世界貿易",
     "センタービルディング南館１８階受付",
     true},
    {"79 bytes, no place that reads well: a character boundary, never half a character",
     {"xあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよら"},
     {},
     "xあいうえおかきくけこさしすせそたちつて",
     "となにぬねのはひふへほまみむめもやゆよら",
     true},
    {"81 bytes cannot fit",
     {"xあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらり"},
     {},
     "",
     "",
     false},
    {"too long for both lines",
     {"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわを"
      "ん"},
     {},
     "",
     "",
     false},
    {"only a second group: it becomes line 1", {}, {"  丸ビル  "}, "丸ビル", "", true},
};

} // namespace

TEST(JoinAddress, FillsLineOneThenLineTwo) {
    // Every case is converted part by part to CP932 before the call, so joinAddress sees the same
    // bytes a row's cells would give it.
    for (const Join& j : kJoins) {
        SCOPED_TRACE(j.name);
        std::vector<std::string> first, second;
        for (const char* p : j.first)
            first.push_back(sj(p));
        for (const char* p : j.second)
            second.push_back(sj(p));
        const batch::AddressLines lines = batch::joinAddress(first, second);
        EXPECT_EQ(lines.fits, j.fits);
        // The lines are skipped only for a refused case that gives no expected lines. A refused
        // case that does list lines would still have them compared.
        if (!j.fits && std::string(j.line1).empty())
            continue; // only the verdict matters
        EXPECT_EQ(u8(lines.line1), j.line1);
        EXPECT_EQ(u8(lines.line2), j.line2);
        EXPECT_LE(lines.line1.size(), batch::kAddressLineBytes);
    }
}

namespace {

// The slip every row starts from: a six-slot, three-goods-line type with a sender.
slip::SlipEntry base(int type = 0) {
    slip::SlipEntry e;
    e.ComboBox_SELIndex = type;
    // The type name comes from the same slipTypes() entry as the index, so the name and the index
    // always agree. type is not bounds-checked, so it must be a valid index into that list.
    e.ComboBox_SEL = slip::slipTypes()[static_cast<std::size_t>(type)].sjis;
    e.Edit_MyZip = "987-6543";
    e.Edit_My = sj("佐藤商店");
    e.Edit_Zip = "111-1111"; // what the window held: never carried into a row's slip
    // A goods line left over from the window. APrintableRowFillsTheSlip expects the row's third
    // goods line to replace it.
    e.Edit_G3 = sj("前の品名");
    // A slot box already ticked. TimeSlotsFollowTheSetOfTheSlipType expects exactly one box ticked
    // after toSlip, so a row's slot must clear this one unless it picks the same box.
    e.CheckBox_t2 = true;
    // A printer offset the row cannot change. It must reach the slip as it was.
    e.Label_Prn_Top = "15";
    return e;
}

// A cell's position in row() selects its column here: cell 0 is the postal code, cell 6 the name,
// cell 8 the goods, cell 9 the delivery day and cell 10 the time slot.
const batch::Mapping kMapping = {C::Zip,       C::Prefecture,    C::City,     C::Street,
                                 C::Building,  C::Company,       C::Name,     C::Tel,
                                 C::Goods,     C::DeliveryDate,  C::TimeSlot, C::SenderName,
                                 C::SenderZip, C::SenderAddress1};

batch::Record row(std::vector<std::string> cells) {
    // Pads with empty cells so a case lists only its leading cells. The 7 is the file line that
    // problems and SlipRow::line report, as the unreadable-row message "7行目" shows.
    cells.resize(kMapping.size());
    return {7, std::move(cells)};
}

} // namespace

TEST(ToSlip, APrintableRowFillsTheSlip) {
    const batch::SlipRow r = batch::toSlip(
        row({"１２３４５６７", "東京都", "千代田区", "丸の内1-1\n丸ビル", "", "ミボ株式会社",
             "山田 太郎", "０３－１２３４－５６７８", "手作りクッキー詰め合わせ（大）\nおまけ",
             "2026/12/24", "12時～14時", "鈴木一郎", "5300001", "大阪府大阪市北区梅田1-1"}),
        kMapping, base(), false);
    ASSERT_TRUE(r.printable()) << r.problems.front();
    const slip::SlipEntry& e = r.entry;
    EXPECT_EQ(r.line, 7u);
    // The cell holds seven full-width digits. They come out as ASCII with the hyphen added after
    // the third digit.
    EXPECT_EQ(e.Edit_Zip, "123-4567"); // the hyphen the seven boxes need
    EXPECT_EQ(u8(e.Edit_Add1), "東京都千代田区丸の内1-1");
    EXPECT_EQ(u8(e.Edit_Add2), "丸ビル");
    // Company and name are joined with a full-width space, and the blank inside the name cell is
    // left as it was.
    EXPECT_EQ(u8(e.Edit_Custo1), "ミボ株式会社　山田 太郎");
    // Full-width digits and dashes in the telephone become ASCII.
    EXPECT_EQ(e.Edit_tel, "03-1234-5678");
    // 32 bytes of goods go on over two lines, never cut.
    EXPECT_EQ(u8(e.Edit_G1), "手作りクッキー詰め合わせ");
    EXPECT_EQ(u8(e.Edit_G2), "（大）");
    EXPECT_EQ(u8(e.Edit_G3), "おまけ");
    // The year is dropped: month and day each get their own field.
    EXPECT_EQ(e.Edit_de_date1, "12");
    EXPECT_EQ(e.Edit_de_date2, "24");
    EXPECT_TRUE(e.CheckBox_t2);
    // "12時～14時" is the t2 box of the six-slot set on type 0, so t2 stays the only box ticked.
    EXPECT_FALSE(e.CheckBox_t1 || e.CheckBox_t3 || e.CheckBox_t72);
    // Without the orderer wanted, the current sender and everything shared stays.
    EXPECT_EQ(u8(e.Edit_My), "佐藤商店");
    EXPECT_EQ(e.Edit_MyZip, "987-6543");
    EXPECT_EQ(e.ComboBox_SEL, base().ComboBox_SEL);
    EXPECT_EQ(e.Label_Prn_Top, "15");
}

TEST(ToSlip, TheOrdererBecomesTheSenderWhenWantedAndNamed) {
    const auto withOrderer = row({"100-0001", "", "", "", "", "", "山田", "", "", "", "",
                                  "鈴木一郎", "5300001", "大阪府大阪市北区梅田1-1"});
    // ordererAsSender is true: the orderer cells (11 to 13) replace the base slip's sender.
    const slip::SlipEntry e = batch::toSlip(withOrderer, kMapping, base(), true).entry;
    EXPECT_EQ(u8(e.Edit_My), "鈴木一郎");
    // The orderer's seven-digit code gets its hyphen just like the recipient's.
    EXPECT_EQ(e.Edit_MyZip, "530-0001");
    EXPECT_EQ(u8(e.Edit_MyADD1), "大阪府大阪市北区梅田1-1");
    EXPECT_EQ(e.Edit_MyADD2, "");
    // A row without an orderer keeps the current sender.
    const auto without = row({"100-0001", "", "", "", "", "", "山田"});
    // Cells 11 to 13 are padded empty here. With no orderer name, the base slip's sender stays
    // even though the orderer was asked for.
    EXPECT_EQ(u8(batch::toSlip(without, kMapping, base(), true).entry.Edit_My), "佐藤商店");
    // The orderer's code is not required, but a wrong one is named as the orderer's.
    const auto wrongCode = row({"100-0001", "", "", "", "", "", "山田", "", "", "", "", "鈴木一郎",
                                "5300", "大阪府大阪市北区梅田1-1"});
    const batch::SlipRow r = batch::toSlip(wrongCode, kMapping, base(), true);
    // Exactly one problem: the orderer's bad code is not counted again as a problem with the
    // recipient's code.
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0], "ご依頼主の郵便番号「5300」が 123-4567 の形ではありません");
}

TEST(ToSlip, TimeSlotsFollowTheSetOfTheSlipType) {
    struct Case {
        int type;
        const char* text;
        bool slip::SlipEntry::*box; // nullptr: refused
    };
    const Case cases[] = {
        {0, "午前中", &slip::SlipEntry::CheckBox_t1},
        {0, "19-21", &slip::SlipEntry::CheckBox_t5},
        {0, "１４時から１７時", &slip::SlipEntry::CheckBox_t3},
        {0, "指定なし", &slip::SlipEntry::CheckBox_t6},
        {0, "14-16", nullptr},
        {1, "14-16", &slip::SlipEntry::CheckBox_t73},
        {1, "1820", &slip::SlipEntry::CheckBox_t75},
        {1, "希望しない", &slip::SlipEntry::CheckBox_t77},
        {1, "夜間", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on type " + std::to_string(c.type));
        const batch::SlipRow r =
            batch::toSlip(row({"100-0001", "", "", "", "", "", "", "", "", "", c.text}), kMapping,
                          base(c.type), false);
        if (!c.box) {
            ASSERT_EQ(r.problems.size(), 1u);
            EXPECT_NE(r.problems[0].find("配達時間帯"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(r.printable()) << r.problems.front();
        EXPECT_TRUE(r.entry.*c.box);
        int ticked = 0;
        // Both sets are counted together. The result of 1 shows that the base slip's t2 was
        // cleared and that no box of the other set was touched.
        for (auto b : {&slip::SlipEntry::CheckBox_t1, &slip::SlipEntry::CheckBox_t2,
                       &slip::SlipEntry::CheckBox_t3, &slip::SlipEntry::CheckBox_t4,
                       &slip::SlipEntry::CheckBox_t5, &slip::SlipEntry::CheckBox_t6,
                       &slip::SlipEntry::CheckBox_t71, &slip::SlipEntry::CheckBox_t72,
                       &slip::SlipEntry::CheckBox_t73, &slip::SlipEntry::CheckBox_t74,
                       &slip::SlipEntry::CheckBox_t75, &slip::SlipEntry::CheckBox_t76,
                       &slip::SlipEntry::CheckBox_t77})
            ticked += r.entry.*b;
        EXPECT_EQ(ticked, 1);
    }
}

TEST(ToSlip, RowsThatCannotPrintSayWhy) {
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        int type;
        std::vector<const char*> reasons; // each found in one problem, in order
    };
    // 81 ASCII bytes, one more than the 80 bytes a name may take.
    const std::string longName(81, 'A');
    const Case cases[] = {
        {"missing postal code", {"", "東京都"}, 0, {"郵便番号がありません"}},
        {"postal code of six digits", {"123-456"}, 0, {"郵便番号「123-456」が"}},
        {"a character Shift-JIS cannot hold",
         {"100-0001", "", "", "", "", "", "𠮷田"},
         0,
         {"おなまえの「𠮷」(U+20BB7)は Shift-JIS で印字できません"}},
        {"a name over 80 bytes",
         {"100-0001", "", "", "", "", "", longName},
         0,
         {"おなまえが長すぎます（81 バイト、80 バイトまで）"}},
        {"three goods lines on a two-line type",
         {"100-0001", "", "", "", "", "", "", "", "一\n二\n三"},
         5,
         {"品名が入りきりません（3 行分、この送り状は 2 行まで）"}},
        {"an unreadable day besides; 髙 and ① are CP932 characters",
         {"", "", "", "", "", "", "髙橋①", "", "", "来週", ""},
         0,
         {"郵便番号がありません", "配達希望日「来週」が読めません"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const batch::SlipRow r = batch::toSlip(row(c.cells), kMapping, base(c.type), false);
        EXPECT_EQ(r.problems.size(), c.reasons.size());
        // The index is bounded by both sizes, so when the count check above fails the loop still
        // never reads past either vector.
        for (std::size_t i = 0; i < c.reasons.size() && i < r.problems.size(); ++i)
            EXPECT_NE(r.problems[i].find(c.reasons[i]), std::string::npos) << r.problems[i];
    }

    // An address the two lines cannot hold (81 bytes) is refused, not cut.
    const std::string street(75, 'x');
    const batch::SlipRow r =
        batch::toSlip(row({"100-0001", "東京都", "", street}), kMapping, base(), false);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("おところが長すぎます"), std::string::npos) << r.problems[0];
    // A refused address still keeps every byte across Add1 and Add2. The sum of their sizes equals
    // the input, so nothing was cut or dropped.
    EXPECT_EQ(r.entry.Edit_Add1.size() + r.entry.Edit_Add2.size(),
              sj("東京都").size() + street.size());
}

namespace {

// A mall's order file with an orderer and a recipient block, names, postal codes and
// telephones in parts, as the reader and the assignment see it.
batch::Table giftOrders() {
    // 24 headings in CP932, joined to columns by recognise. In row A-1 the recipient's postal code
    // starts with an apostrophe. In row A-2 every recipient cell is empty.
    return batch::readTable(cp932::fromUtf8(
        "受注番号,注文者名字,注文者名前,注文者郵便番号1,注文者郵便番号2,注文者住所：都道府県,"
        "注文者住所：都市区,注文者住所：町以降,注文者電話番号1,注文者電話番号2,注文者電話番号3,"
        "送付先名字,送付先名前,送付先名字フリガナ,送付先郵便番号1,送付先郵便番号2,"
        "送付先住所：都道府県,送付先住所：都市区,送付先住所：町以降,送付先電話番号1,"
        "送付先電話番号2,送付先電話番号3,商品名,お届け時間帯\r\n"
        "A-1,鈴木,一郎,530,0001,大阪府,大阪市北区,梅田1-1,06,1111,2222,"
        "髙橋,花子,タカハシ,'100,0005,東京都,千代田区,丸の内1-1,03,3333,4444,お歳暮,午前中\r\n"
        "A-2,佐藤,次郎,060,0001,北海道,札幌市中央区,北一条西2,011,555,6666,"
        ",,,,,,,,,,,飴,\r\n"));
}

} // namespace

TEST(ToSlip, AGiftGoesToTheRecipientNotToTheOneWhoPaid) {
    const batch::Table t = giftOrders();
    // recognise maps columns by their heading text. Each mall heading here must land on the
    // orderer or the recipient column it names.
    const batch::Mapping m = batch::recognise(t.header);
    // With ordererAsSender true the orderer fills the sender, while the recipient block fills the
    // address side.
    const batch::SlipRow r = batch::toSlip(t.rows.at(0), m, base(), true);
    ASSERT_TRUE(r.printable()) << r.problems.front();
    EXPECT_FALSE(r.recipientFromOrderer);
    EXPECT_EQ(r.orderNumber, "A-1");
    const slip::SlipEntry& e = r.entry;
    // The apostrophe is dropped and the two code cells are joined with a hyphen.
    EXPECT_EQ(e.Edit_Zip, "100-0005");
    EXPECT_EQ(u8(e.Edit_Add1), "東京都千代田区丸の内1-1");
    // Family and given name come from separate cells and are joined with a full-width space.
    EXPECT_EQ(u8(e.Edit_Custo1), "髙橋　花子");
    EXPECT_EQ(e.Edit_tel, "03-3333-4444");
    // "午前中" is the t1 box of type 0.
    EXPECT_TRUE(e.CheckBox_t1);
    // The one who paid is the sender only when wanted.
    EXPECT_EQ(u8(e.Edit_My), "鈴木　一郎");
    EXPECT_EQ(e.Edit_MyZip, "530-0001");
    EXPECT_EQ(u8(e.Edit_MyADD1), "大阪府大阪市北区梅田1-1");
    EXPECT_EQ(e.Edit_MyTEL, "06-1111-2222");

    // A row whose recipient cells are empty goes to the orderer only marked as such.
    const batch::SlipRow blank = batch::toSlip(t.rows.at(1), m, base(), false);
    EXPECT_TRUE(blank.recipientFromOrderer);
    EXPECT_EQ(blank.entry.Edit_Zip, "060-0001");
    EXPECT_EQ(u8(blank.entry.Edit_Custo1), "佐藤　次郎");
    EXPECT_EQ(u8(blank.entry.Edit_My), "佐藤商店");
}

TEST(ToSlip, ABuyerOnlyFileIsPrintedForTheBuyer) {
    const batch::Table t = batch::readTable(
        "\xEF\xBB\xBFOrder Number\tBilling Last Name\tBilling First Name\tBilling Postcode\t"
        "Billing State\tBilling City\tBilling Address 1\tBilling Phone\n"
        "#1001\tYamada\tTaro\t=\"100-0005\"\t東京都\t千代田区\t丸の内1-1\t'0312345678\n");
    // assign, not recognise, is used here. It also reports that the billing person is the
    // recipient when no other recipient columns exist.
    const batch::Assignment a = batch::assign(t.header);
    EXPECT_TRUE(a.buyerIsRecipient);
    const batch::SlipRow r = batch::toSlip(t.rows.at(0), a.mapping, base(), false);
    ASSERT_TRUE(r.printable()) << r.problems.front();
    EXPECT_FALSE(r.recipientFromOrderer); // the file names no other recipient
    EXPECT_EQ(r.entry.Edit_Zip, "100-0005");
    EXPECT_EQ(u8(r.entry.Edit_Add1), "東京都千代田区丸の内1-1");
    // Two ASCII name cells are joined with an ASCII space. The Japanese names above are joined
    // with a full-width one.
    EXPECT_EQ(r.entry.Edit_Custo1, "Yamada Taro");
    // Apart from the apostrophe, the telephone is kept as written, with no hyphens added.
    EXPECT_EQ(r.entry.Edit_tel, "0312345678");
    EXPECT_EQ(r.orderNumber, "#1001");
}

TEST(ToSlip, ARefusedDayOrSlotIsReplacedOnlyByTheUsersChoice) {
    const auto night = row({"100-0001", "", "", "", "", "", "山田", "", "", "来週", "夜間"});
    // On type 1, "夜間" is not in the seven-slot set and "来週" cannot be read as a day. Both flags
    // are set and each gives one problem.
    const batch::SlipRow refused = batch::toSlip(night, kMapping, base(1), false);
    EXPECT_TRUE(refused.dayRefused);
    EXPECT_TRUE(refused.slotRefused);
    EXPECT_EQ(refused.problems.size(), 2u);

    batch::RowChoice choice;
    choice.slot = 4; // 18→20時 of the seven-slot set
    // The day choice is month and day, in that order.
    choice.day = {12, 24};
    const batch::SlipRow chosen = batch::toSlip(night, kMapping, base(1), false, choice);
    ASSERT_TRUE(chosen.printable()) << chosen.problems.front();
    EXPECT_TRUE(chosen.entry.CheckBox_t75);
    EXPECT_EQ(chosen.entry.Edit_de_date1, "12");
    EXPECT_EQ(chosen.entry.Edit_de_date2, "24");

    // kWithout in every field means the user chose none. The slot boxes and date fields stay empty
    // and nothing is refused.
    choice.slot = batch::RowChoice::kWithout;
    choice.day = {batch::RowChoice::kWithout, batch::RowChoice::kWithout};
    const batch::SlipRow without = batch::toSlip(night, kMapping, base(1), false, choice);
    ASSERT_TRUE(without.printable());
    EXPECT_FALSE(without.entry.CheckBox_t75 || without.entry.CheckBox_t77);
    EXPECT_EQ(without.entry.Edit_de_date1, "");

    // A slot the slip can take is not replaced by a choice.
    const auto morning = row({"100-0001", "", "", "", "", "", "山田", "", "", "", "午前中"});
    EXPECT_TRUE(batch::toSlip(morning, kMapping, base(1), false, choice).entry.CheckBox_t71);
}

TEST(ToSlip, AnUnreadableRowIsNamedOnceAndLongCellsAreQuotedShort) {
    batch::Record bad = row({"100-0001", "", "", "", "", "", "山\xEF\xBF\xBD田"});
    // The flag the reader sets for a row with undecodable bytes. toSlip then reports the whole row
    // once instead of checking each cell.
    bad.unreadable = true;
    const batch::SlipRow r = batch::toSlip(bad, kMapping, base(), false);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0], "この行に読めないバイトがあります（ファイルの 7行目、� で表示）");

    // Six characters, none of which CP932 can hold.
    const std::string emoji = "😀😁😂🤣😃😄";
    const batch::SlipRow many =
        batch::toSlip(row({"100-0001", "", "", "", "", "", emoji, "", "", std::string(5000, '9')}),
                      kMapping, base(), false);
    // Five problems: the first three characters are named one by one, then one message counts the
    // other three, then comes the day cell (index 9) of 5000 digits.
    ASSERT_EQ(many.problems.size(), 5u);
    EXPECT_EQ(many.problems[3], "おなまえにほか 3 種類の Shift-JIS で印字できない文字があります");
    // The 5000-byte cell is quoted shortened, so that message stays under 100 bytes.
    EXPECT_LT(many.problems[4].size(), 100u) << many.problems[4];
}

TEST(ToSlip, DigitsASpreadsheetDroppedComeBackOnlyWhenCertain) {
    // static, so the fixture dictionary is loaded once. POSTAL_FIXTURES is the folder of the test
    // data.
    static const auto dictionary = postal::Dictionary::load({POSTAL_FIXTURES "/towns.zipcode"});
    ASSERT_NE(dictionary, nullptr);
    // A PostalSource is a callable. It returns the dictionary, or nullptr when none can be used.
    const batch::PostalSource withDictionary = [] { return dictionary; };
    const batch::PostalSource without = [] { return nullptr; };
    struct Case {
        const char* zip;
        const char* pref;
        const char* city;
        const char* street;
        const char* tel;
        bool dictionary;
        const char* printedZip; // "" when the row is refused
        const char* printedTel;
        const char* said; // in the problems, or in the notes of a printable row; "" for neither
    };
    const char* aomori[] = {"青森県", "弘前市", "文京町1-1"};
    // Postal codes: six digits get one leading zero and five digits get two, but only when the
    // dictionary lists the result and it matches the address. A mismatch, a code the dictionary
    // lacks, no dictionary at all, or exponent notation each refuse the row. Telephones: nine
    // digits, ten digits starting 90 (with or without hyphens) and 120… get a leading 0. Ten
    // digits, nine digits starting 90, eight digits and 10… stay as written.
    const Case cases[] = {
        {"368224", aomori[0], aomori[1], aomori[2], "0172-12-3456", true, "036-8224",
         "0172-12-3456", "郵便番号 368224 → 036-8224（先頭の 0 を補いました。住所と一致）"},
        {"30022", "北海道", "札幌市白石区", "南郷通1丁目", "", true, "003-0022", "",
         "郵便番号 30022 → 003-0022"},
        {"368224", "東京都", "千代田区", "丸の内1-9-1", "", true, "", "",
         "郵便番号「368224」が 6 桁です。先頭に 0 を補った 036-8224 はこの住所と一致しないため"},
        {"123456", aomori[0], aomori[1], aomori[2], "", true, "", "",
         "先頭に 0 を補った 012-3456 は郵便番号辞書にありません"},
        {"368224", aomori[0], aomori[1], aomori[2], "", false, "", "",
         "郵便番号「368224」が 6 桁です。表計算ソフトが先頭の 0 を落とした形かもしれませんが、"
         "郵便番号辞書がないため確かめられません"},
        {"3.68224E+05", aomori[0], aomori[1], aomori[2], "", true, "", "", "指数表記"},
        {"036-8224", aomori[0], aomori[1], aomori[2], "", true, "036-8224", "", ""},
        // Telephones: 10-digit numbers, 11-digit services, and what stays as written.
        {"036-8224", aomori[0], aomori[1], aomori[2], "312345678", true, "036-8224", "0312345678",
         "でんわ 312345678 → 0312345678（先頭の 0 を補いました）"},
        {"036-8224", aomori[0], aomori[1], aomori[2], "9012345678", true, "036-8224", "09012345678",
         "でんわ 9012345678 → 09012345678"},
        {"036-8224", aomori[0], aomori[1], aomori[2], "90-1234-5678", true, "036-8224",
         "090-1234-5678", "→ 090-1234-5678"},
        {"036-8224", aomori[0], aomori[1], aomori[2], "120123456", true, "036-8224", "0120123456",
         "→ 0120123456"},
        {"036-8224", aomori[0], aomori[1], aomori[2], "3123456789", true, "036-8224", "3123456789",
         ""},
        {"036-8224", aomori[0], aomori[1], aomori[2], "901234567", true, "036-8224", "901234567",
         ""},
        {"036-8224", aomori[0], aomori[1], aomori[2], "1012345678", true, "036-8224", "1012345678",
         ""},
        {"036-8224", aomori[0], aomori[1], aomori[2], "12345678", true, "036-8224", "12345678", ""},
        {"036-8224", aomori[0], aomori[1], aomori[2], "9.01235E+09", true, "", "",
         "でんわ「9.01235E+09」は指数表記で、桁が失われています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zip) + " " + c.street + " " + c.tel);
        const batch::SlipRow r =
            batch::toSlip(row({c.zip, c.pref, c.city, c.street, "", "", "山田", c.tel}), kMapping,
                          base(), false, {}, c.dictionary ? withDictionary : without);
        // An empty printedZip marks a case whose row must be refused.
        const bool refused = std::string(c.printedZip).empty();
        EXPECT_EQ(r.printable(), !refused);
        std::string said;
        // What the row said is searched in the problems when refused and in the notes when
        // printable.
        for (const std::string& s : refused ? r.problems : r.notes)
            said += s + "\n";
        if (*c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        if (refused)
            continue;
        EXPECT_EQ(r.entry.Edit_Zip, c.printedZip);
        EXPECT_EQ(r.entry.Edit_tel, c.printedTel);
        // A printable row has notes exactly when the case expects text. Every restored zero makes
        // a note, and input printed as written makes none.
        EXPECT_EQ(r.notes.empty(), !*c.said) << said;
    }
    // Without a source nothing is looked up, and the refusal says why.
    const batch::SlipRow none =
        batch::toSlip(row({"368224", aomori[0], aomori[1], aomori[2]}), kMapping, base(), false);
    ASSERT_EQ(none.problems.size(), 1u);
    EXPECT_NE(none.problems[0].find("辞書がない"), std::string::npos);
}

TEST(ToSlip, DeliveryDaysAsSpreadsheetsWriteThemBack) {
    const struct {
        const char* cell;
        const char* month; // nullptr: refused
        const char* day;
        const char* said;
    } cases[] = {
        {"2026/12/20", "12", "20", ""},
        {"2026-12-20", "12", "20", ""},
        {"2026/12/9", "12", "09", ""},
        {"12月20日", "12", "20", ""},
        {"2026/12/20 0:00", "12", "20", ""},
        {"2026-12-20 00:00:00", "12", "20", ""},
        {"'2026/12/20", "12", "20", ""},
        {"2026/12/20 0:00 12:00", nullptr, nullptr,
         "配達希望日「2026/12/20 0:00 12:00」が読めません"},
        {"46376", nullptr, nullptr, "表計算ソフトの日付の通し番号のようです"},
        {"2026-12-23T08:00:00+09:00", "12", "23", ""},
        // A cell that says there is no wish asks for no day and refuses nothing.
        {"指定なし", "", "", ""},
        {"希望なし", "", "", ""},
        {"指定しない", "", "", ""},
        {"なし", "", "", ""},
        {"未指定", "", "", ""},
        {"-", "", "", ""},
        {"－", "", "", ""},
        {"最短でお届け", "", "", ""},
        {"12/32", nullptr, nullptr, "配達希望日「12/32」が読めません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const batch::SlipRow r = batch::toSlip(
            row({"100-0001", "", "", "", "", "", "山田", "", "", c.cell}), kMapping, base(), false);
        if (!c.month) {
            ASSERT_EQ(r.problems.size(), 1u);
            EXPECT_NE(r.problems[0].find(c.said), std::string::npos) << r.problems[0];
            // Every refused day sets dayRefused. That flag is what lets a --day-as choice replace
            // the day.
            EXPECT_TRUE(r.dayRefused);
            continue;
        }
        EXPECT_TRUE(r.printable());
        EXPECT_EQ(r.entry.Edit_de_date1, c.month);
        EXPECT_EQ(r.entry.Edit_de_date2, c.day);
    }
}

TEST(ToSlip, ASlotCellThatSaysNoWishRefusesNothing) {
    const struct {
        const char* cell;
        bool none; // the slip's 希望なし box says it too
    } cases[] = {
        {"-", false}, {"最短", false}, {"ー", false}, {"未指定", true}, {"指定なし", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const batch::SlipRow r =
            batch::toSlip(row({"100-0001", "", "", "", "", "", "山田", "", "", "", c.cell}),
                          kMapping, base(0), false);
        ASSERT_TRUE(r.printable()) << r.problems.front();
        EXPECT_EQ(r.entry.CheckBox_t6, c.none);
        EXPECT_FALSE(r.entry.CheckBox_t1 || r.entry.CheckBox_t2 || r.entry.CheckBox_t3 ||
                     r.entry.CheckBox_t4 || r.entry.CheckBox_t5);
    }
}

TEST(ToSlip, TheRecipientsOtherNumberFillsAnEmptyTelephoneNeverAnotherPersons) {
    // Six columns: the recipient's postal code, name, telephone and other number, then the
    // orderer's name and telephone.
    const batch::Mapping m = {C::Zip, C::Name, C::Tel, C::TelOther, C::SenderName, C::SenderTel};
    const struct {
        const char* name;
        std::vector<std::string> cells;
        const char* tel;
        bool noted;
    } cases[] = {
        {"the first number",
         {"100-0001", "山田 花子", "03-1111-2222", "090-3333-4444"},
         "03-1111-2222",
         false},
        {"a dash is no number: the mobile",
         {"100-0001", "山田 花子", "-", "090-3333-4444", "鈴木 一郎", "06-5555-6666"},
         "090-3333-4444",
         false},
        {"なし is no number",
         {"100-0001", "山田 花子", "なし", "090-3333-4444"},
         "090-3333-4444",
         false},
        {"a gift's recipient never gets the orderer's",
         {"100-0001", "山田 花子", "", "", "鈴木 一郎", "06-5555-6666"},
         "",
         false},
        {"a recipient who is the orderer has the orderer's",
         {"100-0001", "山田 花子", "", "-", "山田　花子", "06-5555-6666"},
         "06-5555-6666",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> cells = c.cells;
        cells.resize(m.size());
        // Built without row(), so the cells are padded here to the mapping's width; 3 is the file
        // line.
        const batch::SlipRow r = batch::toSlip({3, cells}, m, base(), false);
        ASSERT_TRUE(r.printable()) << r.problems.front();
        EXPECT_EQ(r.entry.Edit_tel, c.tel);
        EXPECT_EQ(r.notes.size(), c.noted ? 1u : 0u);
    }
}

TEST(ToSlip, PrefecturesWrittenAsCodesAndNamesWithTheirHonorific) {
    const batch::Mapping m = {C::Zip, C::Prefecture, C::City, C::Name};
    const batch::SlipRow r =
        batch::toSlip({3, {"380-0831", "JP-20", "長野市東町3-7", "藤井 誠 様"}}, m, base(), false);
    ASSERT_TRUE(r.printable());
    EXPECT_EQ(u8(r.entry.Edit_Add1), "長野県長野市東町3-7");
    EXPECT_EQ(u8(r.entry.Edit_Custo1), "藤井 誠");
    const batch::SlipRow other =
        batch::toSlip({3, {"380-0831", "JP-48", "長野市東町3-7", "様"}}, m, base(), false);
    // "JP-48" is no known code and is printed as written. A name that is only "様" is kept, so a
    // name is never emptied.
    EXPECT_EQ(u8(other.entry.Edit_Add1), "JP-48長野市東町3-7");
    EXPECT_EQ(u8(other.entry.Edit_Custo1), "様");
}

TEST(ToSlip, ABuildingInTheAddressCellGoesToTheSecondLine) {
    const batch::Mapping m = {C::Zip, C::Prefecture, C::Address1, C::Building};
    const struct {
        const char* cell;
        const char* building;
        const char* line1;
        const char* line2;
    } cases[] = {
        {"藤沢市川名1-10-1　シャトー城南 101", "", "神奈川県藤沢市川名1-10-1", "シャトー城南 101"},
        {"小郡花園町1321-1ハイム若葉205", "", "神奈川県小郡花園町1321-1", "ハイム若葉205"},
        {"竹屋町3丁目17番6号 ビル", "3F", "神奈川県竹屋町3丁目17番6号", "ビル　3F"},
        {"北1条西2丁目", "", "神奈川県北1条西2丁目", ""},
        {"浜松町1-1-1 18階", "", "神奈川県浜松町1-1-1 18階", ""},
        {"1-2-3ハイム", "", "神奈川県1-2-3ハイム", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const batch::SlipRow r =
            batch::toSlip({3, {"251-0015", "神奈川県", c.cell, c.building}}, m, base(), false);
        ASSERT_TRUE(r.printable());
        EXPECT_EQ(u8(r.entry.Edit_Add1), c.line1);
        EXPECT_EQ(u8(r.entry.Edit_Add2), c.line2);
    }
}
