/*
 * Tests reading and saving the printer registration file and choosing which index to apply when
 * the printer list has moved. Section names are cp932 bytes made with cp932::fromUtf8, and
 * starting files are written with writeFileAtomically.
 */
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "printer/registration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::filesystem::path folderOf(const QTemporaryDir& dir) {
    return dir.path().toStdString();
}

// Section name as the cp932 bytes the file holds.
const std::string kSection = cp932::fromUtf8("元払い(B)　ﾕ00712");

} // namespace

TEST(Registration, MissingKeysReadAsZeroEmptyOnesAsEmpty) {
    QTemporaryDir dir;
    // A missing file and a missing key both read as "0"; a key present with no value reads as
    // empty.
    EXPECT_EQ(mivo::loadRegistration(folderOf(dir), kSection).prnNoIndex, "0") << "no file";
    mivo::writeFileAtomically(mivo::registrationPath(folderOf(dir)),
                              "[" + kSection + "]\r\nmvPrn_Top=\r\nPrnNoIndex=2\r\n");
    const mivo::PrinterRegistration r = mivo::loadRegistration(folderOf(dir), kSection);
    EXPECT_EQ(r.prnNoIndex, "2");
    EXPECT_EQ(r.top, "");
    EXPECT_EQ(r.left, "0");
}

TEST(Registration, SaveWritesTheFourKeysAndKeepsOtherSections) {
    QTemporaryDir dir;
    const std::string other = "[" + cp932::fromUtf8("着払い　　　ﾕ00763") + "]\r\nPrnNoIndex=1\r\n";
    mivo::writeFileAtomically(mivo::registrationPath(folderOf(dir)), other);
    // The new section is appended in CRLF after the other one, which is left as it was, with
    // PrnName written first.
    mivo::saveRegistration(folderOf(dir), kSection, "Q1", {"3", "-12", "", ""});
    std::string content;
    ASSERT_TRUE(mivo::readWholeFile(mivo::registrationPath(folderOf(dir)), content));
    EXPECT_EQ(content, other + "[" + kSection +
                           "]\r\nPrnName=Q1\r\nPrnNoIndex=3\r\nmvPrn_Top=-12\r\nmvPrn_Left=\r\n");
}

TEST(Registration, SaveIntoAFileWhoseLinesEndInALoneCr) {
    QTemporaryDir dir;
    // Lines ending in lone CR: PrnNoIndex is rewritten in place with that ending, and the added
    // keys end in CRLF.
    const std::string before = "[" + kSection + "]\rPrnNoIndex=1\r";
    mivo::writeFileAtomically(mivo::registrationPath(folderOf(dir)), before);
    mivo::saveRegistration(folderOf(dir), kSection, "Q1", {"3", "-12", "", ""});
    std::string content;
    ASSERT_TRUE(mivo::readWholeFile(mivo::registrationPath(folderOf(dir)), content));
    EXPECT_EQ(content,
              "[" + kSection + "]\rPrnNoIndex=3\rPrnName=Q1\r\nmvPrn_Top=-12\r\nmvPrn_Left=\r\n");
}

TEST(Registration, TheRegisteredNameWinsWhenPrintersMovedTheIndex) {
    const std::vector<std::string> now = {"NEW", "P1", "P2", cp932::fromUtf8("PDFファイルに保存")};
    struct Case {
        const char* what;
        std::string index, name, applied;
    };
    // A registered name found in the list gives its position, even over an index past the end. An
    // absent or empty name returns the stored index text unchanged, non-numeric text included.
    const Case cases[] = {
        {"the name is at the index", "2", "P2", "2"},
        {"a queue added in front", "1", "P2", "2"},
        {"the PDF destination moved", "2", cp932::fromUtf8("PDFファイルに保存"), "3"},
        {"the index beyond the list", "7", "P1", "1"},
        {"the named printer is gone: the index", "1", "GONE", "1"},
        {"no name registered: the index", "1", "", "1"},
        {"an index that is no number keeps its error", "abc", "GONE", "abc"},
    };
    for (const Case& c : cases) {
        mivo::PrinterRegistration r;
        r.prnNoIndex = c.index;
        r.prnName = c.name;
        EXPECT_EQ(mivo::registeredIndex(r, now), c.applied) << c.what;
    }
}
