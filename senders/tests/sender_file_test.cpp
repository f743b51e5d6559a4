// The sender file format: what is written, and what any file found in the folder reads as.
#include "senders/sender_file.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace {

using senders::SenderProfile;

// Test texts are written in UTF-8 and turned into the CP932 bytes a sender file holds.
std::string sj(const char* utf8) {
    return cp932::fromUtf8(utf8);
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name keep each test's folder apart. Removing first clears
        // anything a crashed run left behind.
        m_dir =
            std::filesystem::temp_directory_path() /
            ("senders-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // Binary mode writes the bytes exactly, with no line-end translation.
    std::filesystem::path file(const std::string& name, const std::string& bytes) {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        return m_dir / name;
    }
    std::filesystem::path m_dir;
};

TEST(SenderFile, NamesPerTab) {
    EXPECT_EQ(senders::fileName(0), "my0.txt");
    EXPECT_EQ(senders::fileName(9), "my9.txt");
    EXPECT_THROW(senders::fileName(10), std::out_of_range);
}

TEST(SenderFile, EmptyProfileIsFiveEmptyLines) {
    EXPECT_EQ(senders::format({}), "\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(senders::parse("\r\n\r\n\r\n\r\n\r\n"), SenderProfile{});
}

TEST(SenderFile, LineEndsOfEveryKind) {
    const SenderProfile full{{"1", "2", "3", "4", "5"}};
    struct Case {
        const char* name;
        std::string content;
        SenderProfile expected;
    };
    const Case cases[] = {
        {"CR LF", "1\r\n2\r\n3\r\n4\r\n5\r\n", full},
        {"LF only", "1\n2\n3\n4\n5\n", full},
        {"CR only", "1\r2\r3\r4\r5\r", full},
        {"no final line end", "1\r\n2\r\n3\r\n4\r\n5", full},
        {"mixed", "1\n2\r3\r\n4\n5", full},
        {"two lines", "123-4567\r\nabc\r\n", {{"123-4567", "abc", "", "", ""}}},
        {"empty file", "", {}},
        {"lines after the fifth ignored", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n", full},
        {"blank lines keep their place", "\n\nx\n", {{"", "", "x", "", ""}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(senders::parse(c.content), c.expected) << c.name;
}

TEST_F(TempDir, LongTextsRoundTripUnchanged) {
    SenderProfile p;
    p.lines[0] = "123-4567";
    // 3000 bytes is far longer than any real field but still well under kMaxFileBytes, so the text
    // must come back whole.
    p.lines[1] = sj("東京都千代田区") + std::string(3000, 'x') + sj("ビル");
    for (int i = 0; i < 40; ++i)
        p.lines[3] += sj("名");
    // 40 double-byte characters make 80 bytes.
    ASSERT_EQ(p.lines[3].size(), 80u);
    p.lines[4] = sj("ｱｲｳ 03-1234-5678");
    senders::save(m_dir / "my2.txt", p);
    std::string bytes;
    // The file holds exactly what format gives, with nothing added by the atomic write.
    ASSERT_TRUE(mivo::readWholeFile(m_dir / "my2.txt", bytes));
    EXPECT_EQ(bytes, senders::format(p));
    EXPECT_EQ(senders::load(m_dir / "my2.txt"), p);
}

TEST_F(TempDir, BadFilesGiveAMessageNamingTheFile) {
    struct Case {
        const char* name;
        // The fifo and the folder also have empty content, so no file is written for them; they
        // are created just below instead.
        std::string content; // empty: no file at all
        const char* mentions;
    };
    const Case cases[] = {
        {"missing.txt", "", "が見つかりません"},
        {"bad.txt", "123\r\n\x81\x20\r\n", "2 行目"},
        {"huge.txt", std::string(senders::kMaxFileBytes + 1, 'a'), "大きすぎます"},
        // Never opened to wait for a writer, never read as a folder.
        {"fifo.txt", "", "通常のファイルではありません"},
        {"folder.txt", "", "通常のファイルではありません"},
    };
    ASSERT_EQ(::mkfifo((m_dir / "fifo.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(m_dir / "folder.txt");
    for (const Case& c : cases) {
        const auto path = c.content.empty() ? m_dir / c.name : file(c.name, c.content);
        try {
            senders::load(path);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const mivo::FileError& e) {
            const std::string what = e.what();
            // The message must contain the full path, not only the file name.
            EXPECT_NE(what.find(path.string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
        }
    }
}

TEST_F(TempDir, SaveIntoAMissingFolderFailsAndNamesTheFile) {
    // The folder "gone" is never created, so the write cannot succeed.
    const auto path = m_dir / "gone" / "my0.txt";
    try {
        senders::save(path, {});
        ADD_FAILURE() << "saved";
    } catch (const mivo::FileError& e) {
        EXPECT_NE(std::string(e.what()).find(path.string() + " に書き込めません"),
                  std::string::npos);
    }
}

} // namespace
