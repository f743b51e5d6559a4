#include "address_key.h"

#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace postal {
namespace {

// One character: a single byte as it is, a two-byte CP932 character as lead << 8 | trail.
using Code = std::uint16_t;

Code codeOf(const char* utf8) {
    const std::string s = cp932::fromUtf8(utf8);
    if (s.size() == 1)
        return static_cast<unsigned char>(s[0]);
    return static_cast<Code>((static_cast<unsigned char>(s[0]) << 8) |
                             static_cast<unsigned char>(s[1]));
}

std::vector<Code> codesOf(const char* utf8) {
    const std::string s = cp932::fromUtf8(utf8);
    std::vector<Code> out;
    for (std::size_t i = 0; i < s.size(); i += cp932::charLength(s, i))
        out.push_back(cp932::charLength(s, i) == 1
                          ? static_cast<Code>(static_cast<unsigned char>(s[i]))
                          : static_cast<Code>((static_cast<unsigned char>(s[i]) << 8) |
                                              static_cast<unsigned char>(s[i + 1])));
    return out;
}

// Variant and old forms of a kanji, each with the form the dictionary writes. The old/new pairs
// are those of SKK-JISYO.itaiji (public domain, in the skkdic-extra package) that occur in
// place names; the IBM extension kanji of code page 932 (髙 﨑 塚 濵 德 …) go to their JIS X 0208
// form, as Unicode's compatibility mappings give it; 舟 and 船 are both written for the same
// towns (一之船入町). Only the characters code page 932 holds: the rest never reach a key.
constexpr std::pair<const char*, const char*> kVariants[] = {
    {"髙", "高"}, {"﨑", "崎"}, {"嵜", "崎"}, {"碕", "崎"}, {"邊", "辺"}, {"邉", "辺"},
    {"濵", "浜"}, {"濱", "浜"}, {"塚", "塚"}, {"德", "徳"}, {"冨", "富"}, {"龍", "竜"},
    {"澤", "沢"}, {"櫻", "桜"}, {"廣", "広"}, {"國", "国"}, {"萬", "万"}, {"藏", "蔵"},
    {"壽", "寿"}, {"條", "条"}, {"淺", "浅"}, {"眞", "真"}, {"黑", "黒"}, {"嶋", "島"},
    {"嶌", "島"}, {"峯", "峰"}, {"埜", "野"}, {"舩", "船"}, {"舟", "船"}, {"籠", "篭"},
    {"淵", "渕"}, {"渊", "渕"}, {"澁", "渋"}, {"瀧", "滝"}, {"莊", "荘"}, {"桒", "桑"},
    {"舘", "館"}, {"惠", "恵"}, {"曾", "曽"}, {"檜", "桧"}, {"栁", "柳"}, {"遙", "遥"},
    {"穗", "穂"}, {"彌", "弥"}, {"靜", "静"}, {"卷", "巻"}, {"乘", "乗"}, {"濟", "済"},
    {"劍", "剣"}, {"兒", "児"}, {"關", "関"}, {"圓", "円"}, {"會", "会"}, {"縣", "県"},
    {"驛", "駅"}, {"鐵", "鉄"}, {"學", "学"}, {"當", "当"}, {"實", "実"}, {"齋", "斎"},
    {"邨", "村"}, {"巖", "巌"}, {"嶽", "岳"}, {"榮", "栄"}, {"增", "増"}, {"稻", "稲"},
    {"蘆", "芦"}, {"鰺", "鯵"}, {"槇", "槙"}, {"籔", "薮"}, {"藪", "薮"}, {"冲", "沖"},
    {"凉", "涼"}, {"寳", "宝"}, {"寶", "宝"}, {"靏", "鶴"}, {"鷄", "鶏"}, {"蠣", "蛎"},
    {"礒", "磯"}, {"鹽", "塩"}, {"瀨", "瀬"}, {"晄", "晃"},
};

constexpr const char* kHalfKana = "｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ";
constexpr const char* kFullKana = "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタ"
                                  "チツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
constexpr std::pair<const char*, const char*> kVoicedKana[] = {
    {"ｶﾞ", "ガ"}, {"ｷﾞ", "ギ"}, {"ｸﾞ", "グ"}, {"ｹﾞ", "ゲ"}, {"ｺﾞ", "ゴ"}, {"ｻﾞ", "ザ"},
    {"ｼﾞ", "ジ"}, {"ｽﾞ", "ズ"}, {"ｾﾞ", "ゼ"}, {"ｿﾞ", "ゾ"}, {"ﾀﾞ", "ダ"}, {"ﾁﾞ", "ヂ"},
    {"ﾂﾞ", "ヅ"}, {"ﾃﾞ", "デ"}, {"ﾄﾞ", "ド"}, {"ﾊﾞ", "バ"}, {"ﾋﾞ", "ビ"}, {"ﾌﾞ", "ブ"},
    {"ﾍﾞ", "ベ"}, {"ﾎﾞ", "ボ"}, {"ﾊﾟ", "パ"}, {"ﾋﾟ", "ピ"}, {"ﾌﾟ", "プ"}, {"ﾍﾟ", "ペ"},
    {"ﾎﾟ", "ポ"}, {"ｳﾞ", "ヴ"},
};

// A street prefix of Kyoto: "河原町通二条下ル" before the town tells the way to it. The
// dictionary writes some towns with one and some without, people likewise.
constexpr const char* kStreetMarks[] = {"上ル",   "上る",   "上がる", "下ル",   "下る",
                                        "下がる", "東入ル", "東入る", "西入ル", "西入る"};
// Bare 東入/西入 also begin town names (東入部, 西入町): a street prefix only after a street (通).
constexpr const char* kBareStreetMarks[] = {"東入", "西入"};

// The characters the key treats specially, taken from their UTF-8 spelling once.
struct Chars {
    Code ideographicSpace = codeOf("　");
    Code digit0 = codeOf("０"), digit9 = codeOf("９");
    Code upperA = codeOf("Ａ"), upperZ = codeOf("Ｚ");
    Code lowerA = codeOf("ａ"), lowerZ = codeOf("ｚ");
    std::array<Code, 4> hyphens{codeOf("－"), codeOf("‐"), codeOf("―"), codeOf("−")};
    Code longVowel = codeOf("ー");
    std::array<Code, 5> ke{codeOf("ケ"), codeOf("ヶ"), codeOf("が"), codeOf("ガ"), codeOf("ヵ")};
    std::array<Code, 3> no{codeOf("の"), codeOf("之"), codeOf("ノ")};
    Code dai = codeOf("大"), aza = codeOf("字");
    Code chou = codeOf("丁"), me = codeOf("目"), machi = codeOf("町");
    std::string ban = cp932::fromUtf8("番");
    Code ku = codeOf("区"), shi = codeOf("市"), tori = codeOf("通");
    Code openBracket = codeOf("（"), closeBracket = codeOf("）");
    Code gun = codeOf("郡");
    std::string yoichi = cp932::fromUtf8("余市"); // the one county whose name holds 市
    // Cities whose name holds 郡 after its first character: no county.
    std::array<std::string, 3> gunCities{cp932::fromUtf8("蒲郡市"), cp932::fromUtf8("小郡市"),
                                         cp932::fromUtf8("大和郡山市")};
    // 〇 一 … 九 as 0 … 9, then 十 百 千.
    std::array<Code, 10> kanjiDigits{codeOf("〇"), codeOf("一"), codeOf("二"), codeOf("三"),
                                     codeOf("四"), codeOf("五"), codeOf("六"), codeOf("七"),
                                     codeOf("八"), codeOf("九")};
    std::array<Code, 3> kanjiUnits{codeOf("十"), codeOf("百"), codeOf("千")};
    std::vector<std::pair<Code, Code>> variants; // sorted by the variant
    std::vector<std::vector<Code>> streetMarks, bareStreetMarks;
    std::array<Code, 4> streetMarkStarts{codeOf("上"), codeOf("下"), codeOf("東"), codeOf("西")};

    // Half-width katakana 0xA1 … 0xDF as full-width ones, and those written with a sound mark.
    std::array<Code, 0xDF - 0xA1 + 1> wideKana{};
    std::vector<std::pair<Code, Code>> voicedKana; // (kana << 8 | mark, joined), sorted

    // The characters below that the key does not copy as they are: all others take one look.
    std::vector<bool> special = std::vector<bool>(0x10000);

    Chars() {
        for (const auto& [variant, usual] : kVariants)
            variants.emplace_back(codeOf(variant), codeOf(usual));
        const std::vector<Code> half = codesOf(kHalfKana), full = codesOf(kFullKana);
        for (std::size_t i = 0; i < half.size(); ++i)
            wideKana[half[i] - 0xA1] = full[i];
        for (const auto& [halfMarked, joined] : kVoicedKana) {
            const std::vector<Code> h = codesOf(halfMarked);
            voicedKana.emplace_back(static_cast<Code>((h[0] << 8) | h[1]), codeOf(joined));
        }
        std::sort(voicedKana.begin(), voicedKana.end());
        for (Code c : {ideographicSpace, longVowel, dai, chou})
            special[c] = true;
        for (const auto& [from, to] :
             {std::pair{digit0, digit9}, std::pair{upperA, upperZ}, std::pair{lowerA, lowerZ}})
            for (Code c = from; c <= to; ++c)
                special[c] = true;
        for (Code c : hyphens)
            special[c] = true;
        for (Code c : ke)
            special[c] = true;
        for (Code c : no)
            special[c] = true;
        for (Code c : kanjiDigits)
            special[c] = true;
        for (Code c : kanjiUnits)
            special[c] = true;
        for (const auto& v : variants)
            special[v.first] = true;
        std::sort(variants.begin(), variants.end());
        for (const char* m : kStreetMarks)
            streetMarks.push_back(codesOf(m));
        for (const char* m : kBareStreetMarks)
            bareStreetMarks.push_back(codesOf(m));
    }
};

const Chars& chars() {
    static const Chars c;
    return c;
}

template <std::size_t N> bool isOneOf(Code c, const std::array<Code, N>& set) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

int kanjiDigit(const Chars& k, Code c) {
    const auto it = std::find(k.kanjiDigits.begin(), k.kanjiDigits.end(), c);
    return it == k.kanjiDigits.end() ? -1 : static_cast<int>(it - k.kanjiDigits.begin());
}

int kanjiUnit(const Chars& k, Code c) {
    static constexpr int units[] = {10, 100, 1000};
    for (int i = 0; i < 3; ++i)
        if (k.kanjiUnits[i] == c)
            return units[i];
    return 0;
}

Code usualForm(const Chars& k, Code c) {
    const auto it =
        std::lower_bound(k.variants.begin(), k.variants.end(), std::pair<Code, Code>{c, 0});
    return it != k.variants.end() && it->first == c ? it->second : c;
}

void putCode(std::string& out, Code c) {
    if (c > 0xFF)
        out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
}

// The characters of a text; half-width katakana as full-width ones, a voiced sound mark joined
// to its kana ("ｶﾞ" as "ガ"): pasted order lists and some habits write them so.
void decodeInto(const Chars& k, std::string_view s, std::vector<Code>& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 >= 0xA1 && b0 <= 0xDF) {
            const auto b1 = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
            const auto joined = std::lower_bound(k.voicedKana.begin(), k.voicedKana.end(),
                                                 std::pair<Code, Code>{(b0 << 8) | b1, 0});
            if (joined != k.voicedKana.end() && joined->first == ((b0 << 8) | b1)) {
                out.push_back(joined->second);
                i += 2;
            } else {
                out.push_back(k.wideKana[b0 - 0xA1]);
                ++i;
            }
        } else if (cp932::charLength(s, i) == 1) {
            out.push_back(b0);
            ++i;
        } else {
            out.push_back(static_cast<Code>((b0 << 8) | static_cast<unsigned char>(s[i + 1])));
            i += 2;
        }
    }
}

bool startsWithAt(const std::vector<Code>& s, std::size_t at, const std::vector<Code>& word) {
    return at + word.size() <= s.size() && std::equal(word.begin(), word.end(), s.begin() + at);
}

bool isDigitOrBracket(const Chars& k, Code c) {
    return (c >= '0' && c <= '9') || (c >= k.digit0 && c <= k.digit9) || c == '(' || c == ')' ||
           c == k.openBracket || c == k.closeBracket;
}

// The start of the street prefix that ends at a street mark: after the ward (or the city, or
// at the start). None (npos) when digits or brackets come between: the mark is then part of a
// note after the town ("紫野宮西町19-1（堀川通鞍馬口上ル）").
std::size_t streetStart(const Chars& k, const std::vector<Code>& s, std::size_t markStart,
                        bool bare) {
    std::size_t from = 0;
    for (std::size_t i = markStart; i-- > 0;)
        if (s[i] == k.ku) {
            from = i + 1;
            break;
        }
    if (from == 0)
        for (std::size_t i = markStart; i-- > 0;)
            if (s[i] == k.shi) {
                from = i + 1;
                break;
            }
    bool street = !bare;
    for (std::size_t i = from; i < markStart; ++i) {
        if (isDigitOrBracket(k, s[i]))
            return std::string_view::npos;
        street = street || s[i] == k.tori;
    }
    return street ? from : std::string_view::npos;
}

// Leaves out a Kyoto street prefix: from the ward (or the city, or the start) to the end of the
// last street mark before the town.
void dropStreetPrefix(const Chars& k, std::vector<Code>& s) {
    std::size_t from = std::string_view::npos, to = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!isOneOf(s[i], k.streetMarkStarts))
            continue; // most texts have none: this test is what they cost
        std::size_t end = 0;
        bool bare = false;
        for (const auto& m : k.streetMarks)
            if (startsWithAt(s, i, m))
                end = std::max(end, i + m.size());
        for (const auto& m : k.bareStreetMarks)
            if (end == 0 && startsWithAt(s, i, m)) {
                end = i + m.size();
                bare = true;
            }
        if (end == 0)
            continue;
        if (const std::size_t start = streetStart(k, s, i, bare); start != std::string_view::npos) {
            from = start;
            to = end;
        }
    }
    if (from != std::string_view::npos)
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(from),
                s.begin() + static_cast<std::ptrdiff_t>(to));
}

const char* const kPrefectures[] = {
    "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県",   "福島県", "茨城県",
    "栃木県", "群馬県", "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県",
    "石川県", "福井県", "山梨県", "長野県", "岐阜県", "静岡県",   "愛知県", "三重県",
    "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県", "鳥取県", "島根県",
    "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県",   "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};

struct PrefectureName {
    std::string full;   // CP932
    std::string short_; // without 都/府/県; empty for 北海道, which is not written without 道
};

const std::vector<PrefectureName>& prefectureNames() {
    static const std::vector<PrefectureName> names = [] {
        std::vector<PrefectureName> v;
        for (const char* p : kPrefectures) {
            const std::string full = cp932::fromUtf8(p);
            const std::string_view last(full.data() + full.size() - 2, 2);
            const bool suffixed = last == cp932::fromUtf8("都") || last == cp932::fromUtf8("府") ||
                                  last == cp932::fromUtf8("県");
            v.push_back({full, suffixed ? full.substr(0, full.size() - 2) : std::string()});
        }
        return v;
    }();
    return names;
}

} // namespace

// Whether a prefecture's name may begin the text: its first character begins one.
bool mayBePrefecture(std::string_view sjis) {
    static const std::vector<bool> firsts = [] {
        std::vector<bool> v(0x10000);
        for (const PrefectureName& p : prefectureNames())
            v[(static_cast<unsigned char>(p.full[0]) << 8) |
              static_cast<unsigned char>(p.full[1])] = true;
        return v;
    }();
    return sjis.size() >= 2 &&
           firsts[(static_cast<unsigned char>(sjis[0]) << 8) | static_cast<unsigned char>(sjis[1])];
}

std::size_t prefectureLength(std::string_view sjis) {
    if (!mayBePrefecture(sjis))
        return 0;
    for (const PrefectureName& p : prefectureNames())
        if (sjis.starts_with(p.full))
            return p.full.size();
    return 0;
}

Prefecture prefectureAt(std::string_view sjis) {
    if (!mayBePrefecture(sjis))
        return {};
    for (const PrefectureName& p : prefectureNames())
        if (sjis.starts_with(p.full))
            return {p.full, p.full.size(), false};
    for (const PrefectureName& p : prefectureNames())
        if (!p.short_.empty() && sjis.starts_with(p.short_))
            return {p.full, p.short_.size(), true};
    return {};
}

std::size_t countyLength(std::string_view sjis) {
    const Chars& k = chars();
    // A county has one to four characters before its 郡, none of them 市 or 区 (but 余市郡).
    bool cityOrWard = false;
    std::size_t i = 0;
    for (int n = 0; n <= 4 && i < sjis.size(); ++n) {
        if (cp932::charLength(sjis, i) != 2)
            return 0;
        const Code c = static_cast<Code>((static_cast<unsigned char>(sjis[i]) << 8) |
                                         static_cast<unsigned char>(sjis[i + 1]));
        if (c == k.gun) {
            if (n == 0 || (cityOrWard && sjis.substr(0, i) != k.yoichi))
                return 0;
            for (const std::string& city : k.gunCities)
                if (sjis.starts_with(city))
                    return 0;
            return i + 2;
        }
        cityOrWard = cityOrWard || c == k.shi || c == k.ku;
        i += 2;
    }
    return 0;
}

std::string_view trimLeft(std::string_view sjis) {
    const Code space = chars().ideographicSpace;
    while (!sjis.empty()) {
        if (sjis[0] == ' ' || sjis[0] == '\t')
            sjis.remove_prefix(1);
        else if (sjis.size() >= 2 &&
                 static_cast<Code>((static_cast<unsigned char>(sjis[0]) << 8) |
                                   static_cast<unsigned char>(sjis[1])) == space)
            sjis.remove_prefix(2);
        else
            break;
    }
    return sjis;
}

std::string addressKey(std::string_view sjis) {
    std::string out;
    out.reserve(sjis.size() + 8);
    appendAddressKey(sjis, out);
    return out;
}

void appendAddressKey(std::string_view text, std::string& out) {
    const Chars& k = chars();
    thread_local std::vector<Code> s; // kept: keys are made by the hundred thousand
    decodeInto(k, text, s);
    dropStreetPrefix(k, s);

    // The number being read: half-width digits, full-width digits or kanji. Kanji are read as
    // "二十九" = 29 when they have units, else digit by digit ("二〇" = 20).
    enum class Kind { None, Half, Full, Kanji } kind = Kind::None;
    std::string digits;
    long total = 0, current = 0;
    bool hasUnit = false;
    auto endNumber = [&] {
        if (kind == Kind::None)
            return;
        if (kind == Kind::Kanji && hasUnit)
            digits = std::to_string(total + current);
        const std::size_t zeros = std::min(digits.find_first_not_of('0'), digits.size() - 1);
        out.append(digits, zeros);
        out += kNumberEnd;
        kind = Kind::None;
        digits.clear();
        total = current = 0;
        hasUnit = false;
    };
    auto digit = [&](Kind k2, int d) {
        if (kind != k2)
            endNumber();
        kind = k2;
        digits += static_cast<char>('0' + d);
    };

    for (std::size_t i = 0; i < s.size(); ++i) {
        const Code c = s[i];
        if (c < 0x80) {
            if (c >= '0' && c <= '9') {
                digit(Kind::Half, c - '0');
                continue;
            }
            endNumber();
            if (c <= ' ' || c == 0x7F)
                continue; // blanks and control characters
            out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            continue;
        }
        if (!k.special[c]) {
            endNumber();
            putCode(out, c);
            continue;
        }
        if (c >= k.digit0 && c <= k.digit9) {
            digit(Kind::Full, c - k.digit0);
            continue;
        }
        if (const int d = kanjiDigit(k, c); d >= 0) {
            digit(Kind::Kanji, d);
            current = current * 10 + d;
            continue;
        }
        if (const int unit = kanjiUnit(k, c); unit > 0) {
            if (kind != Kind::Kanji)
                endNumber();
            kind = Kind::Kanji;
            hasUnit = true;
            total += (current == 0 ? 1 : current) * unit;
            current = 0;
            continue;
        }
        const bool afterNumber = kind != Kind::None;
        endNumber();

        if (c == k.ideographicSpace)
            continue;
        if (c >= k.upperA && c <= k.upperZ)
            out += static_cast<char>('A' + (c - k.upperA));
        else if (c >= k.lowerA && c <= k.lowerZ)
            out += static_cast<char>('A' + (c - k.lowerA));
        else if (isOneOf(c, k.hyphens) || (c == k.longVowel && afterNumber))
            out += '-';
        else if (c == k.chou && afterNumber && i + 1 < s.size() && s[i + 1] == k.me) {
            out += '-'; // "3丁目" as "3-"
            ++i;
        } else if (c == k.chou && out.size() >= 2 && out.ends_with(k.ban) &&
                   !(i + 1 < s.size() && s[i + 1] == k.me))
            putCode(out, k.machi); // "七番丁" is as often written "七番町"
        else if (isOneOf(c, k.ke))
            putCode(out, k.ke[0]);
        else if (isOneOf(c, k.no))
            putCode(out, k.no[0]);
        else if (c == k.dai && i + 1 < s.size() && s[i + 1] == k.aza)
            ++i; // "大字": many addresses are written with it, the dictionary mostly without
        else
            putCode(out, usualForm(k, c));
    }
    endNumber();
}

std::string townKey(std::string_view town) {
    std::string out;
    appendTownKey(town, out);
    return out;
}

void appendTownKey(std::string_view town, std::string& out) {
    appendAddressKey(town.substr(countyLength(town)), out);
}

std::vector<Reading> readings(std::string_view typed) {
    std::vector<Reading> out;
    auto add = [&](std::string_view prefecture, std::string_view rest) {
        rest = trimLeft(rest);
        out.push_back({prefecture, addressKey(rest), rest});
        if (const std::size_t county = countyLength(rest); county > 0) {
            const std::string_view town = trimLeft(rest.substr(county));
            out.push_back({prefecture, addressKey(town), town});
        }
    };
    const std::string_view text = trimLeft(typed);
    const Prefecture p = prefectureAt(text);
    if (p.length > 0)
        add(p.name, text.substr(p.length));
    if (p.length == 0 || p.abbreviated)
        add({}, text);
    return out;
}

std::vector<std::size_t> numberBreaks(std::string_view sjis) {
    const Chars& k = chars();
    std::vector<std::size_t> out;
    int before = 0;
    for (std::size_t i = 0; i < sjis.size(); i += cp932::charLength(sjis, i)) {
        const Code c = cp932::charLength(sjis, i) == 1
                           ? static_cast<Code>(static_cast<unsigned char>(sjis[i]))
                           : static_cast<Code>((static_cast<unsigned char>(sjis[i]) << 8) |
                                               static_cast<unsigned char>(sjis[i + 1]));
        const int kind = c >= '0' && c <= '9'                           ? 1
                         : c >= k.digit0 && c <= k.digit9               ? 2
                         : kanjiDigit(k, c) >= 0 || kanjiUnit(k, c) > 0 ? 3
                                                                        : 0;
        if (kind != 0 && kind == before)
            out.push_back(i);
        before = kind;
    }
    return out;
}

bool beginsWith(std::string_view key, std::string_view prefix) {
    return key.starts_with(prefix);
}

} // namespace postal
