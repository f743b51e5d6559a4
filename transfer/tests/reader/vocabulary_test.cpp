// Labels: which block and which field a label names, whatever brackets and fillers stand round
// its words.
#include "reader/vocabulary.h"

#include <gtest/gtest.h>

using namespace transfer::reader;

TEST(ReaderVocabulary, LabelsNameTheirBlockAndField) {
    struct Case {
        const char16_t* label;
        Blk blk;
        Fld fld;
    } cases[] = {
        {u"お届け先", Blk::Recipient, Fld::None},
        {u"【お届け先】お名前", Blk::Recipient, Fld::Name},
        {u"ご注文者の電話番号", Blk::Orderer, Fld::Tel},
        {u"shipto", Blk::Recipient, Fld::None},
        {u"お名前(フリガナ)", Blk::None, Fld::Kana},
        {u"郵便番号", Blk::None, Fld::Zip},
        {u"建物名", Blk::None, Fld::Building},
        {u"商品名", Blk::None, Fld::Ignore},
        {u"送り先店舗", Blk::Recipient, Fld::Company},
        {u"First name", Blk::None, Fld::Given},
        {u"Last name", Blk::None, Fld::Name},
        {u"Apartment", Blk::None, Fld::Building},
        {u"実家", Blk::Recipient, Fld::None},
        {u"To", Blk::Recipient, Fld::None},
        {u"From", Blk::Orderer, Fld::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        Label l;
        const U16 k = labelKey(c.label);
        EXPECT_EQ(chainLabel(k, l), k.size());
        EXPECT_EQ(l.blk, c.blk);
        EXPECT_EQ(l.fld, c.fld);
    }
}

// A label that stood before a colon is read by the words it holds.
TEST(ReaderVocabulary, LenientLabelsFindTheirWords) {
    struct Case {
        const char16_t* label;
        Blk blk;
        Fld fld;
    } cases[] = {
        {u"お届け先ご住所1", Blk::Recipient, Fld::Address},
        {u"送付先電話番号", Blk::Recipient, Fld::Tel},
        {u"ご依頼主氏名", Blk::Orderer, Fld::Name},
        {u"配送希望日", Blk::None, Fld::Ignore},
        {u"ショップ名", Blk::None, Fld::Ignore},
        // an address that no longer holds is kept as someone else's: a candidate, not the first
        {u"旧住所", Blk::Other, Fld::Address},
        {u"新住所", Blk::Recipient, Fld::Address},
        {u"修理品の返送先", Blk::Recipient, Fld::None},
        {u"お客様のご登録情報", Blk::Orderer, Fld::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        const Label l = lenientLabel(labelKey(c.label));
        EXPECT_EQ(l.blk, c.blk);
        EXPECT_EQ(l.fld, c.fld);
    }
}

// Parts of one field numbered in their labels, and the sum under a sheet's rows.
TEST(ReaderVocabulary, NumberedPartsAndTotals) {
    for (const char16_t* s : {u"お届け先住所2", u"電話番号1", u"address1"})
        EXPECT_TRUE(numberedLabel(labelKey(s))) << static_cast<int>(s[0]);
    for (const char16_t* s : {u"10", u"注文番号1", u"2026/12/12", u"お届け先"})
        EXPECT_FALSE(numberedLabel(labelKey(s))) << static_cast<int>(s[0]);
    EXPECT_TRUE(placeWordOf(u"ご自宅") == u"自宅");
    EXPECT_TRUE(placeWordOf(u"会社") == u"会社");
    EXPECT_TRUE(placeWordOf(u"会社名").empty());
    EXPECT_TRUE(isTotal(u"合計"));
    EXPECT_TRUE(isTotal(u"Total"));
    EXPECT_FALSE(isTotal(u"合計金額の内訳"));
}

TEST(ReaderVocabulary, FormMarksLeaveTheLabel) {
    for (const char16_t* s : {u"お名前 ( 必須 )", u"【必須】お名前", u"お名前※"})
        EXPECT_TRUE(withoutFormMarks(makeText(s)).raw == u"お名前");
}
