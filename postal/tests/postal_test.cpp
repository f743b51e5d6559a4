// The postal dictionary on a small fixture in the installed files' format: lookups both ways,
// the variation-tolerant check, and what a damaged or missing file does.
#include "platform/codepage.h"
#include "postal/postal.h"

#include <gtest/gtest.h>

#include <span>

namespace {

using cp932::fromUtf8;
using cp932::toUtf8;

const std::filesystem::path kTowns = POSTAL_FIXTURES "/towns.zipcode";
const std::filesystem::path kOffices = POSTAL_FIXTURES "/offices.zipcode";

const postal::Dictionary& fixture() {
    static const auto dict = postal::Dictionary::load({kTowns, kOffices});
    return *dict;
}

std::vector<std::string> addressesOf(const char* code) {
    std::vector<std::string> out;
    for (const postal::Place& p : fixture().lookup(fromUtf8(code)))
        out.push_back(toUtf8(p.address));
    return out;
}

// The forms the slip prints as a code are the forms looked up and checked.
TEST(PostalCode, TypedFormsAreNormalised) {
    const struct {
        const char* typed;
        const char* digits; // nullptr: no code
    } cases[] = {
        {"1000005", "1000005"},
        {"100-0005", "1000005"},
        {"１００－０００５", "1000005"},
        {"〒100-0005", "1000005"},
        {" 100-0005　", "1000005"},
        {"100ー0005", "1000005"},
        {"100 0005", "1000005"},
        {"1000-005", "1000005"},
        {"100--0005", "1000005"},
        {"100-000", nullptr},
        {"10000055", nullptr},
        {"abc", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = postal::normalizeCode(fromUtf8(c.typed));
        if (c.digits)
            EXPECT_EQ(got, std::optional<std::string>(c.digits)) << c.typed;
        else
            EXPECT_FALSE(got) << c.typed;
    }
    EXPECT_EQ(postal::formatCode("1000005"), "100-0005");
}

TEST(PostalLookup, GivesEveryAddressOfACodeInFileOrder) {
    EXPECT_EQ(addressesOf("1000005"), std::vector<std::string>{"東京都千代田区丸の内"});
    EXPECT_EQ(addressesOf("003-0022"),
              (std::vector<std::string>{"北海道札幌市白石区南郷通", "北海道札幌市白石区南郷通南"}));
    // Odd spacing: blanks inside an address are kept, blanks before the first slash skipped;
    // a CR before the line end and a dictionary annotation are no part of the address.
    EXPECT_EQ(addressesOf("1706090"),
              std::vector<std::string>{"東京都豊島区東池袋サンシャイン６０　１０階"});
    EXPECT_EQ(addressesOf("7260000"), std::vector<std::string>{"広島県府中市"});
    EXPECT_EQ(addressesOf("1830000"), std::vector<std::string>{"東京都府中市"});
    EXPECT_EQ(addressesOf("2480005"), std::vector<std::string>{"神奈川県鎌倉市雪ノ下"});
    EXPECT_TRUE(addressesOf("9999999").empty());
    EXPECT_TRUE(addressesOf("12-3").empty());
}

TEST(PostalLookup, OfficeCodesCarryTheOfficeName) {
    const auto places = fixture().lookup(fromUtf8("0368560"));
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(toUtf8(places[0].office), "弘前大学　本部");
    EXPECT_EQ(toUtf8(places[0].address), "青森県弘前市大字文京町１");
    EXPECT_EQ(toUtf8(places[1].office), "弘前大学　附属図書館");
    EXPECT_TRUE(fixture().lookup(fromUtf8("0368224"))[0].office.empty());
}

TEST(PostalLoad, ADamagedLineIsSkippedAndTheRestRead) {
    // 9990001 holds a byte sequence that is no character; the line after it is still read.
    EXPECT_TRUE(addressesOf("9990001").empty());
    EXPECT_EQ(addressesOf("9990002"), std::vector<std::string>{"静岡県浜松市中区"});
    EXPECT_EQ(fixture().codeCount(), 19u); // every well-formed line of both files
}

TEST(PostalLoad, MissingFilesAreSkippedAndNoneGivesNothing) {
    const std::filesystem::path missing = POSTAL_FIXTURES "/no-such-file";
    EXPECT_EQ(postal::Dictionary::load({missing}), nullptr);
    EXPECT_EQ(postal::Dictionary::load({}), nullptr);
    const auto onlyOffices = postal::Dictionary::load({missing, kOffices});
    ASSERT_NE(onlyOffices, nullptr);
    EXPECT_EQ(onlyOffices->codeCount(), 2u);

    // The worker thread gives the same dictionary, and nothing for no files.
    const auto loaded = postal::loadAsync({kTowns, kOffices}).get();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->placeCount(), fixture().placeCount());
    EXPECT_EQ(postal::loadAsync({missing}).get(), nullptr);
}

TEST(PostalReverse, FindsTheLongestTownTheAddressBeginsWith) {
    const struct {
        const char* address;
        std::vector<std::string> codes;
        const char* town;
    } cases[] = {
        {"北海道札幌市北区北十条西３丁目", {"0010010"}, "北海道札幌市北区北十条西"},
        {"札幌市北区北10条西3-1", {"0010010"}, "北海道札幌市北区北十条西"},
        {"北海道札幌市北区北九十九条", {"0010000"}, "北海道札幌市北区"},
        // One town under two codes gives both; a longer town only its own.
        {"札幌市白石区南郷通", {"0030022", "0030023"}, "北海道札幌市白石区南郷通"},
        {"札幌市白石区南郷通南1丁目", {"0030022"}, "北海道札幌市白石区南郷通南"},
        // The same town name in two prefectures: the prefecture decides when it is written.
        {"府中市宮西町1-1", {"1830000", "7260000"}, "東京都府中市"},
        {"広島県府中市府川町", {"7260000"}, "広島県府中市"},
        {"東京都千代田区霞ケ関1-2", {"1000013"}, "東京都千代田区霞が関"},
        {"岩手県和賀郡西和賀町湯之沢三十一地割", {"0295506"}, "岩手県和賀郡西和賀町湯之沢３１地割"},
        {"岩手県和賀郡西和賀町湯之沢3地割", {"0295503"}, "岩手県和賀郡西和賀町湯之沢３地割"},
        // Offices are not towns: their address finds the town's code.
        {"青森県弘前市大字文京町1", {"0368224"}, "青森県弘前市文京町"},
        {"大阪府大阪市北区", {}, ""},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        const postal::Found f = fixture().reverse(fromUtf8(c.address));
        EXPECT_EQ(f.codes, c.codes) << c.address;
        EXPECT_EQ(toUtf8(f.town), c.town) << c.address;
    }
}

struct CheckCase {
    const char* code;
    const char* address;
    postal::Verdict verdict;
};

void expectVerdicts(const postal::Dictionary& dict, std::span<const CheckCase> cases) {
    for (const CheckCase& c : cases)
        EXPECT_EQ(dict.check(fromUtf8(c.code), fromUtf8(c.address)).verdict, c.verdict)
            << c.code << " " << c.address;
}

TEST(PostalCheck, AllowsTheUsualVariationsAndNothingElse) {
    using V = postal::Verdict;
    const CheckCase cases[] = {
        {"100-0005", "東京都千代田区丸の内1-1-1", V::Agree},
        {"100-0005", "千代田区丸之内一丁目1番1号", V::Agree},       // no prefecture, 之, kanji
        {"100-0005", "東京都　千代田区 丸の内 1-1", V::Agree},      // blanks
        {"100-0013", "東京都千代田区霞ヶ関2-1", V::Agree},          // ヶ for が
        {"273-0100", "千葉県鎌ヶ谷市初富", V::Agree},               // ヶ for ケ
        {"248-0005", "鎌倉市雪の下2-1-31", V::Agree},               // の for ノ
        {"001-0010", "札幌市北区北10条西3丁目", V::Agree},          // 十 as 10
        {"015-0813", "秋田県にかほ市象潟町5丁目塩越1", V::Agree},   // 五丁目 as 5丁目
        {"029-5506", "岩手県和賀郡西和賀町湯之沢32地割", V::Agree}, // the second address
        {"100-0005", "東京都港区芝公園1-2-3", V::Disagree},
        {"100-0005", "大阪府千代田区丸の内1", V::Disagree}, // another prefecture
        {"183-0000", "広島県府中市府川町", V::Disagree},    // same town, other prefecture
        {"100-0005", "東京都千代田区", V::Disagree},        // stops before the town
        {"029-5503", "岩手県和賀郡西和賀町湯之沢31地割", V::Disagree}, // 3 is not 31
        // An office agrees from its town on: another block of the same town is fine.
        {"100-8111", "東京都千代田区千代田1-1", V::Agree},
        {"100-8111", "東京都千代田区千代田２番３号", V::Agree},
        {"036-8560", "弘前市文京町1", V::Agree},
        {"100-8111", "東京都千代田区丸の内1", V::Disagree},
        {"999-9999", "東京都千代田区丸の内1", V::UnknownCode},
        {"12345", "東京都千代田区丸の内1", V::NoCode},
        {"", "東京都千代田区丸の内1", V::NotChecked},
        {"100-0005", "　", V::NotChecked},
    };
    expectVerdicts(fixture(), cases);

    const postal::Agreement a =
        fixture().check(fromUtf8("0030022"), fromUtf8("札幌市白石区南郷通南"));
    EXPECT_EQ(a.code, "0030022");
    EXPECT_EQ(a.places.size(), 2u);
    EXPECT_EQ(toUtf8(a.matched), "北海道札幌市白石区南郷通");
}

} // namespace

namespace {

// Real towns in the installed files' format, written here as people write them.
const postal::Dictionary& forms() {
    static const auto dict = postal::Dictionary::load({POSTAL_FIXTURES "/forms.zipcode"});
    return *dict;
}

TEST(PostalCheck, AcceptsEveryWayOfWritingTheTownAndStillRefusesOtherTowns) {
    using V = postal::Verdict;
    const CheckCase cases[] = {
        // A town ending in a number, the block number written right after it.
        {"329-3132", "栃木県那須塩原市北弥六1-2-3", V::Agree},
        {"329-3132", "那須塩原市北弥六 1-2-3", V::Agree},
        {"689-3537", "米子市古豊千1-2-3", V::Agree},
        {"917-0236", "福井県小浜市三分一１２", V::Agree},
        {"061-0602", "北海道樺戸郡浦臼町鶴沼第２1-2-3", V::Agree},
        {"061-0602", "浦臼町鶴沼第2 1-2-3", V::Agree},
        {"329-3132", "那須塩原市北弥六十1", V::Agree}, // as listed, and no town 北弥六十
        {"061-0601", "浦臼町鶴沼第2 1-2-3", V::Disagree},
        {"061-0602", "浦臼町鶴沼第２１－２－３", V::Agree}, // as listed, no longer town there
        {"061-0601", "浦臼町鶴沼第１２－３", V::Agree},
        {"061-0601", "浦臼町鶴沼第２１－２－３", V::Disagree},
        {"917-0236", "新潟県上越市頸城区下三分一1", V::Disagree},
        {"942-0143", "小浜市三分一1", V::Disagree},
        // The county, the prefecture or its 都/府/県 left out.
        {"649-3503", "串本町串本1234", V::Agree},
        {"649-3503", "和歌山県串本町串本1234", V::Agree},
        {"649-3503", "東牟婁郡串本町串本1234", V::Agree},
        {"049-4501", "せたな町北檜山区北檜山123", V::Agree},
        {"046-0003", "余市町黒川町1丁目", V::Agree},
        {"025-0014", "岩手花巻市高松1-2", V::Agree},
        {"640-8156", "和歌山和歌山市七番丁1", V::Agree},
        {"649-3501", "串本町串本1234", V::Disagree},  // the neighbouring town
        {"025-0014", "秋田花巻市高松1", V::Disagree}, // another prefecture
        {"025-0014", "宮城県花巻市高松1", V::Disagree},
        {"025-0014", "群馬県高崎市高松町1", V::Disagree}, // the same name elsewhere
        {"370-0829", "花巻市高松1", V::Disagree},
        // Cities and towns whose name holds 郡 are no county.
        {"963-8024", "郡山市朝日1", V::Agree},
        {"639-1160", "大和郡山市北郡山町1", V::Agree},
        {"443-0034", "蒲郡市港町1", V::Agree},
        {"680-0461", "八頭町郡家100", V::Agree},
        {"680-0461", "鳥取県八頭郡八頭町郡家100", V::Agree},
        {"963-8024", "大和郡山市朝日", V::Disagree},
        {"639-1160", "郡山市北郡山町1", V::Disagree},
        // Numbers in town names and blocks, in kanji or digits either way.
        {"640-8156", "和歌山市7番丁19", V::Agree},
        {"640-8156", "和歌山市7番町19", V::Agree},
        {"649-3503", "串本町串本千二百三十四", V::Agree},
        {"025-0022", "花巻市12丁目3", V::Agree},
        {"025-0015", "花巻市東１２丁目3", V::Agree},
        {"640-8157", "和歌山市7番丁19", V::Disagree},
        {"640-8157", "和歌山市7番町19", V::Disagree},
        {"025-0022", "花巻市東十二丁目1", V::Disagree},
        // Variant forms of a kanji; ヶ/ケ/が/ガ; 之/ノ/の.
        {"370-0829", "群馬県髙崎市髙松町1", V::Agree},
        {"301-0033", "竜ヶ﨑市佐貫町1", V::Agree},
        {"301-0033", "龍ガ崎市佐貫町1", V::Agree},
        {"325-0024", "那須塩原市渡邊1", V::Agree},
        {"112-0012", "文京区大塚1-2", V::Agree},
        {"325-0024", "那須塩原市渡邉1", V::Agree},
        {"432-8015", "浜松市中区髙町1", V::Agree},
        {"730-0841", "広島市中区船入町1", V::Agree},
        {"604-0924", "京都市中京区一之舟入町1", V::Agree},
        {"604-0924", "京都市中京区一ノ船入町1", V::Agree},
        {"604-0924", "京都市中京区一ﾉ船入町1", V::Agree}, // half-width katakana
        {"301-0033", "龍ｶﾞ崎市佐貫町1", V::Agree},
        {"301-0033", "龍ｶ崎市佐貫町1", V::Disagree},
        {"432-8015", "浜松市中区高松町1", V::Disagree},
        // Kyoto's street prefixes, typed or in the dictionary.
        {"604-0924", "京都市中京区河原町通二条下ル一之船入町537", V::Agree},
        {"604-0924", "京都市中京区河原町二条下る一之舟入町", V::Agree},
        {"604-0924", "京都府京都市中京区木屋町通二条下ル東入一之船入町", V::Agree},
        {"600-8022", "京都市下京区稲荷町1", V::Agree},
        {"600-8022", "京都市下京区河原町通四条下ル稲荷町1", V::Agree},
        {"604-0924", "京都市中京区河原町通二条下ル稲荷町", V::Disagree},
        {"603-8158", "京都市北区紫野宮西町19-1（堀川通鞍馬口上ル）", V::Agree}, // a note after it
        {"811-1102", "福岡市早良区東入部1", V::Agree}, // 東入 that begins a town
        {"811-1102", "福岡市早良区部1", V::Disagree},
        // A town written without a leading part that is a town of its own (新宿区四谷), unless
        // the text names another town there.
        {"160-0008", "新宿区三栄町1", V::Agree},
        {"160-0008", "東京都新宿区三栄町1", V::Agree},
        {"160-0008", "新宿区四谷1", V::Disagree},
        {"160-0008", "新宿区栄町1", V::Disagree},
        {"160-0008", "新宿区三栄町", V::Agree},
        {"160-0004", "新宿区三栄町1", V::Disagree},
        {"931-8312", "富山市本町1", V::Disagree}, // 富山市本町 is a town of its own
        {"931-8312", "富山市豊田本町1", V::Agree},
    };
    expectVerdicts(forms(), cases);
}

TEST(PostalReverse, ReadsTheSameFormsAsTheCheck) {
    const struct {
        const char* address;
        std::vector<std::string> codes;
    } cases[] = {
        {"那須塩原市北弥六1-2-3", {"3293132"}},
        {"串本町串本千二百三十四", {"6493503"}},
        {"岩手花巻市高松1", {"0250014"}},
        {"京都花巻市高松1", {}},
        {"京都市中京区河原町通二条下ル一之舟入町", {"6040924"}},
        {"高崎市髙松町", {"3700829"}},
        {"大和郡山市北郡山町", {"6391160"}},
        {"浦臼町鶴沼第２１－２－３", {"0610602"}},
        {"北海道浦臼町鶴沼第１２", {"0610601"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms().reverse(fromUtf8(c.address)).codes, c.codes) << c.address;
}

} // namespace
