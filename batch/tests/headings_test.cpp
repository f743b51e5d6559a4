// Column assignment on export layouts as shops' systems write them.
#include "batch/headings.h"

#include "batch/csv.h"
#include "batch/slips.h"
#include "slip/slip_types.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>

using batch::Column;
using C = batch::Column;

namespace {

// How a layout is written to a file: the heading line goes through the reader first.
enum class Form { Utf8, Utf8Bom, ShiftJis };

// Describes one export layout: its headings in order, each paired with the column assign must give
// it. buyerIsRecipient is set for layouts that have only orderer-named headings, which are
// expected to be assigned as recipient columns.
struct Layout {
    const char* name;
    Form form;
    char delimiter;
    std::vector<std::pair<std::string, Column>> columns;
    bool buyerIsRecipient = false;
};

// Written from the column names that shop systems and marketplaces publish for their order
// exports, and from hand-made sheets.
const Layout kLayouts[] = {
    {"cart export: split name, address in parts, numbered and noted headers",
     Form::ShiftJis,
     ',',
     {{"注文ID", C::OrderNumber},
      {"注文日時", C::Ignore},
      {"氏名(姓)", C::FamilyName},
      {"氏名(名)", C::GivenName},
      {"氏名(フリガナ)", C::Ignore},
      {"郵便番号", C::Zip},
      {"都道府県", C::Prefecture},
      {"市区町村", C::City},
      {"番地", C::Street},
      {"建物名", C::Building},
      {"電話番号（ハイフンあり）", C::Tel},
      {"商品名", C::Goods},
      {"数量", C::Quantity},
      {"配達希望日", C::DeliveryDate},
      {"配達時間帯", C::TimeSlot}}},
    {"marketplace: buyer and ship-to",
     Form::Utf8,
     ',',
     {{"注文番号", C::OrderNumber},
      {"購入者名", C::SenderName},
      {"購入者郵便番号", C::SenderZip},
      {"購入者住所", C::SenderAddress1},
      {"購入者電話番号", C::SenderTel},
      {"送付先氏名", C::Name},
      {"送付先郵便番号", C::Zip},
      {"送付先住所1", C::Address1},
      {"送付先住所2", C::Address2},
      {"送付先電話番号", C::Tel},
      {"商品名", C::Goods},
      {"お届け希望日", C::DeliveryDate},
      {"お届け時間帯", C::TimeSlot}}},
    {"label tool: お届け先 and ご依頼主, company, full-width TEL",
     Form::ShiftJis,
     ',',
     {{"お届け先郵便番号", C::Zip},
      {"お届け先住所", C::Address1},
      {"お届け先建物名", C::Building},
      {"お届け先会社名", C::Company},
      {"お届け先氏名", C::Name},
      {"お届け先ＴＥＬ", C::Tel},
      {"品名", C::Goods},
      {"ご依頼主郵便番号", C::SenderZip},
      {"ご依頼主住所", C::SenderAddress1},
      {"ご依頼主氏名", C::SenderName},
      {"ご依頼主電話番号", C::SenderTel},
      {"配達希望日", C::DeliveryDate},
      {"配達時間帯", C::TimeSlot}}},
    {"hand-made sheet: short names, blanks, a second address column",
     Form::Utf8,
     ',',
     {{" 名前 ", C::Name},
      {"〒", C::Zip},
      {"住所", C::Address1},
      {"住所", C::Ignore},
      {"電話", C::Tel},
      {"品名", C::Goods},
      {"備考", C::Ignore},
      {"", C::Ignore}}},
    {"back office: 配送先, several goods columns, TSV",
     Form::ShiftJis,
     '\t',
     {{"受注番号", C::OrderNumber},
      {"配送先郵便番号", C::Zip},
      {"配送先都道府県", C::Prefecture},
      {"配送先市区町村", C::City},
      {"配送先町名番地", C::Street},
      {"配送先建物名", C::Building},
      {"配送先名", C::Name},
      {"配送先TEL", C::Tel},
      {"商品名1", C::Goods},
      {"商品名2", C::Goods},
      {"配送希望日", C::DeliveryDate},
      {"配送希望時間帯", C::TimeSlot},
      {"メモ", C::Ignore}}},
    {"mall order file: 名字/名前 with readings, postal code and telephone in parts",
     Form::ShiftJis,
     ',',
     {{"受注番号", C::OrderNumber},
      {"受注ステータス", C::Ignore},
      {"配送日", C::DeliveryDate},
      {"お届け時間帯", C::TimeSlot},
      {"注文者名字", C::SenderFamilyName},
      {"注文者名前", C::SenderGivenName},
      {"注文者名字フリガナ", C::Ignore},
      {"注文者名前フリガナ", C::Ignore},
      {"注文者郵便番号1", C::SenderZip},
      {"注文者郵便番号2", C::SenderZip},
      {"注文者住所：都道府県", C::SenderPrefecture},
      {"注文者住所：都市区", C::SenderCity},
      {"注文者住所：町以降", C::SenderStreet},
      {"注文者電話番号1", C::SenderTel},
      {"注文者電話番号2", C::SenderTel},
      {"注文者電話番号3", C::SenderTel},
      {"メールアドレス", C::Ignore},
      {"送付先名字", C::FamilyName},
      {"送付先名前", C::GivenName},
      {"送付先名字フリガナ", C::Ignore},
      {"送付先郵便番号1", C::Zip},
      {"送付先郵便番号2", C::Zip},
      {"送付先住所：都道府県", C::Prefecture},
      {"送付先住所：都市区", C::City},
      {"送付先住所：町以降", C::Street},
      {"送付先電話番号1", C::Tel},
      {"送付先電話番号2", C::Tel},
      {"送付先電話番号3", C::Tel},
      {"商品名", C::Goods},
      {"商品番号", C::ItemId},
      {"単価", C::Ignore},
      {"個数", C::Quantity},
      {"お届け日指定", C::Ignore}}}, // a second day column: the first is used
    {"shop builder: 氏/名 with bracketed 請求先 and 配送先, UTF-8 with BOM",
     Form::Utf8Bom,
     ',',
     {{"注文ID", C::OrderNumber},
      {"注文日時", C::Ignore},
      {"氏(請求先)", C::SenderFamilyName},
      {"名(請求先)", C::SenderGivenName},
      {"郵便番号(請求先)", C::SenderZip},
      {"都道府県(請求先)", C::SenderPrefecture},
      {"住所(請求先)", C::SenderAddress1},
      {"住所2(請求先)", C::SenderAddress2},
      {"電話番号(請求先)", C::SenderTel},
      {"メールアドレス(請求先)", C::Ignore},
      {"氏(配送先)", C::FamilyName},
      {"名(配送先)", C::GivenName},
      {"郵便番号(配送先)", C::Zip},
      {"都道府県(配送先)", C::Prefecture},
      {"住所(配送先)", C::Address1},
      {"住所2(配送先)", C::Address2},
      {"電話番号(配送先)", C::Tel},
      {"備考", C::Ignore},
      {"商品名", C::Goods},
      {"価格", C::Ignore},
      {"配送日", C::DeliveryDate},
      {"配送時間帯", C::TimeSlot}}},
    {"marketplace report in English, TSV: buyer-* and ship-*",
     Form::ShiftJis,
     '\t',
     {{"order-id", C::OrderNumber},
      {"order-item-id", C::ItemId},
      {"purchase-date", C::Ignore},
      {"payments-date", C::Ignore},
      {"buyer-email", C::Ignore},
      {"buyer-name", C::SenderName},
      {"buyer-phone-number", C::SenderTel},
      {"sku", C::Ignore},
      {"product-name", C::Goods},
      {"quantity-purchased", C::Quantity},
      {"item-price", C::Ignore},
      {"ship-service-level", C::Ignore},
      {"recipient-name", C::Name},
      {"ship-address-1", C::Address1},
      {"ship-address-2", C::Address2},
      {"ship-address-3", C::Address2},
      {"ship-city", C::City},
      {"ship-state", C::Prefecture},
      {"ship-postal-code", C::Zip},
      {"ship-country", C::Ignore},
      {"ship-phone-number", C::Tel},
      {"delivery-start-date", C::DeliveryDate},
      {"delivery-end-date", C::Ignore},
      {"delivery-time-zone", C::TimeSlot},
      {"delivery-Instructions", C::Ignore}}},
    {"marketplace in camel case: Ship*/Bill*, first name before last name",
     Form::Utf8,
     ',',
     {{"OrderId", C::OrderNumber},
      {"OrderTime", C::Ignore},
      {"ShipFirstName", C::GivenName},
      {"ShipLastName", C::FamilyName},
      {"ShipFirstNameKana", C::Ignore},
      {"ShipZipCode", C::Zip},
      {"ShipPrefecture", C::Prefecture},
      {"ShipCity", C::City},
      {"ShipAddress1", C::Address1},
      {"ShipAddress2", C::Address2},
      {"ShipPhoneNumber", C::Tel},
      {"ShipRequestDate", C::DeliveryDate},
      {"ShipRequestTime", C::TimeSlot},
      {"BillFirstName", C::SenderGivenName},
      {"BillLastName", C::SenderFamilyName},
      {"BillZipCode", C::SenderZip},
      {"BillPrefecture", C::SenderPrefecture},
      {"BillAddress1", C::SenderAddress1},
      {"BillPhoneNumber", C::SenderTel},
      {"BillMailAddress", C::Ignore},
      {"ItemId", C::ItemId},
      {"ItemTitle", C::Goods},
      {"Quantity", C::Quantity},
      {"UnitPrice", C::Ignore}}},
    {"store export in English words: Billing/Shipping, an order \"Name\" and a \"Phone\"",
     Form::Utf8Bom,
     ',',
     {{"Name", C::OrderNumber},
      {"Email", C::Ignore},
      {"Financial Status", C::Ignore},
      {"Lineitem quantity", C::Quantity},
      {"Lineitem name", C::Goods},
      {"Lineitem price", C::Ignore},
      {"Lineitem requires shipping", C::Ignore},
      {"Billing Name", C::SenderName},
      {"Billing Street", C::Ignore},
      {"Billing Address1", C::SenderAddress1},
      {"Billing Address2", C::SenderAddress2},
      {"Billing Company", C::SenderCompany},
      {"Billing City", C::SenderCity},
      {"Billing Zip", C::SenderZip},
      {"Billing Province", C::Ignore},
      {"Billing Country", C::Ignore},
      {"Billing Phone", C::SenderTel},
      {"Shipping Name", C::Name},
      {"Shipping Street", C::Ignore},
      {"Shipping Address1", C::Address1},
      {"Shipping Address2", C::Address2},
      {"Shipping Company", C::Company},
      {"Shipping City", C::City},
      {"Shipping Zip", C::Zip},
      {"Shipping Province", C::Ignore},
      {"Shipping Country", C::Ignore},
      {"Shipping Phone", C::Tel},
      {"Shipping Method", C::Ignore},
      {"Notes", C::Ignore},
      {"Id", C::Ignore},
      {"Tax 1 Name", C::Ignore},
      {"Phone", C::Ignore},
      {"Billing Province Name", C::SenderPrefecture},
      {"Shipping Province Name", C::Prefecture}}},
    {"plugin export: qualifiers in brackets, State Code, Postcode",
     Form::Utf8,
     ',',
     {{"Order Number", C::OrderNumber},
      {"Order Date", C::Ignore},
      {"First Name (Billing)", C::SenderGivenName},
      {"Last Name (Billing)", C::SenderFamilyName},
      {"Company (Billing)", C::SenderCompany},
      {"Address 1&2 (Billing)", C::SenderAddress1},
      {"City (Billing)", C::SenderCity},
      {"State Code (Billing)", C::SenderPrefecture},
      {"Postcode (Billing)", C::SenderZip},
      {"Country Code (Billing)", C::Ignore},
      {"Email (Billing)", C::Ignore},
      {"Phone (Billing)", C::SenderTel},
      {"First Name (Shipping)", C::GivenName},
      {"Last Name (Shipping)", C::FamilyName},
      {"Address 1&2 (Shipping)", C::Address1},
      {"City (Shipping)", C::City},
      {"State Code (Shipping)", C::Prefecture},
      {"Postcode (Shipping)", C::Zip},
      {"Item Name", C::Goods},
      {"Quantity", C::Quantity}}},
    {"the buyer unprefixed, the recipient prefixed with お届け先_",
     Form::Utf8,
     ',',
     {{"注文番号", C::OrderNumber},
      {"お名前(姓)", C::SenderFamilyName},
      {"お名前(名)", C::SenderGivenName},
      {"お名前(フリガナ・姓)", C::Ignore},
      {"会社名", C::SenderCompany},
      {"郵便番号", C::SenderZip},
      {"都道府県", C::SenderPrefecture},
      {"住所1", C::SenderAddress1},
      {"住所2", C::SenderAddress2},
      {"電話番号", C::SenderTel},
      {"お届け先_お名前(姓)", C::FamilyName},
      {"お届け先_お名前(名)", C::GivenName},
      {"お届け先_会社名", C::Company},
      {"お届け先_郵便番号", C::Zip},
      {"お届け先_都道府県", C::Prefecture},
      {"お届け先_住所1", C::Address1},
      {"お届け先_住所2", C::Address2},
      {"お届け先_電話番号", C::Tel},
      {"商品名", C::Goods},
      {"お届け日", C::DeliveryDate},
      {"お届け時間", C::TimeSlot}}},
    {"a shop that ships to its buyer: only 購入者 columns",
     Form::ShiftJis,
     ',',
     {{"注文番号", C::OrderNumber},
      {"購入者 姓", C::FamilyName},
      {"購入者 名", C::GivenName},
      {"購入者 郵便番号", C::Zip},
      {"購入者 都道府県", C::Prefecture},
      {"購入者 市区町村", C::City},
      {"購入者 住所", C::Address1},
      {"購入者 建物名", C::Building},
      {"購入者 電話番号", C::Tel},
      {"購入者 メールアドレス", C::Ignore},
      {"商品名", C::Goods}},
     true},
    {"label format: 届け先 and 依頼主 without お, numbered name and address lines",
     Form::ShiftJis,
     ',',
     {{"No.", C::Ignore},
      {"届け先郵便番号", C::Zip},
      {"届け先住所1", C::Address1},
      {"届け先住所2", C::Address2},
      {"届け先名称1", C::Name},
      {"届け先名称2", C::Name},
      {"届け先電話番号", C::Tel},
      {"依頼主郵便番号", C::SenderZip},
      {"依頼主住所1", C::SenderAddress1},
      {"依頼主名称1", C::SenderName},
      {"記事1", C::Ignore},
      {"アイテム名", C::Goods},
      {"配達指定日", C::DeliveryDate},
      {"配達時間帯", C::TimeSlot}}},
    {"only Bill* columns in English, TSV",
     Form::Utf8,
     '\t',
     {{"order_id", C::OrderNumber},
      {"bill_last_name", C::FamilyName},
      {"bill_first_name", C::GivenName},
      {"bill_postal_code", C::Zip},
      {"bill_state", C::Prefecture},
      {"bill_address1", C::Address1},
      {"bill_phone", C::Tel},
      {"product_name", C::Goods}},
     true},
};

// Returns the headings in order, which is what readTable must return as the header.
std::vector<std::string> headerOf(const Layout& l) {
    std::vector<std::string> h;
    for (const auto& [name, column] : l.columns)
        h.push_back(name);
    return h;
}

// The heading line as the file holds it.
std::string fileOf(const Layout& l) {
    // The headings are joined with the layout's delimiter and ended with CR LF, so they are read
    // like the first line of a real file.
    std::string line;
    for (const auto& [name, column] : l.columns)
        line += (line.empty() ? "" : std::string(1, l.delimiter)) + name;
    line += "\r\n";
    // The Shift-JIS form goes through cp932, and the BOM form gets the UTF-8 BOM bytes, so
    // encoding detection runs on every layout before its headings are assigned.
    switch (l.form) {
    case Form::ShiftJis:
        return cp932::fromUtf8(line);
    case Form::Utf8Bom:
        return "\xEF\xBB\xBF" + line;
    case Form::Utf8:
        break;
    }
    return line;
}

} // namespace

// For each layout, the header must come back exactly as written, including a heading's surrounding
// spaces and an empty heading, before assign runs on it.
TEST(Headings, AssignsTheColumnsOfExportLayoutsByWhatTheirHeadingsSay) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        const batch::Table table = batch::readTable(fileOf(l));
        ASSERT_EQ(table.header, headerOf(l));
        const batch::Assignment a = batch::assign(table.header);
        // assign gives one entry per heading, including repeated and empty headings.
        ASSERT_EQ(a.mapping.size(), l.columns.size());
        for (std::size_t i = 0; i < a.mapping.size(); ++i)
            EXPECT_EQ(batch::columnLabel(a.mapping[i]), batch::columnLabel(l.columns[i].second))
                << "column " << i << " " << l.columns[i].first;
        // buyerIsRecipient must be set only for the layouts marked above.
        EXPECT_EQ(a.buyerIsRecipient, l.buyerIsRecipient);
    }
}

namespace {

// A cell for a column of that kind: the recipient 髙橋 花子 in Tokyo, the orderer 鈴木 一郎 in
// Osaka; postal codes and telephones split when the layout splits them; other columns junk.
std::string cellFor(Column c, int parts, int& zipPart, int& telPart) {
    // asRecipient folds an orderer column onto its recipient counterpart, so one switch serves
    // both sides, and orderer picks whose data is returned.
    const bool orderer = batch::isOrdererColumn(c);
    switch (batch::asRecipient(c)) {
    case C::Zip: {
        // The recipient's whole postal code carries a leading apostrophe, and the test below
        // expects it to come out as 100-0005.
        const char* whole = orderer ? "530-0001" : "'100-0005";
        const char* split[] = {orderer ? "530" : "100", orderer ? "0001" : "0005"};
        // zipPart advances on every call, and % 2 picks the part. For example, with two postal
        // columns the first call gives "100" and the second gives "0005".
        return parts > 1 ? split[zipPart++ % 2] : whole;
    }
    case C::Tel: {
        const char* split[] = {orderer ? "06" : "03", orderer ? "1111" : "3333",
                               orderer ? "2222" : "4444"};
        // A split telephone is handed out as three parts, cycling with telPart % 3.
        return parts > 1 ? split[telPart++ % 3] : orderer ? "06-1111-2222" : "03-3333-4444";
    }
    case C::Prefecture:
        return orderer ? "大阪府" : "東京都";
    case C::City:
        return orderer ? "大阪市北区" : "千代田区";
    case C::Street:
    case C::Address1:
        return orderer ? "梅田1-1" : "丸の内1-1";
    case C::Address2:
    case C::Building:
        return orderer ? "" : "丸ビル";
    case C::FamilyName:
        return orderer ? "鈴木" : "髙橋";
    case C::GivenName:
        return orderer ? "一郎" : "花子";
    case C::Name:
        return orderer ? "鈴木 一郎" : "髙橋 花子";
    case C::Company:
        return "";
    case C::Goods:
        return "お歳暮";
    case C::OrderNumber:
        return "A-1";
    case C::DeliveryDate:
        return "2026/12/24";
    case C::TimeSlot:
        return "午前中";
    // Ignored columns and any others not named above get junk text.
    default:
        return "ゴミ";
    }
}

} // namespace

// Each layout's headings get one data row built by cellFor. toSlip must turn that row into a
// printable slip for the Tokyo recipient, whatever names and splits the layout uses.
TEST(Headings, ARowOfEachLayoutIsPrintedForItsRecipient) {
    slip::SlipEntry base;
    // The base entry selects the first slip type by its sjis name.
    base.ComboBox_SEL = slip::slipTypes()[0].sjis;
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        // Counts the recipient's postal and telephone columns, which tells cellFor whether the
        // layout splits them.
        int zips = 0, tels = 0;
        for (const auto& [name, c] : l.columns) {
            zips += batch::asRecipient(c) == C::Zip && !batch::isOrdererColumn(c);
            tels += batch::asRecipient(c) == C::Tel && !batch::isOrdererColumn(c);
        }
        batch::Record record{2, {}};
        int zipPart = 0, telPart = 0;
        for (const auto& [name, c] : l.columns) {
            // Orderer columns get the Osaka data; in a layout whose buyer is the recipient, every
            // column gets the recipient's data.
            const bool orderer = batch::isOrdererColumn(c) && !l.buyerIsRecipient;
            const Column as = orderer ? c : batch::asRecipient(c);
            // Orderer and recipient parts share one counter. For example, with two orderer postal
            // columns before two recipient ones, zipPart runs 0 to 3 and gives 530, 0001, 100,
            // 0005, so each side must have the same number of parts. Other columns pass the
            // telephone count, and only the Tel case reads it.
            const int parts = batch::asRecipient(c) == C::Zip ? zips : tels;
            // A second name line stays empty.
            const bool laterName =
                as == C::Name && std::count(record.cells.begin(), record.cells.end(), "髙橋 花子");
            record.cells.push_back(laterName ? "" : cellFor(as, parts, zipPart, telPart));
        }
        const batch::SlipRow r = batch::toSlip(record, batch::recognise(headerOf(l)), base, false);
        // If the slip is not printable, the first listed problem is shown.
        ASSERT_TRUE(r.printable()) << r.problems.front();
        // The slip's name field is held in code page 932. Family and given names may be joined by
        // either a full-width or an ASCII space, and both are accepted.
        const std::string name = cp932::toUtf8(r.entry.Edit_Custo1);
        EXPECT_TRUE(name == "髙橋　花子" || name == "髙橋 花子") << name;
        // Whether written whole with its apostrophe or split into two parts, the postal code must
        // come out as 100-0005.
        EXPECT_EQ(r.entry.Edit_Zip, "100-0005");
        EXPECT_NE(cp932::toUtf8(r.entry.Edit_Add1).find("丸の内1-1"), std::string::npos);
        // Layouts without a recipient telephone column are not checked for one. Where it exists,
        // split parts must come out joined with hyphens.
        if (tels > 0) {
            EXPECT_EQ(r.entry.Edit_tel, "03-3333-4444");
        }
        // Layouts whose buyer is the recipient still assign recipient columns directly, so no slip
        // should report taking its recipient from the orderer.
        EXPECT_FALSE(r.recipientFromOrderer);
    }
}

// A heading that starts with a field name but is over 600 bytes long is not matched and is
// ignored.
TEST(Headings, AHeadingLongerThanAnyFieldsIsLeftOut) {
    EXPECT_EQ(batch::recognise({"郵便番号", "氏名" + std::string(600, ' ')}),
              (batch::Mapping{C::Zip, C::Ignore}));
}

// roleOf reads a heading's own words to decide whether the column belongs to the recipient, the
// orderer or neither. The owning word may lead, follow in brackets or be an English prefix; a bare
// field name has no owner.
TEST(Headings, SayWhoseColumnTheyAre) {
    using batch::Role;
    const struct {
        const char* heading;
        Role role;
    } cases[] = {
        {"送付先郵便番号1", Role::Recipient},
        {"郵便番号(配送先)", Role::Recipient},
        {"お届け先_お名前(姓)", Role::Recipient},
        {"ShipLastName", Role::Recipient},
        {"First Name (Shipping)", Role::Recipient},
        {"ship-postal-code", Role::Recipient},
        {"氏(請求先)", Role::Orderer},
        {"注文者住所：都市区", Role::Orderer},
        {"Billing Address1", Role::Orderer},
        {"buyer-name", Role::Orderer},
        {"Phone", Role::None},
        {"郵便番号", Role::None},
        // The heading's own text names its owner before a bracket does.
        {"購入者電話番号(お届け先と同じ場合)", Role::Orderer},
        // A word inside another is no word: "Relationship" names nobody.
        {"Relationship", Role::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(batch::roleOf(c.heading), c.role) << c.heading;
}

TEST(Headings, TheHeadingRowIsTheFirstThatNamesFieldsTheRowsAboveAreSkippedAndNamed) {
    const batch::Table t = batch::readExport("2026年12月 発送リスト,,,\n"
                                             ",,,\n"
                                             "No,お名前,郵便番号,住所\n"
                                             "1,山田太郎,100-0005,東京都千代田区丸の内1-1\n");
    EXPECT_EQ(t.header, (std::vector<std::string>{"No", "お名前", "郵便番号", "住所"}));
    EXPECT_EQ(t.headerLine, 3u);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].line, 4u);
    // The note names the header line and the skipped range, then quotes the first cell of the
    // first skipped line.
    EXPECT_EQ(batch::headingNote(t), "3行目を見出しとして読みました。1〜2行目（1行目「2026年12月 "
                                     "発送リスト」）は注文ではないので読み飛ばしました");

    // Headings on the first line: nothing skipped, nothing said.
    const batch::Table plain = batch::readExport("お名前,郵便番号\n山田,100-0005\n");
    EXPECT_EQ(plain.headerLine, 1u);
    EXPECT_EQ(batch::headingNote(plain), "");
    // No line names fields: the first is the heading, as without the search; a data row with a
    // postal code is never taken for one.
    const batch::Table unknown = batch::readExport("a,b\n山田,100-0005 郵便番号 住所\n");
    // a,b names no field, so the first line stays the header.
    EXPECT_EQ(unknown.header, (std::vector<std::string>{"a", "b"}));
}
