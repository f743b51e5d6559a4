#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "printer/registration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::filesystem::path folderOf(const QTemporaryDir& dir) {
    return dir.path().toStdString();
}

const std::string kSection = cp932::fromUtf8("元払い(B)　ﾕ00712");

} // namespace

TEST(Registration, MissingKeysReadAsZeroEmptyOnesAsEmpty) {
    QTemporaryDir dir;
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
    mivo::saveRegistration(folderOf(dir), kSection, "Q1", {"3", "-12", ""});
    std::string content;
    ASSERT_TRUE(mivo::readWholeFile(mivo::registrationPath(folderOf(dir)), content));
    EXPECT_EQ(content, other + "[" + kSection +
                           "]\r\nPrnName=Q1\r\nPrnNoIndex=3\r\nmvPrn_Top=-12\r\nmvPrn_Left=\r\n");
}
