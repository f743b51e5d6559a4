// mivo_history.ini as people write it, and the settings that are refused.
#include "history/store.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Each test gets a fresh folder made by mkdtemp, and the destructor removes it with everything in
// it.
class SettingsFolder : public ::testing::Test {
protected:
    SettingsFolder() {
        std::string pattern = (fs::temp_directory_path() / "mivo-settings-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~SettingsFolder() override { fs::remove_all(folder); }
    // The file is written in binary and replaced on each call, so BOMs, CR bytes and Shift-JIS
    // bytes reach the reader unchanged, and each case sees only its own bytes.
    void write(const std::string& bytes) {
        std::ofstream(folder / history::kHistorySettingsName, std::ios::binary) << bytes;
    }
    fs::path folder;
};

// The UTF-8 byte order mark.
const std::string kBom = "\xEF\xBB\xBF";
// The URL has no password, so the URL that is read back can be compared as it stands.
const std::string kUrl = "postgresql://mivo@db.example:5432/mivo";

TEST_F(SettingsFolder, ReadsTheFileAsPeopleWriteIt) {
    struct Case {
        const char* what;
        std::string bytes;
        // The expected desk is in UTF-8 even when the file stores it in Shift-JIS, so the reader
        // must convert it.
        std::string desk; // UTF-8
    } cases[] = {
        {"as the guide shows it", "[History]\r\nUrl=" + kUrl + "\r\nDesk=端末A\r\n", "端末A"},
        {"with a BOM", kBom + "Url=" + kUrl + "\nDesk=端末A\n", "端末A"},
        {"keys in capitals", "URL=" + kUrl + "\nDESK=端末A", "端末A"},
        {"keys in small letters", "url=" + kUrl + "\ndesk=端末A", "端末A"},
        {"blanks around =", "  Url =\t" + kUrl + "  \r\n Desk\t=  端末A \r\n", "端末A"},
        {"ideographic spaces", "Url　=　" + kUrl + "\nDesk　=　端末A　", "端末A"},
        {"old Mac line ends, comments", "; Url=postgresql://old/x\r# x\rUrl=" + kUrl + "\r", ""},
        {"Shift-JIS", "Url=" + kUrl + "\r\nDesk=" + cp932::fromUtf8("机B") + "\r\n", "机B"},
        // ﾀﾞ is C0 DE in Shift-JIS: a check of lead bytes alone took it for UTF-8.
        {"Shift-JIS ﾀﾞ", "Url=" + kUrl + "\r\nDesk=" + cp932::fromUtf8("ﾀﾞ2") + "\r\n", "ﾀﾞ2"},
    };
    // Every case must give kUrl. In the old Mac case the commented Url line is skipped and there
    // is no Desk line, so the desk is empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        const history::HistorySettings s = history::readHistorySettings(folder);
        EXPECT_EQ(s.url, kUrl);
        EXPECT_EQ(s.desk, c.desk);
    }
}

// Each case must throw a message that begins with the file's path, a space and the given text. It
// must also make openHistory throw without creating a local history file.
TEST_F(SettingsFolder, AFileThatGivesNoUrlOrNoTextIsAnErrorNamingIt) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"no Url line", "Desk=端末A\r\n", "に Url= の行がありません"},
        {"a misspelt key", "Uri=" + kUrl + "\r\n", "に Url= の行がありません"},
        {"commented out", "; Url=" + kUrl + "\r\n", "に Url= の行がありません"},
        {"an empty Url", "Url= \r\nDesk=端末A\r\n", "の Url= が空です"},
        {"an empty file", "", "に Url= の行がありません"},
        {"a BOM alone", kBom, "に Url= の行がありません"},
        {"a Shift-JIS name after a BOM",
         kBom + "Url=" + kUrl + "\r\nDesk=" + cp932::fromUtf8("机B") + "\r\n",
         "の 2 行目に UTF-8 として読めない文字があります"},
        {"neither UTF-8 nor Shift-JIS", "Url=" + kUrl + "\nDesk=\x80\xFF\n",
         "の 2 行目が UTF-8 としても Shift-JIS としても読めません"},
        {"UTF-16", "\xFF\xFEU\0r\0l\0=\0"s, "は UTF-16 で保存されていて読めません"},
    };
    // The full path is what each message must begin with.
    const std::string file = (folder / history::kHistorySettingsName).string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        try {
            history::readHistorySettings(folder);
            ADD_FAILURE() << "read";
        } catch (const history::HistoryError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(file + " " + c.says)) << e.what();
        }
        // Nor does the desk fall back to a history file of its own.
        EXPECT_THROW(history::openHistory(folder), history::HistoryError);
        // A history file here would mean the desk silently used a history of its own instead of
        // the server.
        EXPECT_FALSE(fs::exists(folder / history::kHistoryFileName));
    }
}

// With no settings file at all, the URL is empty and openHistory creates and uses the desk's own
// history file.
TEST_F(SettingsFolder, WithoutTheFileTheDeskKeepsItsOwnHistory) {
    EXPECT_EQ(history::readHistorySettings(folder).url, "");
    EXPECT_NE(history::openHistory(folder), nullptr);
    EXPECT_TRUE(fs::exists(folder / history::kHistoryFileName));
}

// A desk name given as Shift-JIS bytes is rejected before any history file is created.
TEST_F(SettingsFolder, ADeskNameThatIsNotUtf8IsRefused) {
    history::OpenOptions o;
    o.desk = cp932::fromUtf8("ﾀﾞｲ2");
    try {
        history::openHistory(folder, o);
        ADD_FAILURE() << "opened";
    } catch (const history::HistoryError& e) {
        EXPECT_NE(std::string(e.what()).find("が UTF-8 の文字ではありません"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(fs::exists(folder / history::kHistoryFileName));
}

} // namespace

namespace {

// A URL that cannot be used is quoted in the message, its password never.
TEST(ServerUrl, AUrlThatCannotBeReadIsQuotedWithItsPasswordMasked) {
    // Each URL must be rejected with its reason, end with ": " followed by the masked URL, and
    // leave no part of the password anywhere in the message.
    struct Case {
        std::string url;
        const char* says;
        std::string quoted;
    } cases[] = {
        {"http://mivo:s3cr3t@db/mivo", "の形で書いてください", "http://mivo:****@db/mivo"},
        {"host=db password=s3cr3t", "の形で書いてください", "host=db password=****"},
        {"postgresql://mivo:s3cr3t@db/mivo?bogus=1", "を読めません",
         "postgresql://mivo:****@db/mivo?bogus=1"},
        {"postgresql://mivo@db/mivo?password=s3cr3t&bogus=1", "を読めません",
         "postgresql://mivo@db/mivo?password=****&bogus=1"},
        // An "@" of the password not percent-encoded, and a percent sign libpq quotes back.
        {"postgresql://mivo:s3@cr3t@db/mivo?bogus=1", "を読めません",
         "postgresql://mivo:****@db/mivo?bogus=1"},
        {"postgresql://mivo:s3cr3t%zz@db/mivo", "を読めません", "postgresql://mivo:****@db/mivo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        history::OpenOptions o;
        o.url = c.url;
        try {
            history::openPostgresHistory(c.url, o);
            ADD_FAILURE() << "opened";
        } catch (const history::HistoryError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            EXPECT_TRUE(what.ends_with(": " + c.quoted)) << what;
            // Searching for "cr3t" also catches the part of a password that an unencoded "@"
            // splits off, as in "s3@cr3t".
            EXPECT_EQ(what.find("cr3t"), std::string::npos) << what;
        }
    }
}

} // namespace
