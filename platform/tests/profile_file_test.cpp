/*
 * Tests ProfileFile, an INI reader and writer working on CP932 bytes. The static lookup, withValue
 * and withValues work on file contents held in a string; the instance methods read and write a
 * file on disk. Section and key names match without regard to case or surrounding blanks, and a
 * write changes only the affected line or adds one. The on-disk tests use the fixtures' temporary
 * folder and file-size limit to make writes fail, then check that the old file is still there
 * unchanged.
 */
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/profile_file.h"

#include "file_fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using mivo::ProfileFile;
using namespace fixtures;
using namespace std::string_literals;
namespace fs = std::filesystem;

// Blanks around section names, keys and unquoted values are ignored. A value loses one matching
// pair of double or single quotes, keeping the blanks inside them, but an unclosed quote stays as
// text. A line without '=' holds no key.
TEST(ProfileLookup, MatchingRules) {
    const std::string content = "; comment\r\n"
                                "[Other]\r\nKey=other\r\n"
                                " [ MV_duzidorPRN ] \r\n"
                                "  addr_FONT  =  2  \r\n"
                                "Quoted=\"  spaced  \"\r\n"
                                "Single='x'\r\n"
                                "Half=\"open\r\n"
                                "Empty=\r\n"
                                "noequals\r\n"
                                "[Third]\r\nE_ZIP=wrong\r\n";
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"mv_DUZIDORprn", "Addr_Font", "2"},
        {"mv_DUZIDORprn", "quoted", "  spaced  "},
        {"mv_DUZIDORprn", "Single", "x"},
        {"mv_DUZIDORprn", "Half", "\"open"},
        {"mv_DUZIDORprn", "Empty", ""},
        {"mv_DUZIDORprn", "E_ZIP", std::nullopt}, // belongs to another section
        {"mv_DUZIDORprn", "noequals", std::nullopt},
        {"Missing", "Key", std::nullopt},
        {"other", "KEY", "other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileFile::lookup(content, c.section, c.key), c.value)
            << c.section << "/" << c.key;
}

// Values are capped at 2047 bytes. When that cut would split a two-byte character, the cap drops
// to 2046: 1500 two-byte kanji stop after 1023 whole characters, that is 2046 bytes.
TEST(ProfileLookup, LongValueIsCutAtACharacterBoundary) {
    std::string longAscii(3000, 'a');
    EXPECT_EQ(ProfileFile::lookup("[s]\r\nk=" + longAscii + "\r\n", "s", "k")->size(), 2047u);
    std::string kanji;
    for (int i = 0; i < 1500; ++i)
        kanji += "\x93\x8C"; // 東
    EXPECT_EQ(ProfileFile::lookup("[s]\r\nk=" + kanji, "s", "k")->size(), 2046u);
}

TEST(ProfileLookup, SectionNamesMixingWidthsMatchByteForByte) {
    // 着払い　　　ﾕ00763 and a neighbour that differs only in its half-width katakana byte.
    const std::string a = cp932::fromUtf8("着払い　　　ﾕ00763");
    const std::string b = cp932::fromUtf8("着払い　　　ｱ00763");
    const std::string content = "[" + b + "]\r\nk=b\r\n[" + a + "]\r\nk=a\r\n";
    // Section b comes first in the content, so a match that treated the two names as equal would
    // give "b" for a as well.
    EXPECT_EQ(ProfileFile::lookup(content, a, "k"), "a");
    EXPECT_EQ(ProfileFile::lookup(content, b, "k"), "b");
    // Trail bytes are not case-folded: ア (83 41) and Ab-like 83 61 are different characters.
    EXPECT_EQ(ProfileFile::lookup("[\x83\x61]\r\nk=v\r\n"s, "\x83\x41"s, "k"), std::nullopt);
}

// A found key is rewritten as the caller spells it, with value "new" and no old blanks. The line
// end that line had stays, as do the bare LF before it and all other lines.
TEST(ProfileWrite, RewritesOneLineAndKeepsEverythingElse) {
    const std::string content = "; keep me\r\n[A]\r\nx=1\n  Key = old \r\ny=2\r\n\r\n[B]\r\nz=3";
    EXPECT_EQ(ProfileFile::withValue(content, "a", "KEY", "new"),
              "; keep me\r\n[A]\r\nx=1\nKEY=new\r\ny=2\r\n\r\n[B]\r\nz=3");
    // A new key goes after the section's last line, before the blank line.
    EXPECT_EQ(ProfileFile::withValue(content, "A", "w", "9"),
              "; keep me\r\n[A]\r\nx=1\n  Key = old \r\ny=2\r\nw=9\r\n\r\n[B]\r\nz=3");
    // A file without final line end gets one before the added key.
    EXPECT_EQ(ProfileFile::withValue(content, "B", "q", ""),
              "; keep me\r\n[A]\r\nx=1\n  Key = old \r\ny=2\r\n\r\n[B]\r\nz=3\r\nq=\r\n");
    // With no matching section, a new one is appended with CR LF endings. Content that lacks a
    // final line end gets one first.
    EXPECT_EQ(ProfileFile::withValue("", "S", "k", "v"), "[S]\r\nk=v\r\n");
    EXPECT_EQ(ProfileFile::withValue("[T]\r\nk=1", "S", "k", "v"), "[T]\r\nk=1\r\n[S]\r\nk=v\r\n");
}

TEST(ProfileWrite, AnyLineEndAnywhereKeepsEveryOtherByte) {
    // A file edited by hand or cut short may end its lines with CR, LF or CR LF, the last byte
    // included; writing a key changes that key's line or adds one, nothing else.
    struct Case {
        // Lines that are added always end in CR LF, whatever the file uses, while existing lines
        // keep their own CR, LF or CR LF.
        std::string content, expected;
    } cases[] = {
        {"[S]\rK=1\r", "[S]\rK=2\r"},
        {"[S]\rX=1\r", "[S]\rX=1\rK=2\r\n"},
        {"[S]\r", "[S]\rK=2\r\n"},
        {"\r", "\r[S]\r\nK=2\r\n"},
        {"[S]\nK=1\r\n\r", "[S]\nK=2\r\n\r"},
        {"[S]\r\rK=1\r", "[S]\r\rK=2\r"},
        {"[S]\n\rX=1\n", "[S]\n\rX=1\nK=2\r\n"},
        {"[T]\rK=1\r", "[T]\rK=1\r[S]\r\nK=2\r\n"},
        {"[S]\rX=1\r[T]\r", "[S]\rX=1\rK=2\r\n[T]\r"},
    };
    // Each expected output must also read back, so lookup has to accept every mix of line ends
    // that withValue leaves in place.
    for (const auto& c : cases) {
        EXPECT_EQ(ProfileFile::withValue(c.content, "S", "K", "2"), c.expected) << c.content;
        EXPECT_EQ(ProfileFile::lookup(c.expected, "S", "K"), "2") << c.content;
    }
}

// withValues on a list must equal applying withValue pair by pair. The keys include one given
// twice in different case (b, then B, which wins), one with blanks around it, and an empty value.
// The contents include a matching section that appears twice in different case.
TEST(ProfileWrite, SeveralKeysInOneScanAsKeyByKey) {
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"b", "2"}, {"new1", "x"}, {" A ", "1"}, {"new2", ""}, {"B", "22"}};
    const std::string contents[] = {
        "",
        "[T]\r\nb=0",
        "[S]",
        "[S]\r\na=old\r\n; b=comment\r\nb=old\n\r\n[T]\r\nb=t\r\n",
        "x\r\n[s]\r\nB = old\r\nrest\r\n[S]\r\na=second\r\n",
        "[S]\r\nc=3\r\n\r\n\r\n[U]\r\n",
        "[S]\r\nb=1\r\na=2", // no final line end
    };
    for (const std::string& content : contents) {
        std::string keyByKey = content;
        for (const auto& [key, value] : keys)
            keyByKey = ProfileFile::withValue(keyByKey, "S", key, value);
        EXPECT_EQ(ProfileFile::withValues(content, "S", keys), keyByKey) << content;
    }
}

// Before the file exists, reads return the caller's defaults, and reading does not create the
// file.
TEST(ProfileFileOnDisk, DefaultsAndIntegers) {
    TempDir dir;
    ProfileFile ini(dir.path() / "mivo_DUZIDOR.ini");
    EXPECT_EQ(ini.readString("s", "k", "def"), "def"); // no file
    EXPECT_EQ(ini.readInteger("s", "k", -1), -1);
    EXPECT_FALSE(fs::exists(ini.path()));

    spit(ini.path(),
         "[s]\r\ndec=42\r\nneg=-7\r\nhex=0x1F\r\ndollar=$1F\r\ntext=abc\r\nsp= 12 \r\n");
    // Text that is no integer here, including the $-prefixed hex, and a missing key give the
    // default 5. Blanks around the digits and 0x hex are accepted.
    struct Case {
        const char* key;
        int value;
    } cases[] = {{"dec", 42}, {"neg", -7}, {"hex", 31}, {"dollar", 5},
                 {"text", 5}, {"sp", 12},  {"none", 5}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.readInteger("s", c.key, 5), c.value) << c.key;
}

TEST(ProfileFileOnDisk, WriteCreatesAndRoundTrips) {
    TempDir dir;
    ProfileFile ini(dir.path() / "mivo_a500.ini");
    const std::string section = cp932::fromUtf8("元払い(B)　ﾕ00712");
    ini.writeInteger(section, "PrnNoIndex", 3);
    ini.writeString(section, "mvPrn_Top", "");
    ini.writeString(section, "PrnName", cp932::fromUtf8("プリンタ"));
    EXPECT_EQ(ini.readInteger(section, "prnnoindex", 0), 3);
    EXPECT_TRUE(ini.hasKey(section, "mvPrn_Top"));
    EXPECT_EQ(ini.readString(section, "mvPrn_Top", "0"), "");
    EXPECT_FALSE(ini.hasKey(section, "mvPrn_Left"));
    // A new file holds the section once, with the keys in call order and CR LF endings. An empty
    // value still counts as a present key.
    EXPECT_EQ(slurp(ini.path()), "[" + section + "]\r\nPrnNoIndex=3\r\nmvPrn_Top=\r\nPrnName=" +
                                     cp932::fromUtf8("プリンタ") + "\r\n");
}

TEST(ProfileFileOnDisk, FailedWriteNamesThePathAndKeepsTheOldFile) {
    // A file-size limit makes the write fail like a full disk, for root as well.
    TempDir dir;
    ProfileFile ini(dir.path() / "mivo_DUZIDOR.ini");
    ini.writeString("s", "k", "old");
    {
        // 64 bytes is less than the 1000-byte value, so the write fails with a FileError carrying
        // the path, also in its message.
        const FileSizeLimit limit(64);
        try {
            ini.writeString("s", "k", std::string(1000, 'n'));
            ADD_FAILURE() << "expected a write error";
        } catch (const mivo::FileError& e) {
            EXPECT_EQ(e.path(), ini.path());
            EXPECT_NE(std::string(e.what()).find(ini.path().string()), std::string::npos);
        }
    }
    // The failed write did not touch the file's previous content.
    EXPECT_EQ(slurp(ini.path()), "[s]\r\nk=old\r\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// writeStrings has to change all listed keys in one write or none of them.
TEST(ProfileFileOnDisk, FailedWriteOfSeveralKeysLeavesTheWholeOldSection) {
    TempDir dir;
    ProfileFile ini(dir.path() / "mivo_a500.ini");
    const std::string old = "[s]\r\nPrnName=Q1\r\nPrnNoIndex=1\r\nmvPrn_Top=0\r\n";
    spit(ini.path(), old);
    {
        // Room for the first key's new value alone, not for all of them: key by key, the
        // section would end half new.
        const FileSizeLimit limit(old.size() + 2);
        EXPECT_THROW(ini.writeStrings("s", {{"PrnName", "Q2"},
                                            {"PrnNoIndex", "12"},
                                            {"mvPrn_Top", "-120"},
                                            {"mvPrn_Left", "35"}}),
                     mivo::FileError);
    }
    EXPECT_EQ(slurp(ini.path()), old);
    // With no limit, a smaller list succeeds: a listed key is updated in place, an unknown one is
    // appended at the section's end, and unlisted keys keep their values.
    ini.writeStrings("s", {{"PrnName", "Q2"}, {"mvPrn_Left", "35"}});
    EXPECT_EQ(slurp(ini.path()),
              "[s]\r\nPrnName=Q2\r\nPrnNoIndex=1\r\nmvPrn_Top=0\r\nmvPrn_Left=35\r\n");
}

// When every listed value already matches, in any order, writeStrings does not write the file at
// all.
TEST(ProfileFileOnDisk, WritingTheValuesAFileHoldsLeavesItAlone) {
    TempDir dir;
    ProfileFile ini(dir.path() / "mivo_DUZIDOR.ini");
    spit(ini.path(), "[s]\r\nk=v\r\nn=1\r\n");
    struct stat before {};
    ASSERT_EQ(::stat(ini.path().c_str(), &before), 0);
    ini.writeStrings("s", {{"n", "1"}, {"k", "v"}});
    struct stat after {};
    ASSERT_EQ(::stat(ini.path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // a replacement would be a new file

    // One changed value, or a file not there yet, is written.
    ini.writeStrings("s", {{"n", "1"}, {"k", "w"}});
    EXPECT_EQ(slurp(ini.path()), "[s]\r\nk=w\r\nn=1\r\n");
    ProfileFile fresh(dir.path() / "new.ini");
    fresh.writeStrings("s", {});
    EXPECT_TRUE(fs::exists(fresh.path()));
}

TEST(ProfileFileOnDisk, FailedWriteIntoAFolderThatIsAFile) {
    // Works as root too: the "folder" is a plain file, so nothing can be created in it.
    TempDir dir;
    spit(dir.path() / "notadir", "x");
    ProfileFile ini(dir.path() / "notadir" / "mivo_DUZIDOR.ini");
    EXPECT_THROW(ini.writeString("s", "k", "v"), mivo::FileError);
    // The plain file standing in the folder's place is left as it was.
    EXPECT_EQ(slurp(dir.path() / "notadir"), "x");
}

// Bytes that are not valid CP932, such as a lead byte before ']' or at the very end, are kept as
// they are in section names and values. Writing one section leaves such bytes in other sections
// intact.
TEST(ProfileFileOnDisk, InvalidShiftJisNeverCrashes) {
    TempDir dir;
    ProfileFile ini(dir.path() / "bad.ini");
    spit(ini.path(), "[s\x82]\r\nk=\x82\r\n[s]\r\nk=ok\x81\r\n[t]\r\nv=\xFF\xFE\x82"s);
    EXPECT_EQ(ini.readString("s", "k", "d"), "ok\x81"s);
    EXPECT_EQ(ini.readString("s\x82"s, "k", "d"), "\x82"s);
    EXPECT_EQ(ini.readString("t", "v", "d"), "\xFF\xFE\x82"s);
    ini.writeString("t", "v", "fine");
    EXPECT_EQ(ini.readString("s", "k", "d"), "ok\x81"s);
}
