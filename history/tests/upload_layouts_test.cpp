// The shop systems told by their exports' headings, the upload layouts of tracking numbers as
// golden files, and a slip's shop system and items kept by the history.
#include "history/upload_layouts.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using history::SlipItem;
using history::SlipRecord;

namespace {

// Reads a golden file from MIVO_SOURCE_DIR when it is set, or from the current directory. Binary
// mode keeps CRLF bytes as they are, so the comparison sees every byte.
std::string fixture(const char* name) {
    const char* root = std::getenv("MIVO_SOURCE_DIR");
    std::ifstream in(fs::path(root ? root : ".") / "history/tests/fixtures" / name,
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Items default to none, which is how a record asks for one whole-order line in the Amazon file.
SlipRecord shipped(const char* order, const char* tracking, int day,
                   std::vector<SlipItem> items = {}) {
    SlipRecord r;
    r.orderNumber = order;
    r.tracking = tracking;
    r.shopSystem = "amazon";
    // The slip date is 2026-12-`day`. It is the ship date the layouts write, for example
    // 2026-12-14 in the Amazon file.
    r.slip.DateTimePicker_1 = std::chrono::year{2026} / 12 / day;
    r.printedAt = 1700000000000; // another day: the ship date is the slip's
    r.items = std::move(items);
    return r;
}

// A system is named only when every one of its marks is present after normalisation. The last two
// cases each carry just one mark of a system, or none, and must give an empty name.
TEST(ShopSystem, ToldByHeadingsThatOnlyItsExportCarries) {
    const struct {
        std::vector<std::string> headings;
        const char* system;
    } cases[] = {
        {{"order-id", "order-item-id", "purchase-date", "recipient-name", "ship-postal-code"},
         "amazon"},
        {{"受注番号", "送付先名字", "送付先郵便番号1", "送付先郵便番号2"}, "rakuten"},
        {{"OrderId", "LineId", "ShipLastName", "ShipZipCode"}, "yahoo"},
        {{"Name", "Lineitem quantity", "Lineitem name", "Shipping Zip"}, "shopify"},
        {{"注文ID", "氏(配送先)", "郵便番号(配送先)"}, "base"},
        {{"売上ID", "配送先ID", "配送先 郵便番号"}, "colorme"},
        {{"注文番号", "配送先 氏名", "配送先 郵便番号"}, "stores"},
        // A sheet of the shop's own, or one mark of a system without the other: none.
        {{"注文番号", "お名前", "郵便番号", "住所"}, ""},
        {{"order-id", "recipient-name"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(history::shopSystemOfHeadings(c.headings), c.system) << c.headings[0];
}

TEST(UploadLayout, AmazonShipConfirmationGolden) {
    // The two items of the first record give two lines, the second record gives one whole-order
    // line, and the third is skipped: 3 lines and 1 skipped.
    const std::vector<SlipRecord> records = {
        shipped("250-1234567-7654321", "12345678903", 14,
                {{2, "12345678901234", "りんご", 2}, {3, "23456789012345", "みかん", 1}}),
        shipped("503-7777777-1111111", "123456789013", 15), // items unknown: the whole order
        shipped("", "23456789016", 15),                     // no order to name
    };
    const history::UploadFile f = history::amazonShipConfirmation(records);
    EXPECT_EQ(f.bytes, fixture("amazon_ship_confirmation.txt"));
    EXPECT_EQ(f.lines, 3);
    EXPECT_EQ(f.skipped, 1);
    // The encoding argument does not reach the Amazon layout, so writeUpload returns the same
    // bytes as the direct call.
    EXPECT_EQ(history::writeUpload("amazon", records, history::CsvEncoding::Utf8Bom).bytes,
              f.bytes);
    // A name missing from the layout table is refused with HistoryError, not written as generic.
    EXPECT_THROW(history::writeUpload("nosuch", records, history::CsvEncoding::Utf8Bom),
                 history::HistoryError);
}

TEST(UploadLayout, OfferedForSlipsOfOneSystemThatHasOne) {
    // All three records differ only in shopSystem, so any change in the chosen layout comes from
    // that field alone.
    SlipRecord amazon = shipped("1", "12345678903", 14);
    SlipRecord rakuten = amazon;
    rakuten.shopSystem = "rakuten";
    SlipRecord window = amazon;
    window.shopSystem.clear();
    const struct {
        std::vector<SlipRecord> records;
        const char* layout;
    } cases[] = {
        {{amazon, amazon}, "amazon"},
        {{amazon, window}, "generic"}, // mixed: the generic CSV names them all
        {{rakuten}, "generic"},        // a system without a layout of its own
        {{}, "generic"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(history::uploadLayoutFor(c.records).name, c.layout);
}

// Gives each test its own directory and removes the whole tree afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "mivo-upload-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, which is why the pattern is a writable
        // string.
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// Writes one record with the current schema, then strips the later columns and sets schema_version
// back to 2. Reopening the file must bring it up to date: the old row reads back with no shop
// system or items, and a new row keeps both.
TEST(UploadLayout, TheHistoryKeepsShopSystemAndItemsAlsoInAFileOfTheVersionBefore) {
    TempFolder dir;
    {
        // The inner scope closes this store before sqlite3 changes the file beneath it.
        auto store = history::openSqliteHistory(dir.path);
        std::vector<SlipRecord> job{shipped("old", "", 1)};
        job[0].items.clear();
        store->record(job);
    }
    // The file as the version before left it: without the columns of the later steps.
    sqlite3* db = nullptr;
    sqlite3_open((dir.path / history::kHistoryFileName).c_str(), &db);
    // ASSERT, not EXPECT: if the file could not be rolled back, the checks on the upgrade below
    // would mean nothing.
    ASSERT_EQ(sqlite3_exec(db,
                           "ALTER TABLE slips DROP COLUMN shop_system;"
                           "ALTER TABLE slips DROP COLUMN items;"
                           "ALTER TABLE order_claims DROP COLUMN holder;"
                           "ALTER TABLE order_claims DROP COLUMN lease_until;"
                           "UPDATE meta SET value = '2' WHERE key = 'schema_version'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // This open must upgrade the file it finds at version 2.
    auto store = history::openSqliteHistory(dir.path);
    std::vector<SlipRecord> job{
        shipped("A-1", "", 14, {{2, "X\t1", "名前\nの改行", 3}, {4, "", "", 1}})};
    store->record(job);
    // The list comes newest first: the new A-1 record is all[0], the older one all[1].
    const auto all = store->list({});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].orderNumber, "old");
    EXPECT_TRUE(all[1].shopSystem.empty());
    EXPECT_TRUE(all[1].items.empty());
    const SlipRecord& r = all[0];
    EXPECT_EQ(r.shopSystem, "amazon");
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0].line, 2);
    EXPECT_EQ(r.items[0].itemId, "X 1");
    EXPECT_EQ(r.items[0].name, "名前 の改行");
    EXPECT_EQ(r.items[0].quantity, 3);
    // An item with an empty id and name is still kept, together with its line number.
    EXPECT_EQ(r.items[1].line, 4);
    EXPECT_TRUE(r.items[1].name.empty());
}

} // namespace
