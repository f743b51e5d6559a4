// The kinds of column and the memory of the user's corrections.
#include "batch/mapping.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using batch::Column;
using C = batch::Column;

// Walks every kind from 0 up to kColumnKinds, so it relies on the kinds being numbered without
// gaps. A kind whose key is missing, is shared with another kind or does not parse back to the
// same kind fails here.
TEST(Mapping, KeysRoundTripForEveryKind) {
    for (int i = 0; i < batch::kColumnKinds; ++i) {
        const auto c = static_cast<Column>(i);
        EXPECT_EQ(batch::columnFromKey(batch::columnKey(c)), c);
    }
}

class MappingMemoryTest : public ::testing::Test {
protected:
    // Each test gets its own directory, named from the run's random seed and the test's name, so
    // tests run side by side or repeated never read one another's file. SetUp creates the
    // directory and TearDown deletes it with everything inside.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("mivo_batch_mapping_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The file takes the name the class itself uses, so the tests read and edit the very file that
    // remember writes.
    std::filesystem::path file = dir / std::string(batch::MappingMemory::kFileName);
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(MappingMemoryTest, ACorrectionIsRecalledForTheSameHeadingSetInAnyOrder) {
    // The file does not exist yet, so the first recall has nothing to find.
    const batch::MappingMemory memory(file);
    const std::vector<std::string> header = {"受付", "宛先", "〒", "所在地"};
    EXPECT_FALSE(memory.recall(header));
    // With nothing remembered, mappingFor falls back to recognising the headings alone: the two
    // unfamiliar headings become Ignore, 〒 becomes Zip and 所在地 becomes Address1.
    EXPECT_EQ(batch::mappingFor(memory, header),
              (batch::Mapping{C::Ignore, C::Ignore, C::Zip, C::Address1}));

    const batch::Mapping corrected = {C::OrderNumber, C::Name, C::Zip, C::Address1};
    memory.remember(header, corrected);
    const std::vector<std::string> other = {"受付", "宛先", "〒", "所在地2"};
    // This set differs from the first in one heading only, so it must get an entry of its own
    // rather than overwrite the first.
    memory.remember(other, {C::Ignore, C::Company, C::Zip, C::Address2});

    // A fresh object on the same path shows that the correction reached the disk and that
    // mappingFor prefers it to recognition.
    EXPECT_EQ(batch::mappingFor(batch::MappingMemory(file), header), corrected);
    EXPECT_EQ(memory.recall(other), (batch::Mapping{C::Ignore, C::Company, C::Zip, C::Address2}));
    // Three of the four headings form a different set, so a stored set is not matched by a subset
    // of it.
    EXPECT_FALSE(memory.recall({"受付", "宛先", "〒"}));
    // The same columns in another order: each heading keeps its kind.
    EXPECT_EQ(memory.recall({"所在地", "〒", "受付", "宛先"}),
              (batch::Mapping{C::Address1, C::Zip, C::OrderNumber, C::Name}));

    // Beside the program's other files: Shift-JIS, CR LF, readable.
    std::string content;
    ASSERT_TRUE(mivo::readWholeFile(file, content));
    // The headings are stored in an order other than the columns' order, and the Columns line
    // follows that stored order. That is why the reordered recall above still pairs each heading
    // with its own kind. The text is compared after conversion with fromUtf8, so the file holds
    // Shift-JIS bytes.
    EXPECT_NE(content.find(cp932::fromUtf8("Headers=〒|受付|宛先|所在地\r\n")), std::string::npos)
        << content;
    EXPECT_NE(content.find("Columns=zip,order,name,addr1\r\n"), std::string::npos);
}

TEST_F(MappingMemoryTest, AnyHeadingIsRecalledAndWritesNoLineOfItsOwn) {
    const std::vector<std::vector<std::string>> sets = {
        {"氏名\n[csv_0000000000000000]\nColumns=zip", "郵便番号"},
        {"\"お届け先\"\"住所\"", "'単引用符'", " 前後の空白 ", "a|b", "100%", "x=y;z"},
        {"\xEF\xBB\xBF氏名", "bad \xFF\xFE bytes", "\xE3\x81", "😀 絵文字", "", ""},
        {"\r", "\t", "～〜－−", "髙﨑①"},
    };
    const batch::MappingMemory memory(file);
    for (const auto& header : sets) {
        // Every set gets Name first and Tel last with Ignore between, so a heading that is lost or
        // shifted while saving shows up as a wrong kind.
        batch::Mapping m(header.size(), C::Ignore);
        m.front() = C::Name;
        m.back() = C::Tel;
        memory.remember(header, m);
    }
    for (const auto& header : sets) {
        batch::Mapping m(header.size(), C::Ignore);
        m.front() = C::Name;
        m.back() = C::Tel;
        EXPECT_EQ(memory.recall(header), m) << header.front();
    }
    std::string content;
    ASSERT_TRUE(mivo::readWholeFile(file, content));
    std::size_t lines = 0, sections = 0;
    // Counts CR LF pairs. Each entry must take exactly three lines (section, Headers, Columns), so
    // any CR, LF or CR LF inside a heading has to be stored in some other form.
    for (std::size_t at = 0; (at = content.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    // A section other than the first starts right after a newline, so "\n[" appears once fewer
    // than there are entries. The heading that imitates a section line must not add to that count.
    for (std::size_t at = 0; (at = content.find("\n[", at)) != std::string::npos; ++at)
        ++sections;
    // For these four sets that gives 12 CR LF pairs and 3 section starts.
    EXPECT_EQ(lines, 3 * sets.size()) << content;
    EXPECT_EQ(sections + 1, sets.size()) << content;
}

TEST_F(MappingMemoryTest, RandomHeadingSetsAreAllRecalled) {
    // Headings made of the bytes that break line-based files, in any mix.
    const std::vector<std::string> pieces = {"\r",
                                             "\n",
                                             "\r\n",
                                             "\"",
                                             "'",
                                             "|",
                                             "%",
                                             "%41",
                                             "[",
                                             "]",
                                             "=",
                                             ";",
                                             " ",
                                             "\t",
                                             "\xFF",
                                             "\xE3\x81",
                                             "\xEF\xBB\xBF",
                                             "氏名",
                                             "ｶﾅ",
                                             "😀",
                                             "～",
                                             "\x81\x40",
                                             "a",
                                             "\x7F",
                                             std::string(1, '\0')};
    // The fixed seed and a linear congruential step make every run draw the same 60 sets, so any
    // failure can be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<std::pair<std::vector<std::string>, batch::Mapping>> sets;
    for (int n = 0; n < 60; ++n) {
        // Each set has one to five headings, and each heading is built from zero to five pieces.
        // As a result, empty headings, duplicate headings within one set and the same set drawn
        // twice all occur.
        std::vector<std::string> header(1 + next() % 5);
        batch::Mapping mapping;
        for (std::string& h : header) {
            for (std::uint32_t k = next() % 6; k > 0; --k)
                h += pieces[next() % pieces.size()];
            // Any kind may land on any column, including kinds repeated within one mapping.
            mapping.push_back(static_cast<Column>(next() % batch::kColumnKinds));
        }
        sets.emplace_back(header, mapping);
    }
    const batch::MappingMemory memory(file);
    for (const auto& [header, mapping] : sets)
        memory.remember(header, mapping);
    for (const auto& [header, mapping] : sets) {
        const auto recalled = memory.recall(header);
        // A set drawn twice holds the later mapping.
        const auto last = std::find_if(sets.rbegin(), sets.rend(),
                                       [&](const auto& s) { return s.first == header; });
        // find_if always succeeds here because header itself is among the sets, so last never
        // equals rend.
        EXPECT_EQ(recalled, last->second);
    }
}

TEST_F(MappingMemoryTest, AnEntryWrittenInTheFilesOrderIsStillRecalled) {
    // The entry that a save of earlier versions wrote for these headings.
    const std::vector<std::string> header = {"氏名", "郵便番号", "住所"};
    // The three headings in file order, joined by tabs and followed by one more byte and the digit
    // 3. This text is hashed below into the section name.
    std::string joined = "氏名\t郵便番号\t住所\x1F"
                         "3";
    // Each byte is xored into the hash, which is then multiplied by a fixed prime. The result is
    // printed as 16 hex digits after csv_ to give the section name of that entry.
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : joined)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char section[32];
    std::snprintf(section, sizeof section, "csv_%016llx", static_cast<unsigned long long>(h));
    // The entry lists its headings in file order, not in the order new entries use. Recall must
    // still find the entry and read its Columns in that order.
    mivo::writeFileAtomically(file, "[" + std::string(section) + "]\r\n" +
                                        cp932::fromUtf8("Headers=氏名|郵便番号|住所\r\n") +
                                        "Columns=company,zip,addr2\r\n");
    EXPECT_EQ(batch::MappingMemory(file).recall(header),
              (batch::Mapping{C::Company, C::Zip, C::Address2}));
}

TEST_F(MappingMemoryTest, AnEntryThatNoLongerFitsItsHeaderIsNotUsed) {
    const batch::MappingMemory memory(file);
    const std::vector<std::string> header = {"氏名", "郵便番号"};
    memory.remember(header, {C::Name, C::Zip});
    std::string content;
    ASSERT_TRUE(mivo::readWholeFile(file, content));
    for (const char* broken : {"Columns=name\r\n", "Columns=name,nonsense\r\n"}) {
        std::string edited = content;
        // Overwrites the Columns line that remember wrote, which is expected to be exactly
        // name,zip with CR LF. One broken value has too few kinds and the other has a key that
        // names no kind.
        edited.replace(edited.find("Columns="), std::string("Columns=name,zip\r\n").size(), broken);
        mivo::writeFileAtomically(file, edited);
        // The same object sees the edit, so recall goes by the file's current content. An entry
        // whose kinds do not fit its headings yields nothing rather than a partial mapping.
        EXPECT_FALSE(memory.recall(header)) << broken;
        // mappingFor then recognises the headings afresh, which here gives Name and Zip again.
        EXPECT_EQ(batch::mappingFor(memory, header), (batch::Mapping{C::Name, C::Zip}));
    }
}

TEST_F(MappingMemoryTest, AFileEndingInALoneCrTakesACorrection) {
    // This file uses lone CR endings throughout, including at its end, and the new entry must
    // still be found afterwards.
    const std::string before = "[other]\rColumns=name\r";
    mivo::writeFileAtomically(file, before);
    const batch::MappingMemory memory(file);
    const std::vector<std::string> header = {"氏名", "郵便番号"};
    memory.remember(header, {C::Zip, C::Name});
    EXPECT_EQ(memory.recall(header), (batch::Mapping{C::Zip, C::Name}));
    std::string content;
    ASSERT_TRUE(mivo::readWholeFile(file, content));
    // The earlier text stays byte for byte at the start, so remember keeps what it finds rather
    // than rewriting it in its own line endings.
    EXPECT_EQ(content.substr(0, before.size()), before);
}
