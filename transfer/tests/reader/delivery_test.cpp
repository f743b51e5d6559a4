// The delivery date, time slot and goods a text asks for, and which box of a slip type's
// time-slot set the slot is.
#include "transfer/order_reader.h"

#include "sjis_literals.h"

#include <gtest/gtest.h>

using namespace transfer;

// Each line is read on its own. A month, day or slot of 0 means the text asked for nothing. An
// order date must not be taken as a wish, and 午前 becomes the 8–12 slot. Goods keep only the
// product name, so the quantity after 数量 and the 2個セット after the name are dropped.
TEST(ReaderDelivery, DateSlotAndGoodsWhenTheTextAsksForThem) {
    struct Case {
        const char* line;
        int month, day, from, to;
        const char* goods; // "" for none
    } cases[] = {
        {"お届け希望日：12月20日　14-16時", 12, 20, 14, 16, ""},
        {"〒179-0076 東京都練馬区土支田4-1-9 12/20午前着", 12, 20, 8, 12, ""},
        {"配達時間：19時～21時", 0, 0, 19, 21, ""},
        {"ご注文日：2026/12/10 10:12", 0, 0, 0, 0, ""}, // an order's date is no wish
        {"お届け日：指定なし", 0, 0, 0, 0, ""},
        {"品名：ベアリング 6204ZZ　数量：20", 0, 0, 0, 0, "ベアリング 6204ZZ"},
        {"商品名：北欧風マグカップ 2個セット", 0, 0, 0, 0, "北欧風マグカップ"}, // 24 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const OrderReading r = ReadOrderText({sj(c.line)});
        EXPECT_EQ(r.wish.month, c.month);
        EXPECT_EQ(r.wish.day, c.day);
        EXPECT_EQ(r.wish.slotFrom, c.from);
        EXPECT_EQ(r.wish.slotTo, c.to);
        // An empty goods list compares as an empty string, so the cases without goods check that
        // nothing was found.
        EXPECT_EQ(r.goods.empty() ? std::string() : show(r.goods[0]), c.goods);
    }
}

// Notice stays NotNamed unless the line has a delivery-notice label with its value. A bare label,
// or the shop's own mail about sending, gives NotNamed.
TEST(ReaderDelivery, NoticeOnlyWhereTheDeliverysLabelNamesIt) {
    using N = DeliveryWish::Notice;
    struct Case {
        const char* line;
        N notice;
    } cases[] = {
        {"お届け通知：必要", N::Wanted},
        {"配達完了通知を希望します", N::Wanted},
        {"お届け通知の有無：有", N::Wanted},
        {"お届け通知：不要", N::NotWanted},
        {"到着通知は必要ありません", N::NotWanted},
        {"お届け通知（要否）：無", N::NotWanted},
        {"お届け通知：不必要", N::NotWanted},
        {"お届け日：指定なし　お届け通知：要", N::Wanted},
        {"発送通知メールをお送りしました", N::NotNamed}, // the shop's own mail
        {"お届け通知", N::NotNamed},                     // a label without its value
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadOrderText({sj(c.line)}).wish.notice, c.notice) << c.line;
}

// The bool picks one of two box sets, and -1 means that set has no box for the span. For example,
// 14–17 is box 2 when false but has no box when true, where 14–16 is box 2 instead. The 20–21 span
// exists only when true, as box 5, and 0–0 matches in neither set.
TEST(ReaderDelivery, TimeSlotBoxesOfEachSet) {
    struct Case {
        int from, to, six, seven;
    } cases[] = {
        {8, 12, 0, 0},   {12, 14, 1, 1},  {14, 17, 2, -1}, {14, 16, -1, 2},
        {19, 21, 4, -1}, {20, 21, -1, 5}, {0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        DeliveryWish w;
        w.slotFrom = c.from;
        w.slotTo = c.to;
        EXPECT_EQ(TimeSlotIndex(w, false), c.six) << c.from << "-" << c.to;
        EXPECT_EQ(TimeSlotIndex(w, true), c.seven) << c.from << "-" << c.to;
    }
}
