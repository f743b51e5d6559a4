// Header recognition on export layouts as shops' systems write them, and the memory of the
// user's corrections.
#include "batch/mapping.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using batch::Column;
using C = batch::Column;

namespace {

struct Layout {
    const char* name;
    std::vector<std::pair<std::string, Column>> columns;
};

const Layout kLayouts[] = {
    {"cart export: split name, address in parts, numbered and noted headers",
     {{"注文ID", C::Ignore},
      {"注文日時", C::Ignore},
      {"氏名(姓)", C::Name},
      {"氏名(名)", C::Name},
      {"郵便番号", C::Zip},
      {"都道府県", C::Prefecture},
      {"市区町村", C::City},
      {"番地", C::Street},
      {"建物名", C::Building},
      {"電話番号（ハイフンあり）", C::Tel},
      {"商品名", C::Goods},
      {"数量", C::Ignore},
      {"配達希望日", C::DeliveryDate},
      {"配達時間帯", C::TimeSlot}}},
    {"marketplace: buyer and ship-to",
     {{"注文番号", C::Ignore},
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
     {{" 名前 ", C::Name},
      {"〒", C::Zip},
      {"住所", C::Address1},
      {"住所", C::Ignore},
      {"電話", C::Tel},
      {"品名", C::Goods},
      {"備考", C::Ignore},
      {"", C::Ignore}}},
    {"back office: 配送先, several goods columns",
     {{"受注番号", C::Ignore},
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
};

std::vector<std::string> headerOf(const Layout& l) {
    std::vector<std::string> h;
    for (const auto& [name, column] : l.columns)
        h.push_back(name);
    return h;
}

} // namespace

TEST(Mapping, RecognisesExportLayouts) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        const batch::Mapping m = batch::recognise(headerOf(l));
        ASSERT_EQ(m.size(), l.columns.size());
        for (std::size_t i = 0; i < m.size(); ++i)
            EXPECT_EQ(batch::columnLabel(m[i]), batch::columnLabel(l.columns[i].second))
                << "column " << i << " " << l.columns[i].first;
    }
}

TEST(Mapping, KeysRoundTripForEveryKind) {
    for (int i = 0; i < batch::kColumnKinds; ++i) {
        const auto c = static_cast<Column>(i);
        EXPECT_EQ(batch::columnFromKey(batch::columnKey(c)), c);
    }
}

class MappingMemoryTest : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("mivo_batch_mapping_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path file = dir / std::string(batch::MappingMemory::kFileName);
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(MappingMemoryTest, ACorrectionIsRecalledForTheSameHeaderOnly) {
    const batch::MappingMemory memory(file);
    const std::vector<std::string> header = {"受付", "宛先", "〒", "所在地"};
    EXPECT_FALSE(memory.recall(header));
    EXPECT_EQ(batch::mappingFor(memory, header),
              (batch::Mapping{C::Ignore, C::Ignore, C::Zip, C::Ignore}));

    const batch::Mapping corrected = {C::Ignore, C::Name, C::Zip, C::Address1};
    memory.remember(header, corrected);
    const std::vector<std::string> other = {"受付", "宛先", "〒", "所在地2"};
    memory.remember(other, {C::Ignore, C::Company, C::Zip, C::Address2});

    EXPECT_EQ(batch::mappingFor(batch::MappingMemory(file), header), corrected);
    EXPECT_EQ(memory.recall(other), (batch::Mapping{C::Ignore, C::Company, C::Zip, C::Address2}));
    EXPECT_FALSE(memory.recall({"受付", "宛先", "〒"}));

    // Beside the program's other files: Shift-JIS, CR LF.
    std::string content;
    ASSERT_TRUE(mivo::readWholeFile(file, content));
    EXPECT_NE(content.find(cp932::fromUtf8("受付|宛先|〒|所在地\r\n")), std::string::npos);
    EXPECT_NE(content.find("Columns=,name,zip,addr1\r\n"), std::string::npos);
}

TEST_F(MappingMemoryTest, AnEntryThatNoLongerFitsItsHeaderIsNotUsed) {
    const batch::MappingMemory memory(file);
    const std::vector<std::string> header = {"氏名", "郵便番号"};
    memory.remember(header, {C::Name, C::Zip});
    std::string content;
    ASSERT_TRUE(mivo::readWholeFile(file, content));
    for (const char* broken : {"Columns=name\r\n", "Columns=name,nonsense\r\n"}) {
        std::string edited = content;
        edited.replace(edited.find("Columns="), std::string("Columns=name,zip\r\n").size(), broken);
        mivo::writeFileAtomically(file, edited);
        EXPECT_FALSE(memory.recall(header)) << broken;
        EXPECT_EQ(batch::mappingFor(memory, header), (batch::Mapping{C::Name, C::Zip}));
    }
}

TEST_F(MappingMemoryTest, AFileEndingInALoneCrTakesACorrection) {
    const std::string before = "[other]\rColumns=name\r";
    mivo::writeFileAtomically(file, before);
    const batch::MappingMemory memory(file);
    const std::vector<std::string> header = {"氏名", "郵便番号"};
    memory.remember(header, {C::Zip, C::Name});
    EXPECT_EQ(memory.recall(header), (batch::Mapping{C::Zip, C::Name}));
    std::string content;
    ASSERT_TRUE(mivo::readWholeFile(file, content));
    EXPECT_EQ(content.substr(0, before.size()), before);
}
