// Where an address line's street number ends and its building begins.
#include "reader/address.h"

#include <gtest/gtest.h>

using namespace transfer::reader;

// Each case gives a line, the part up to the end of its street number, and the building part after
// it. A building named before the street number, as in the 博多 case, leaves the whole line as head
// with an empty tail. A line with no street number, or only a clock time such as 14:22, must
// report no street at all.
TEST(ReaderAddress, StreetAndBuildingSplit) {
    struct Case {
        const char16_t* line;
        const char16_t* head; // nullptr: no street number
        const char16_t* tail;
    } cases[] = {
        {u"東京都港区芝公園4-2-8 芝公園レジデンス1203", u"東京都港区芝公園4-2-8",
         u"芝公園レジデンス1203"},
        {u"東京都中央区銀座 四丁目 6番16号 銀座三越 7階", u"東京都中央区銀座 四丁目 6番16号",
         u"銀座三越 7階"},
        {u"徳島県徳島市南佐古一番町6-11", u"徳島県徳島市南佐古一番町6-11", u""},
        {u"ハイツ博多 203 博多駅前3-2-1", u"ハイツ博多 203 博多駅前3-2-1", u""},
        {u"静岡県沼津市大手町3-8-23（杉本様方）", u"静岡県沼津市大手町3-8-23", u"（杉本様方）"},
        {u"東京都港区芝公園", nullptr, nullptr},
        {u"山口 剛  14:22", nullptr, nullptr}, // a message's time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        const Text t = makeText(c.line);
        const StreetSplit s = splitStreet(t.key);
        // ASSERT ends the case when the presence of a street number disagrees, so the substr
        // checks below never compare against a null head.
        ASSERT_EQ(s.street, c.head != nullptr);
        if (!s.street)
            continue;
        // The offsets come from the key form but are applied to the raw text, so the test expects
        // the two forms to line up index for index.
        EXPECT_TRUE(t.raw.substr(0, s.headEnd) == c.head);
        // A tailStart of npos means nothing follows the number; it compares as an empty string, as
        // in the 徳島 case.
        EXPECT_TRUE((s.tailStart == npos ? U16() : t.raw.substr(s.tailStart)) == c.tail);
    }
}

TEST(ReaderAddress, WhatLooksLikeAnAddressOrABuilding) {
    struct Case {
        const char16_t* line;
        bool address;
        bool building;
    } cases[] = {
        {u"大阪府松原市三宅西4丁目312-6", true, false},
        {u"岸和田市魚屋町12-7", true, false},
        {u"グランドール三田 402", false, true},
        {u"愛子学生寮 B棟 214号室", false, true},
        {u"山田 太郎", false, false},
    };
    // The two predicates are checked independently: a line may be address-like, building-like or
    // neither, as the name line is.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        EXPECT_EQ(isAddressLike(makeText(c.line).key), c.address);
        EXPECT_EQ(isBuildingLine(makeText(c.line).key), c.building);
    }
}
