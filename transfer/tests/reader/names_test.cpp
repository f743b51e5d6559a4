// A name as the slip wants it: no honorific, no reading, no word saying who the person is.
#include "reader/names.h"

#include <gtest/gtest.h>

using namespace transfer::reader;

TEST(ReaderNames, CleanedAsWrittenOnTheSlip) {
    struct Case {
        const char16_t* text;
        const char16_t* name;
    } cases[] = {
        {u"山田 太郎 様", u"山田 太郎"},
        {u"山田太郎（ヤマダ タロウ）さま", u"山田太郎"},
        {u"株式会社ミヤコ商事 御中", u"株式会社ミヤコ商事"},
        {u"総務部 ご担当 小西 様", u"総務部 小西"},
        {u"(株)サクラ", u"(株)サクラ"},
        {u"小 林  正 人  様", u"小林 正人"}, // spaced out by a scan
        {u"劉 偉 様", u"劉 偉"},
        // what a bracket after the name says of the person
        {u"山田 花子（母）", u"山田 花子"},
        {u"田中 一郎 様（実家）", u"田中 一郎"},
        {u"王 芳 (Wang Fang)", u"王 芳"},
        {u"有限会社トモエ(有)", u"有限会社トモエ(有)"},
        // the letters code page 932 has not were left out: the reading is all there is
        {u" (キム ミンジュン)", u"キム ミンジュン"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(cleanName(makeText(c.text)) == c.name) << static_cast<int>(&c - cases);
}

TEST(ReaderNames, NamesAndCompanies) {
    EXPECT_TRUE(isNameLike(u"山田 太郎"));
    EXPECT_FALSE(isNameLike(u"東京都港区"));
    EXPECT_FALSE(isNameLike(u"芝公園4-2-8"));
    EXPECT_TRUE(isCompanyLike(u"株式会社オーシャンリンク"));
    EXPECT_TRUE(isCompanyLike(u"経営企画部"));
    EXPECT_FALSE(isCompanyLike(u"山田 太郎"));
    for (const char16_t* s : {u"ｶﾌｪ ｱﾙﾌﾟｽ 内", u"丸山商店内", u"カフェアルプス内"})
        EXPECT_TRUE(isCareOfInside(s)) << static_cast<int>(s[0]);
    for (const char16_t* s : {u"竹内", u"山内 健"})
        EXPECT_FALSE(isCareOfInside(s)) << static_cast<int>(s[0]);
}
