/*
 * Tests for the transfer that runs through TransferState. BitBtn_1Click reads the lines pasted
 * into Memo1 and fills the zip, address, name and phone edits. SpeedButton_Memo21Click and then
 * SpeedButton_Memo22Click pre-clean the memo by way of Memo2. SpeedButton_1lineClick splits a
 * postal code from the text that follows it, and SpeedButton_trimClick strips labels. The tests
 * also pin the helpers that measure, wrap and split memo text. Literals go in through sj and come
 * back through show, so each expectation is written as readable text while the code under test
 * works on the memo's encoded bytes.
 */
#include "transfer/transfer.h"

#include "sjis_literals.h"

#include <gtest/gtest.h>

using namespace transfer;

namespace {

// Builds memo content from readable literals by encoding each one with sj, in order.
std::vector<std::string> memo(std::initializer_list<const char*> lines) {
    std::vector<std::string> out;
    for (const char* l : lines)
        out.push_back(sj(l));
    return out;
}
// Decodes a whole memo line by line so it can be compared against one vector of readable literals.
std::vector<std::string> shown(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(show(l));
    return out;
}

// The five edits in the order every case lists them. The name comes from Edit_Custo1.
struct Fields {
    std::string zip, add1, add2, name, tel;
};

// Every filled case relies on two things: the result is Transferred, and Memo1 ends with exactly
// seven lines whatever count went in. Both are EXPECTs, so a failure still returns the state and
// the field checks still report.
TransferState transferOf(std::initializer_list<const char*> lines) {
    TransferState s;
    s.Memo1 = memo(lines);
    EXPECT_EQ(BitBtn_1Click(s), TransferResult::Transferred);
    EXPECT_EQ(s.Memo1.size(), 7u);
    return s;
}

// Reads the edits back in Fields order, decoded, so they can be compared with the cases' literals.
Fields fieldsOf(const TransferState& s) {
    return {show(s.Edit_Zip), show(s.Edit_Add1), show(s.Edit_Add2), show(s.Edit_Custo1),
            show(s.Edit_tel)};
}

} // namespace

// The cases show the leading number read after widths are folded. Leading zeros go ("03-1234-5678"
// gives "3"), thousands commas are skipped, a ten-digit run gives empty, and a leading dot becomes
// "0.5".
TEST(NumericPrefixValue, Table) {
    struct Case {
        const char* line;
        const char* value;
    } cases[] = {
        {"123-4567 東京都", "123"},
        {"１２３－４５６７", "123"},
        {"03-1234-5678", "3"},
        {"０９０－１２３４－５６７８", "90"},
        {"0120-123-456", "120"},
        {"東京都港区", ""},
        {"100番地", "100"},
        {"１，２３４．５６７８", "1234.567"},
        {"1234567890", ""},
        {"-0012", "-12"},
        {"000", "0"},
        {".5", "0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumericPrefixValue(sj(c.line)), c.value) << c.line;
    // 0x82 needs a trail byte that is not there. The value stops at "12" instead of reading past
    // the end.
    EXPECT_EQ(NumericPrefixValue(std::string("12\x82")), "12"); // lone lead byte at the end
}

// Each case: the pasted lines and the five fields the transfer fills.
TEST(Transfer, FillsTheRecipientFields) {
    // The what string names the rule under test and labels each failure through SCOPED_TRACE.
    struct Case {
        const char* what;
        std::initializer_list<const char*> lines;
        Fields expected;
    } cases[] = {
        {"five-line example",
         {"〒123-4567", "東京都", "港区芝公園１－２－３", "山田 太郎 様", "TEL：03-1234-5678"},
         {"123-4567", "東京都港区芝公園１－２－３", "", "山田 太郎", "03-1234-5678"}},
        {"prefecture after the address, joined in front without a space",
         {"千代田区丸の内１丁目１－１", "東京都", "鈴木 一郎"},
         {"", "東京都千代田区丸の内１丁目１－１", "", "鈴木 一郎", ""}},
        {"short line with an address word is the name",
         {"中央区", "東京都中央区銀座１－２－３", "山田 花子"},
         {"", "東京都中央区銀座１－２－３", "", "中央区", ""}},
        {"ten digits without hyphens end as an address",
         {"山田 太郎", "0312345678"},
         {"", "0312345678", "", "山田 太郎", ""}},
        {"様 and : inside an address or a time stay",
         {"北海道様似郡様似町本町１－２", "受付 10:00 まで対応の様子", "鈴木様方 山田 花子 様"},
         {"", "北海道様似郡様似町本町１－２", "受付 10:00 まで対応の様子", "鈴木様方 山田 花子",
          ""}},
        {"a name of 6 characters with an address word is the name, 7 make an address",
         {"中央区銀座一", "中央区銀座一丁"},
         {"", "中央区銀座一丁", "", "中央区銀座一", ""}},
        {"11 characters of digits and hyphens are a phone number",
         {"03-12345678", "山田"},
         {"", "", "", "山田", "03-12345678"}},
        {"mixed widths: a line 6 label is no label, line 7 is half-width first",
         {"山田", "a", "b", "c", "d", "ＴEL０３－１２３４－５６７８",
          "ＴEL０３－１２３４－５６７８"},
         {"", "ＴEL０３－１２３４－５６７８", "", "山田", "03-1234-5678"}},
        {"a second prefecture line is lost",
         {"東京都", "大阪府", "港区芝公園１－２－３", "山田"},
         {"", "東京都港区芝公園１－２－３", "", "山田", ""}},
        {"a prefecture without an address line fills address 1 alone",
         {"東京都", "山田 太郎"},
         {"", "東京都", "", "山田 太郎", ""}},
        {"full-width zip and phone arrive half-width",
         {"〒１２３－４５６７", "電話：０９０－１２３４－５６７８", "大阪府大阪市北区梅田１－１",
          "梅田ハイツ２０１号室", "佐藤 花子"},
         {"123-4567", "大阪府大阪市北区梅田１－１", "梅田ハイツ２０１号室", "佐藤 花子",
          "090-1234-5678"}},
        {"label-only lines leave all fields empty", {"お名前：", "TEL"}, {"", "", "", "", ""}},
        {"a second zip and phone are lost; a third address too",
         {"123-4567", "765-4321", "03-1111-2222", "06-3333-4444", "東京都港区芝公園１－１",
          "東京都港区芝公園２－２", "東京都港区芝公園３－３"},
         {"123-4567", "東京都港区芝公園１－１", "東京都港区芝公園２－２", "", "03-1111-2222"}},
        {"zip and address on one line are split",
         {"〒123-4567 東京都港区芝公園1-2-3", "山田 太郎"},
         {"123-4567", "東京都港区芝公園1-2-3", "", "山田 太郎", ""}},
    };
    // Fields are compared one at a time, so a failure names the field that went wrong.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Fields f = fieldsOf(transferOf(c.lines));
        EXPECT_EQ(f.zip, c.expected.zip);
        EXPECT_EQ(f.add1, c.expected.add1);
        EXPECT_EQ(f.add2, c.expected.add2);
        EXPECT_EQ(f.name, c.expected.name);
        EXPECT_EQ(f.tel, c.expected.tel);
    }
}

// Only a name is pasted. The four other edits held old values and must come out empty, not kept.
TEST(Transfer, OldFieldsAreClearedWhenTheTransferFillsFewer) {
    TransferState s;
    s.Memo1 = memo({"山田 太郎"});
    s.Edit_Zip = "111-2222";
    s.Edit_Add1 = sj("前の住所");
    s.Edit_Add2 = sj("前のビル");
    s.Edit_Custo1 = sj("前の人");
    s.Edit_tel = "03-0000-0000";
    ASSERT_EQ(BitBtn_1Click(s), TransferResult::Transferred);
    const Fields f = fieldsOf(s);
    EXPECT_EQ(f.zip, "");
    EXPECT_EQ(f.add1, "");
    EXPECT_EQ(f.add2, "");
    EXPECT_EQ(f.name, "山田 太郎");
    EXPECT_EQ(f.tel, "");
}

TEST(Transfer, SeventhLineIsHalfWidth) {
    const TransferState s = transferOf(
        {"〒123-4567", "東京都港区芝公園１－２－３", "a", "b", "c", "d", "ヤマダ　タロウ　様"});
    EXPECT_EQ(show(s.Memo1[6]), "ﾔﾏﾀﾞ ﾀﾛｳ");
    EXPECT_EQ(show(s.Edit_Custo1), "a");
}

// Twenty lines go in and seven come back, the seventh in half-width ("ﾒﾓ7").
TEST(Transfer, MemoKeepsExactlySevenCleanedLines) {
    TransferState s;
    for (int i = 1; i <= 20; ++i)
        s.Memo1.push_back(sj("メモ") + std::to_string(i));
    // Index 16 is the seventeenth line. Edit_Zip stays empty, which shows that a code past the
    // lines looked at is never found.
    s.Memo1[16] = "123-4567"; // the 17th line is never looked at
    ASSERT_EQ(BitBtn_1Click(s), TransferResult::Transferred);
    EXPECT_EQ(shown(s.Memo1), (std::vector<std::string>{"メモ1", "メモ2", "メモ3", "メモ4", "メモ5",
                                                        "メモ6", "ﾒﾓ7"}));
    EXPECT_EQ(s.Edit_Zip, "");
    EXPECT_EQ(show(s.Edit_Custo1), "メモ1");
}

// Three kinds of memo give NoText: empty, blanks only, and mail and links only. In each case the
// memo is emptied, but the edits and Label_46 keep what they held.
TEST(Transfer, WithoutUsableTextTheFieldsStay) {
    for (auto lines : {memo({}), memo({"", "  ", "\t"}),
                       memo({"taro@example.com", "https://example.jp/", ""})}) {
        TransferState s;
        s.Memo1 = lines;
        s.Edit_Zip = "111-2222";
        s.Edit_Custo1 = sj("前の人");
        EXPECT_EQ(BitBtn_1Click(s), TransferResult::NoText);
        EXPECT_TRUE(s.Memo1.empty());
        EXPECT_EQ(s.Edit_Zip, "111-2222");
        EXPECT_EQ(show(s.Edit_Custo1), "前の人");
        EXPECT_EQ(s.Label_46, "46");
    }
}

// "\x82\xFF\x81" is no valid pair, and "\x81" is a lone lead byte. The name edit gets three U+FFFD
// from the first bad line, and the third line is left byte for byte.
TEST(Transfer, MalformedShiftJisNeverBreaksTheOtherLines) {
    TransferState s;
    s.Memo1 = {"123-4567", std::string("\x82\xFF\x81"), sj("山田 太郎"), std::string("\x81")};
    ASSERT_EQ(BitBtn_1Click(s), TransferResult::Transferred);
    EXPECT_EQ(s.Edit_Zip, "123-4567");
    EXPECT_EQ(show(s.Edit_Custo1), "\uFFFD\uFFFD\uFFFD"); // first line without marks
    EXPECT_EQ(s.Memo1[2], sj("山田 太郎"));
}

// There are eight mixed lines and then x0..x11. Memo2 gets one entry for each of the sixteen lines
// looked at. After both steps, "  a  " is trimmed and the full-width space line is kept, while
// blank, mail and link lines are gone.
TEST(PreCleaning, DropsBlankMailAndWebLinesAndLooksAtSixteen) {
    TransferState s;
    s.Memo1 = memo(
        {"", "  a  ", "taro@example.com", "see www.example.co.jp", "　", "b.org", "c.ne", "d"});
    for (int i = 0; i < 12; ++i)
        s.Memo1.push_back("x" + std::to_string(i));
    SpeedButton_Memo21Click(s);
    EXPECT_EQ(s.Memo2.size(), 16u);
    SpeedButton_Memo22Click(s);
    // Lines 1-16 were looked at: "x0".."x7" are lines 9-16.
    EXPECT_EQ(shown(s.Memo1), (std::vector<std::string>{"a", "　", "d", "x0", "x1", "x2", "x3",
                                                        "x4", "x5", "x6", "x7"}));
}

// Sixty double-byte characters are 120 bytes. At 50 per displayed line, the sixteenth displayed
// line holds the first 100 bytes, and the remaining 20 bytes fall past sixteen and are lost.
TEST(PreCleaning, DisplayedLinesAfterTheSixteenthAreLost) {
    std::string wide;
    for (int i = 0; i < 60; ++i)
        wide += sj("東");
    TransferState s;
    for (int i = 1; i <= 15; ++i)
        s.Memo1.push_back("x" + std::to_string(i));
    s.Memo1.push_back(wide); // shows as two lines: 16th and 17th
    SpeedButton_Memo21Click(s);
    SpeedButton_Memo22Click(s);
    ASSERT_EQ(s.Memo1.size(), 16u);
    EXPECT_EQ(s.Memo1[14], "x15");
    EXPECT_EQ(s.Memo1[15], wide.substr(0, 50 * 2));
}

// The same wide line with nothing before it comes back as two memo lines, whose concatenation is
// the original line.
TEST(PreCleaning, AWideLineArrivesAsSeveralLines) {
    std::string wide;
    for (int i = 0; i < 60; ++i)
        wide += sj("東");
    TransferState s;
    s.Memo1 = {wide, "after"};
    SpeedButton_Memo21Click(s);
    SpeedButton_Memo22Click(s);
    ASSERT_EQ(s.Memo1.size(), 3u);
    EXPECT_EQ(s.Memo1[0] + s.Memo1[1], wide);
    EXPECT_EQ(s.Memo1[2], "after");
}

// LeavesLinesUnread tells whether usable text lies past what the transfer reads. Blank and mail
// lines do not count toward seven, a wrapped line counts as two, and any line past the sixteenth
// counts as unread.
TEST(Transfer, LeavesLinesUnreadPastTheSeventhUsableLine) {
    std::string wide;
    for (int i = 0; i < 60; ++i)
        wide += sj("東");
    const auto lines = [](int n) {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i)
            out.push_back("x" + std::to_string(i));
        return out;
    };
    std::vector<std::string> sevenAmidBlanksAndMail = lines(7);
    // A blank line and an address go in at index 3. That makes nine lines, of which only seven are
    // usable.
    sevenAmidBlanksAndMail.insert(sevenAmidBlanksAndMail.begin() + 3, {"", "a@example.jp"});
    std::vector<std::string> wrapped = lines(6);
    wrapped.push_back(wide); // shows as two lines: the 7th and the 8th
    std::vector<std::string> seventeenth = lines(7);
    // Padding to sixteen with links pushes x17 to the seventeenth position.
    seventeenth.resize(16, "https://example.jp/");
    seventeenth.push_back("x17");
    const struct Case {
        const char* what;
        std::vector<std::string> memo;
        bool unread;
    } cases[] = {
        {"seven", lines(7), false},
        {"eight", lines(8), true},
        {"seven amid blanks and mail", sevenAmidBlanksAndMail, false},
        {"a wide seventh line", wrapped, true},
        {"a line past the sixteenth", seventeenth, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeavesLinesUnread(c.memo), c.unread) << c.what;
}

// The cases show three rules. 93 'a' break after 92. With 60 'a', a space and 40 'b', the break
// falls behind the space, which stays on the first line. With 'a' plus fifty double-byte
// characters, the first line holds 1 + 49*2 = 99 bytes, because the fiftieth character would
// overflow.
TEST(WrapMemo2Line, BreaksBehindSpacesAndNeverInsideACharacter) {
    // 554 pixels hold 92 single-byte characters or 50 double-byte ones.
    EXPECT_EQ(WrapMemo2Line(std::string(92, 'a')).size(), 1u);
    EXPECT_EQ(WrapMemo2Line(std::string(93, 'a')),
              (std::vector<std::string>{std::string(92, 'a'), "a"}));
    const std::string words = std::string(60, 'a') + " " + std::string(40, 'b');
    EXPECT_EQ(WrapMemo2Line(words),
              (std::vector<std::string>{std::string(60, 'a') + " ", std::string(40, 'b')}));
    std::string mixed = "a";
    for (int i = 0; i < 50; ++i)
        mixed += sj("東");
    const auto lines = WrapMemo2Line(mixed);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 1u + 49 * 2);
    // Empty input still yields one empty line, never an empty vector.
    EXPECT_EQ(WrapMemo2Line(""), (std::vector<std::string>{""}));
}

// In these cases a leading "123-4567" is split off only when at least seven characters follow it.
// The rest goes to the next empty slot of the seven, is cut at 80 bytes, and a double-byte
// character that straddles the cut is left out whole. With no free slot, the rest is dropped.
TEST(ZipSplit, Table) {
    const std::string rest80 = std::string(80, 'x');
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> expected;
    } cases[] = {
        {"rest to the next empty slot",
         {"123-4567" + sj("東京都港区芝公園1-2-3"), "", sj("山田")},
         {"123-4567", sj("東京都港区芝公園1-2-3"), sj("山田"), "", "", "", ""}},
        {"rest of 3 characters stays",
         {"123-4567" + sj(" 港区")},
         {"123-4567" + sj(" 港区"), "", "", "", "", "", ""}},
        {"rest of 6 characters stays",
         {"123-4567abcdef"},
         {"123-4567abcdef", "", "", "", "", "", ""}},
        {"rest of 7 characters moves, leading space kept",
         {"123-4567 abcdef"},
         {"123-4567", " abcdef", "", "", "", "", ""}},
        {"rest cut at 80 bytes",
         {"123-4567" + rest80 + "tail"},
         {"123-4567", rest80, "", "", "", "", ""}},
        {"character straddling the limit left out whole",
         {"123-4567" + std::string(79, 'x') + sj("東")},
         {"123-4567", std::string(79, 'x'), "", "", "", "", ""}},
        {"full-width code is not split",
         {sj("１２３－４５６７東京都港区芝公園")},
         {sj("１２３－４５６７東京都港区芝公園"), "", "", "", "", "", ""}},
        {"seventh line loses its rest",
         {"a", "b", "c", "d", "e", "f", "123-4567abcdefg"},
         {"a", "b", "c", "d", "e", "f", "123-4567"}},
        {"no free slot after it",
         {"a", "123-4567abcdefg", "c", "d", "e", "f", "g"},
         {"a", "123-4567", "c", "d", "e", "f", "g"}},
        {"the received rest is split again",
         {"123-4567123-4567abcdefg"},
         {"123-4567", "123-4567", "abcdefg", "", "", "", ""}},
    };
    // Each case starts from a fresh state, so padding or moved text cannot leak between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransferState s;
        s.Memo1 = c.lines;
        SpeedButton_1lineClick(s);
        EXPECT_EQ(s.Memo1, c.expected);
    }
}

// Labels, 〒 and 様 go everywhere. Full-width digits are folded on the first, sixth and seventh
// lines here, while the phones on the fourth and fifth lines stay full-width.
TEST(LabelCleanUp, RemovesLabelsAndConvertsNumberLines) {
    TransferState s;
    s.Memo1 = memo({"お届け先：〒１０５－００１１", "ご住所：東京都港区", "お名前　山田太郎　様",
                    "電話番号 ０９０－１２３４－５６７８", "ＴＥＬ：０３－１１１１－２２２２",
                    "１００番地", "ＴＥＬ：０３－３３３３－４４４４"});
    SpeedButton_trimClick(s);
    EXPECT_EQ(shown(s.Memo1),
              (std::vector<std::string>{"105-0011", "東京都港区", "山田太郎",
                                        "０９０－１２３４－５６７８", "０３－１１１１－２２２２",
                                        "100番地", "03-3333-4444"}));
}

// One line through the clean-up: labels stay inside the words of addresses, names and times.
TEST(LabelCleanUp, RemovesLabelsOnlyWhereTheyStandAsLabels) {
    // Each line is run alone as the memo's only line, so its position plays no part in the result.
    struct Case {
        const char* line;
        const char* cleaned;
    } cases[] = {
        // Words that hold a label word stay whole.
        {"北海道様似郡様似町本町1-2", "北海道様似郡様似町本町1-2"},
        {"紀尾井町4-1 HOTEL NEW OTANI", "紀尾井町4-1 HOTEL NEW OTANI"},
        {"ＨＯＴＥＬ　ＮＥＷ　ＯＴＡＮＩ", "ＨＯＴＥＬ　ＮＥＷ　ＯＴＡＮＩ"},
        {"鈴木様方", "鈴木様方"},
        {"北見市上ところ", "北見市上ところ"},
        {"福知山市住所大山", "福知山市住所大山"},
        {"秋田県北秋田市阿仁小様", "秋田県北秋田市阿仁小様"},
        {"受付 10:00 から", "受付 10:00 から"},
        {"受付 １０：００ から", "受付 １０：００ から"},
        // Labels at the start of the line or of a field, or before a separator or a blank.
        {"お名前：山田太郎", "山田太郎"},
        {"お届け先住所：東京都港区", "東京都港区"},
        {"■お届け先情報", "■情報"},
        {"【お名前】山田", "【】山田"},
        {"ご注文者電話番号：080-9876-5432", "ご注文者080-9876-5432"},
        {"配達時間：14時", "配達時間14時"},
        // 様 where it closes a name.
        {"山田太郎様", "山田太郎"},
        {"山田　太郎　様", "山田　太郎"},
        {"山田様（ご自宅）", "山田（ご自宅）"},
        {"阿仁小様", "阿仁小"},
        // TEL where no letter touches it; 〒 and ℡ anywhere.
        {"TEL03-1234-5678", "03-1234-5678"},
        {"携帯TEL：090-1111-2222", "携帯090-1111-2222"},
        {"Ｔｅｌ ０３－１１１１－２２２２", "０３－１１１１－２２２２"},
        {"℡03-1111-2222 〒105-0011", "03-1111-2222 105-0011"},
        {"TEL", ""},
    };
    for (const auto& c : cases) {
        TransferState s;
        s.Memo1 = {sj(c.line)};
        SpeedButton_trimClick(s);
        EXPECT_EQ(show(s.Memo1[0]), c.cleaned) << c.line;
    }
}

// 4095 'a' plus a two-byte character would be 4097 bytes. The 4096-byte cap drops the whole
// character rather than half of it, and an index past the end gives an empty line.
TEST(MemoLine, CapsAt4096BytesOnACharacterBoundary) {
    std::vector<std::string> m = {std::string(4095, 'a') + sj("東"), "b"};
    EXPECT_EQ(MemoLine(m, 0), std::string(4095, 'a'));
    EXPECT_EQ(MemoLine(m, 1), "b");
    EXPECT_EQ(MemoLine(m, 2), "");
}

// CRLF, LF and CR each end a line. A trailing break adds no empty line, so "\n" yields one empty
// line and "" yields none.
TEST(SplitMemoText, LineBreaks) {
    EXPECT_EQ(SplitMemoText("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitMemoText("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitMemoText(""), std::vector<std::string>{});
    EXPECT_EQ(SplitMemoText("\n"), std::vector<std::string>{""});
}
