// A scan's misread letters and numbers read out, put right only where the result is confirmed.
#include "reader/forms.h"
#include "transfer/order_reader.h"

#include "platform/codepage.h"
#include "sjis_literals.h"

#include <gtest/gtest.h>

#include <map>

using namespace transfer;
using transfer::reader::U16;

namespace {

// Two codes and their towns, as the postal dictionary gives them.
class TwoCodes final : public TownDictionary {
public:
    // Only these two codes are known. Any other code gives no towns, which the cases use to show
    // that an unknown code leaves a scan's letters as they were. The town is returned converted by
    // cp932::fromUtf8.
    std::vector<std::string> townsOf(std::string_view code) const override {
        static const std::map<std::string, std::string> towns = {
            {"400-0031", "山梨県甲府市丸の内"}, {"790-0004", "愛媛県松山市大街道"}};
        const auto it = towns.find(std::string(code));
        if (it == towns.end())
            return {};
        return {cp932::fromUtf8(it->second)};
    }
    // This always answers false, so no line is put right because its start matches a town.
    bool beginsWithTown(std::string_view) const override { return false; }
};

// Each line is converted to UTF-16, mended in place by readTextForms, then turned back into
// Shift-JIS text and shown, so the results compare with plain literals.
std::vector<std::string> mended(std::initializer_list<const char*> lines,
                                const TownDictionary* towns) {
    std::vector<U16> text;
    for (const char* l : lines)
        text.push_back(cp932::toUtf16Lossy(sj(l)));
    reader::readTextForms(text, towns);
    std::vector<std::string> out;
    for (const U16& l : text)
        out.push_back(show(reader::toSjisText(l)));
    return out;
}

} // namespace

// Cases use the dictionary unless the flag is false, in which case nullptr is passed. In the first
// case the held code 400-0031 and its town let 干 become 〒, 果 become 県, l and O become 1 and 0, and
// ロ become 口. Without the dictionary only the telephone number is mended, and letters inside words
// such as Room or Hello stay.
TEST(TextForms, PutRightWhereConfirmed) {
    const TwoCodes towns;
    struct Case {
        const char* why;
        std::initializer_list<const char*> lines;
        std::vector<std::string> want;
        bool dictionary = true;
    } cases[] = {
        {"a scan: the code the dictionary holds confirms the text a scan's",
         {"干400-0031", "山梨果甲府市丸の内2-l4-8", "コーポ丸の内 2O3", "川ロ 和夫 様",
          "TEL O55-226-l184"},
         {"〒400-0031", "山梨県甲府市丸の内2-14-8", "コーポ丸の内 203", "川口 和夫 様",
          "TEL 055-226-1184"}},
        {"T and O in the code", {"T400-OO31"}, {"〒400-0031"}},
        {"a code the dictionary does not hold stays, and so do the scan's other letters",
         {"干400-0099", "丸の内2-l4-8", "川ロ 和夫"},
         {"干400-0099", "丸の内2-l4-8", "川ロ 和夫"}},
        {"without a dictionary no code is guessed; a telephone number's shape is enough",
         {"干400-0031", "TEL O55-226-l184"},
         {"干400-0031", "TEL 055-226-1184"},
         false},
        {"letters of words stay", {"Room 2O3 Hello l2"}, {"Room 2O3 Hello l2"}},
        {"numbers read out",
         {"郵便番号が七九〇の〇〇〇四 電話番号は〇八九ハイフン九四一ハイフン二二七三"},
         {"郵便番号が790-0004 電話番号は089-941-2273"}},
        {"a spoken hyphen between digits",
         {"090ハイフン4412ハイフン3861です"},
         {"090-4412-3861です"}},
        {"block numbers and a code unknown stay as said",
         {"三丁目二の十五", "七九〇の〇〇九九", "14の3"},
         {"三丁目二の十五", "七九〇の〇〇九九", "14の3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(mended(c.lines, c.dictionary ? &towns : nullptr), c.want);
    }
}

// A voicemail written down: no punctuation, the fields told one after another.
TEST(TextForms, ASpeechTranscriptIsRead) {
    const TwoCodes towns;
    // The whole transcript is one line. Its kanji numerals and spoken ハイフン become digits and
    // hyphens before the fields are picked, and the dictionary holds 790-0004.
    const OrderReading r = ReadOrderText(
        {sj("もしもし 藤田と申します 送り先なんですけど 郵便番号が七九〇の〇〇〇四 "
            "愛媛県松山市大街道3-2-15 大街道ハイツ501号室 名前は藤田恵美です "
            "電話番号は〇八九ハイフン九四一ハイフン二二七三です よろしくお願いします")},
        &towns);
    EXPECT_EQ(show(r.fields.zip), "790-0004");
    EXPECT_EQ(show(r.fields.add1), "愛媛県松山市大街道3-2-15");
    EXPECT_EQ(show(r.fields.add2), "大街道ハイツ501号室");
    EXPECT_EQ(show(r.fields.name), "藤田恵美");
    EXPECT_EQ(show(r.fields.tel), "089-941-2273");
}
