// Rows of an export grouped into parcels, and the goods lines of a parcel of several items.
#include "batch/headings.h"
#include "batch/shipments.h"
#include "batch/slips.h"

#include "../goods.h"

#include "platform/codepage.h"
#include "slip/slip_types.h"

#include <gtest/gtest.h>

namespace {

// Slip fields come back in Shift-JIS; converting them to UTF-8 lets the checks compare them with
// the literal text in this file.
std::string u8(const std::string& sjis) {
    return cp932::toUtf8(sjis);
}

using Lines = std::vector<std::vector<std::size_t>>;

struct Layout {
    const char* name;
    const char* csv;
    Lines slips; // the file lines of each slip's rows
};

// In the first layout, the third row differs from the others in spacing, postcode hyphen and
// full-width digits, yet stays in the parcel. The block-number case likewise expects cells that
// differ only in how they are written to count as one recipient.
const Layout kLayouts[] = {
    {"shipping on every row: an order's rows are one parcel",
     "注文番号,送付先氏名,送付先郵便番号,送付先住所,商品名,数量\n"
     "A1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご,1\n"
     "A1,山田太郎,100-0005,東京都千代田区丸の内1-1,みかん,2\n"
     "A1,山田 太郎,1000005,東京都千代田区丸の内１－１,ぶどう,1\n"
     "A2,鈴木一郎,530-0001,大阪府大阪市北区梅田3-1-1,紅茶,1\n",
     {{2, 3, 4}, {5}}},
    {"shipping only on the first row: the item rows follow it",
     "注文番号,送付先氏名,送付先郵便番号,送付先住所,商品名,数量\n"
     "A1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご,1\n"
     "A1,,,,みかん,2\n"
     "A2,鈴木一郎,530-0001,大阪府大阪市北区梅田3-1-1,紅茶,1\n"
     "A2,,,,ジャム,1\n",
     {{2, 3}, {4, 5}}},
    {"rows of one order apart in the file are still one parcel",
     "注文番号,送付先氏名,送付先郵便番号,送付先住所,商品名\n"
     "A1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご\n"
     "A2,鈴木一郎,530-0001,大阪府大阪市北区梅田3-1-1,紅茶\n"
     "A1,,,,みかん\n",
     {{2, 4}, {3}}},
    {"several recipients of one order by differing cells, each with its follow-up row",
     "注文番号,送付先氏名,送付先郵便番号,送付先住所,商品名\n"
     "A1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご\n"
     "A1,,,,みかん\n"
     "A1,佐藤花子,060-0001,北海道札幌市中央区北一条西2,りんご\n"
     "A1,,,,ぶどう\n",
     {{2, 3}, {4, 5}}},
    {"several recipients of one order by a recipient number column",
     "注文番号,送り先番号,送付先氏名,送付先郵便番号,送付先住所,商品名\n"
     "A1,1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご\n"
     "A1,2,山田太郎,100-0005,東京都千代田区丸の内1-1,みかん\n"
     "A1,1,,,,ぶどう\n",
     {{2, 4}, {3}}},
    {"different orders stay different parcels, even to the same person",
     "注文番号,送付先氏名,送付先郵便番号,送付先住所,商品名\n"
     "A1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご\n"
     "A2,山田太郎,100-0005,東京都千代田区丸の内1-1,みかん\n",
     {{2}, {3}}},
    {"no order-number column: a row is a parcel; a row naming nobody continues the one above",
     "送付先氏名,送付先郵便番号,送付先住所,商品名\n"
     "山田太郎,100-0005,東京都千代田区丸の内1-1,りんご\n"
     "山田太郎,100-0005,東京都千代田区丸の内1-1,みかん\n"
     ",,,ぶどう\n",
     {{2}, {3, 4}}},
    {"a sheet writing the order and recipient on an order's first row only",
     "No,お名前,郵便番号,住所,品物\n"
     "1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご\n"
     ",,,,みかん\n"
     "2,鈴木一郎,530-0001,大阪府大阪市北区梅田3-1-1,紅茶\n",
     {{2, 3}, {4}}},
    {"one recipient whose block number is written two ways",
     "注文番号,送付先氏名,送付先郵便番号,送付先住所,商品名\n"
     "A1,藤井紀子,701-1356,岡山県岡山市北区下土田2852番地12,りんご\n"
     "A1,藤井紀子,701-1356,岡山県岡山市北区下土田2852-12,みかん\n",
     {{2, 3}}},
    {"a row without an order number is a parcel of its own",
     "注文番号,送付先氏名,送付先郵便番号,送付先住所,商品名\n"
     "A1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご\n"
     ",山田太郎,100-0005,東京都千代田区丸の内1-1,みかん\n",
     {{2}, {3}}},
    {"an item row before its order's shipping row joins it",
     "注文番号,送付先氏名,送付先郵便番号,送付先住所,商品名\n"
     "A1,,,,みかん\n"
     "A1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご\n",
     {{2, 3}}},
};

TEST(Shipments, ItemRowLayoutsGiveOneSlipPerParcel) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        // recognise maps the headings to kinds without any remembered corrections, so each case
        // rests on heading recognition alone.
        const batch::Table table = batch::readExport(l.csv);
        const batch::Mapping mapping = batch::recognise(table.header);
        Lines got;
        // The expected lists fix both the order of the parcels and the order of the file lines
        // inside each one.
        for (const batch::Shipment& s : batch::groupShipments(table, mapping))
            got.push_back(batch::linesOf(table, s));
        EXPECT_EQ(got, l.slips);
    }
}

TEST(Shipments, KeepEachItemRowWithItsIdNameAndQuantity) {
    const batch::Table table = batch::readExport(
        "order-id\torder-item-id\tsku\tproduct-name\tquantity-purchased\t"
        "recipient-name\tship-postal-code\tship-address-1\n"
        "503-1\t111\tSKU-A\tりんご\t2\t山田太郎\t1000005\t東京都千代田区丸の内1-1\n"
        "503-1\t112\tSKU-B\tみかん\t1\t山田太郎\t1000005\t東京都千代田区丸の内1-1\n");
    const batch::Mapping mapping = batch::recognise(table.header);
    const std::vector<batch::Shipment> shipments = batch::groupShipments(table, mapping);
    ASSERT_EQ(shipments.size(), 1u);
    const batch::Shipment& s = shipments[0];
    EXPECT_EQ(s.orderNumber, "503-1");
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_EQ(s.items[0].line, 2u);
    // sku is also present, so this checks that the id comes from the order-item-id column.
    EXPECT_EQ(s.items[0].itemId, "111"); // the order's line, not the stock code
    EXPECT_EQ(s.items[0].name, "りんご");
    EXPECT_EQ(s.items[0].quantity, 2);
    EXPECT_EQ(s.items[1].itemId, "112");
    EXPECT_EQ(s.items[1].quantity, 1);
}

TEST(Shipments, TheSlipOfAParcelTakesTheLeadRowsRecipientAndEveryItemsGoods) {
    const batch::Table table =
        batch::readExport("注文番号,送付先氏名,送付先郵便番号,送付先住所,商品名,数量,配達希望日\n"
                          "A1,山田太郎,100-0005,東京都千代田区丸の内1-1,りんご,1,\n"
                          "A1,,,,みかん,3,2026/12/24\n"
                          "A1,,,,ぶどう,1,\n"
                          "A1,,,,なし,1,\n");
    const batch::Mapping mapping = batch::recognise(table.header);
    // All four rows carry A1 and only the first names anyone, so the follow-up rows join that one
    // parcel.
    const std::vector<batch::Shipment> shipments = batch::groupShipments(table, mapping);
    ASSERT_EQ(shipments.size(), 1u);
    slip::SlipEntry base;
    base.ComboBox_SEL = slip::slipTypes()[4].sjis; // two goods lines
    // The slip takes its recipient from the lead row and its goods from all four rows.
    const batch::SlipRow row = batch::toSlip(table, shipments[0], mapping, base, false);
    EXPECT_TRUE(row.printable());
    EXPECT_EQ(row.lines, (std::vector<std::size_t>{2, 3, 4, 5}));
    EXPECT_EQ(row.orderNumber, "A1");
    EXPECT_EQ(u8(row.entry.Edit_Custo1), "山田太郎");
    EXPECT_EQ(u8(row.entry.Edit_Zip), "100-0005");
    EXPECT_EQ(u8(row.entry.Edit_G1), "りんご");
    // With two goods lines, the first shows the first item by name and the second sums up the
    // three items that did not fit.
    EXPECT_EQ(u8(row.entry.Edit_G2), "他3点");
    // The delivery-date cell is filled only on the second row, yet it reaches the slip, split into
    // two fields.
    EXPECT_EQ(u8(row.entry.Edit_de_date1) + "/" + u8(row.entry.Edit_de_date2), "12/24");
}

// One goods case: items as UTF-8 names with quantities, the number of goods lines allowed, and the
// text each line should hold.
struct GoodsCase {
    const char* name;
    std::vector<std::pair<const char*, int>> items;
    std::size_t lines;
    std::vector<const char*> expected;
};

const GoodsCase kGoods[] = {
    {"an item a line, the quantity after the name",
     {{"りんご", 1}, {"みかん", 3}},
     3,
     {"りんご", "みかん×3"}},
    {"a long name continued on the next line while all fit",
     {{"とてもながいなまえのしょうひんです", 1}, {"みかん", 1}},
     3,
     {"とてもながいなまえのしょ", "うひんです", "みかん"}},
    {"a long name shortened when continuing it leaves no room",
     {{"とてもながいなまえのしょうひんです", 1}, {"みかん", 1}, {"ぶどう", 1}},
     3,
     {"とてもながいなまえのし…", "みかん", "ぶどう"}},
    {"the items that do not fit summed up on the last line",
     {{"りんご", 1}, {"みかん", 1}, {"ぶどう", 1}, {"なし", 1}},
     3,
     {"りんご", "みかん", "他2点"}},
    {"items without a name are no goods", {{"", 1}, {"りんご", 1}}, 2, {"りんご"}},
};

TEST(Goods, SeveralItemsFillTheGoodsLinesAsAPersonWouldWriteThem) {
    for (const GoodsCase& c : kGoods) {
        SCOPED_TRACE(c.name);
        std::vector<batch::goods::Item> items;
        for (const auto& [name, quantity] : c.items)
            items.push_back({cp932::fromUtf8(name), quantity});
        // A width of 24 bytes holds twelve full-width kana, which is the continued name's first
        // line. The shortened form is eleven kana plus the ellipsis, also 24 bytes.
        const std::vector<std::string> lines = batch::goods::linesFor(items, c.lines, 24);
        std::vector<std::string> got;
        for (const std::string& l : lines) {
            // Checked on the Shift-JIS bytes, before conversion.
            EXPECT_LE(l.size(), 24u);
            got.push_back(u8(l));
        }
        EXPECT_EQ(got, std::vector<std::string>(c.expected.begin(), c.expected.end()));
    }
}

} // namespace
