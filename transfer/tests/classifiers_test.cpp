/*
 * Table tests for the transfer classifiers: zip-or-telephone verdicts on single lines and their
 * display texts, whole-line prefecture names, the character and mark counts of name and address
 * lines, and the count of mail and web marks. Every literal is passed through sj before the call.
 */
#include "transfer/classifiers.h"

#include "sjis_literals.h"

#include <gtest/gtest.h>

using namespace transfer;

// The rows fix the boundary. Hyphenated or eight-digit zips and hyphenated telephone forms decide.
// Seven bare digits, ten bare digits, brackets or inner spaces stay Undecided, and so does the
// empty line.
TEST(ClassifyZipTel, Table) {
    struct Case {
        const char* line;
        ZipTel verdict;
    } cases[] = {
        {"123-4567", ZipTel::Zip},
        {"１２３－４５６７", ZipTel::Zip},
        {"12345678", ZipTel::Zip},
        {"  123-4567  ", ZipTel::Zip}, // counted after Trim
        {"1234567", ZipTel::Undecided},
        {"03-1234-5678", ZipTel::Tel},
        {"090-1234-5678", ZipTel::Tel},
        {"０９０－１２３４－５６７８", ZipTel::Tel},
        {"+81-3-1234-5678", ZipTel::Tel},
        {"0312345678", ZipTel::Undecided},
        {"(03)1234-5678", ZipTel::Undecided},
        {"03 1234 5678", ZipTel::Undecided},
        {"東京都港区芝公園1-2-3", ZipTel::Add},
        {"", ZipTel::Undecided},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyZipTel(sj(c.line)), c.verdict) << c.line;
}

TEST(ClassifyZipTel, VerdictTexts) {
    EXPECT_EQ(ZipTelVerdictText(ZipTel::Zip), sj("〒"));
    EXPECT_EQ(ZipTelVerdictText(ZipTel::Tel), "TEL");
    EXPECT_EQ(ZipTelVerdictText(ZipTel::Add), "ADD");
    EXPECT_EQ(ZipTelVerdictText(ZipTel::Undecided), sj("〒/電話番工判断"));
}

TEST(IsPrefecture, WholeLinesOnly) {
    for (const char* name : {"北海道", "東京都", "京都府", "神奈川県", "沖縄県", "鹿児島県"})
        EXPECT_TRUE(IsPrefecture(sj(name))) << name;
    for (const char* line : {"東京", "東京都港区", " 東京都", "東京都 ", ""})
        EXPECT_FALSE(IsPrefecture(sj(line))) << line;
}

// The first two rows show characters counting the inner space of "山田 太郎" but not leading or
// trailing white space.
TEST(CountNameAddr, Table) {
    struct Case {
        const char* line;
        int characters;
        int marks;
    } cases[] = {
        {"山田 太郎", 5, 0}, {"  山田 太郎\t", 5, 0}, {"港区芝公園", 5, 1}, {"鈴木ビル3F", 6, 3},
        {"町田", 2, 1},      {"中学校", 3, 2},        {"京都府", 3, 2},     {"北海道", 3, 1},
        {"ﾒｿﾞﾝ青山", 6, 1},  {"１－２", 3, 3},
    };
    for (const auto& c : cases) {
        const NameAddrCount r = CountNameAddr(sj(c.line));
        EXPECT_EQ(r.characters, c.characters) << c.line;
        EXPECT_EQ(r.marks, c.marks) << c.line;
    }
}

// The row with a full-width "＠" expects 0 marks, and "TARO.COM" expects 0 as well.
TEST(CountMailWebMarks, Table) {
    struct Case {
        const char* line;
        int marks;
    } cases[] = {
        {"taro@example.com", 3}, {"https://www.example.jp/", 1},
        {"info@example.net", 3}, {"東京都港区", 0},
        {"TARO.COM", 0},         {"taro＠example", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountMailWebMarks(sj(c.line)), c.marks) << c.line;
}
