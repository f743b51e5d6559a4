#include "address_key.h"

#include "platform/codepage.h"

#include <array>
#include <cstdint>

namespace postal {
namespace {

using Code = std::uint16_t; // one two-byte CP932 character

Code codeOf(const char* utf8) {
    const std::string s = cp932::fromUtf8(utf8);
    return static_cast<Code>((static_cast<unsigned char>(s[0]) << 8) |
                             static_cast<unsigned char>(s[1]));
}

// The characters the key treats specially, taken from their UTF-8 spelling once.
struct Chars {
    Code ideographicSpace = codeOf("　");
    Code digit0 = codeOf("０"), digit9 = codeOf("９");
    Code upperA = codeOf("Ａ"), upperZ = codeOf("Ｚ");
    Code lowerA = codeOf("ａ"), lowerZ = codeOf("ｚ");
    std::array<Code, 4> hyphens{codeOf("－"), codeOf("‐"), codeOf("―"), codeOf("−")};
    Code longVowel = codeOf("ー");
    std::array<Code, 4> ke{codeOf("ヶ"), codeOf("ケ"), codeOf("が"), codeOf("ヵ")};
    std::array<Code, 3> no{codeOf("の"), codeOf("之"), codeOf("ノ")};
    Code dai = codeOf("大"), aza = codeOf("字");
    // 〇 一 … 九 as 0 … 9, then 十 百 千.
    std::array<Code, 10> kanjiDigits{codeOf("〇"), codeOf("一"), codeOf("二"), codeOf("三"),
                                     codeOf("四"), codeOf("五"), codeOf("六"), codeOf("七"),
                                     codeOf("八"), codeOf("九")};
    std::array<Code, 3> kanjiUnits{codeOf("十"), codeOf("百"), codeOf("千")};
};

const Chars& chars() {
    static const Chars c;
    return c;
}

template <std::size_t N> bool isOneOf(Code c, const std::array<Code, N>& set) {
    for (Code x : set)
        if (x == c)
            return true;
    return false;
}

int kanjiDigit(const Chars& k, Code c) {
    for (int i = 0; i < 10; ++i)
        if (k.kanjiDigits[i] == c)
            return i;
    return -1;
}

int kanjiUnit(const Chars& k, Code c) {
    static constexpr int units[] = {10, 100, 1000};
    for (int i = 0; i < 3; ++i)
        if (k.kanjiUnits[i] == c)
            return units[i];
    return 0;
}

void putCode(std::string& out, Code c) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
}

const char* const kPrefectures[] = {
    "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県",   "福島県", "茨城県",
    "栃木県", "群馬県", "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県",
    "石川県", "福井県", "山梨県", "長野県", "岐阜県", "静岡県",   "愛知県", "三重県",
    "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県", "鳥取県", "島根県",
    "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県",   "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};

} // namespace

std::size_t prefectureLength(std::string_view sjis) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const char* p : kPrefectures)
            v.push_back(cp932::fromUtf8(p));
        return v;
    }();
    for (const std::string& name : names)
        if (sjis.starts_with(name))
            return name.size();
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
    out.reserve(sjis.size());
    appendAddressKey(sjis, out);
    return out;
}

void appendAddressKey(std::string_view s, std::string& out) {
    const Chars& k = chars();
    // A run of kanji numbers: read as "二十九" = 29 when it has units, else digit by digit.
    long total = 0, current = 0;
    bool inNumber = false, hasUnit = false;
    std::string positional;
    auto endNumber = [&] {
        if (!inNumber)
            return;
        out += hasUnit ? std::to_string(total + current) : positional;
        total = current = 0;
        inNumber = hasUnit = false;
        positional.clear();
    };

    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (!cp932::isLeadByte(b0) || i + 1 >= s.size()) {
            endNumber();
            ++i;
            if (b0 == ' ' || b0 == '\t')
                continue;
            if (b0 >= 'a' && b0 <= 'z')
                out += static_cast<char>(b0 - 'a' + 'A');
            else
                out += static_cast<char>(b0);
            continue;
        }
        const Code c = static_cast<Code>((b0 << 8) | static_cast<unsigned char>(s[i + 1]));
        i += 2;

        if (const int d = kanjiDigit(k, c); d >= 0) {
            inNumber = true;
            current = current * 10 + d; // "二〇" positional; "二十" resets below
            positional += static_cast<char>('0' + d);
            continue;
        }
        if (const int unit = kanjiUnit(k, c); unit > 0) {
            inNumber = hasUnit = true;
            total += (current == 0 ? 1 : current) * unit;
            current = 0;
            continue;
        }
        endNumber();

        if (c == k.ideographicSpace)
            continue;
        if (c >= k.digit0 && c <= k.digit9)
            out += static_cast<char>('0' + (c - k.digit0));
        else if (c >= k.upperA && c <= k.upperZ)
            out += static_cast<char>('A' + (c - k.upperA));
        else if (c >= k.lowerA && c <= k.lowerZ)
            out += static_cast<char>('A' + (c - k.lowerA));
        else if (isOneOf(c, k.hyphens) ||
                 (c == k.longVowel && !out.empty() && out.back() >= '0' && out.back() <= '9'))
            out += '-';
        else if (isOneOf(c, k.ke))
            putCode(out, k.ke[0]);
        else if (isOneOf(c, k.no))
            putCode(out, k.no[0]);
        else if (c == k.dai && i + 1 < s.size() &&
                 static_cast<Code>((static_cast<unsigned char>(s[i]) << 8) |
                                   static_cast<unsigned char>(s[i + 1])) == k.aza)
            i += 2; // "大字": many addresses are written with it, the dictionary mostly without
        else
            putCode(out, c);
    }
    endNumber();
}

bool beginsWith(std::string_view key, std::string_view prefix) {
    if (!key.starts_with(prefix))
        return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return prefix.empty() || key.size() == prefix.size() || !digit(prefix.back()) ||
           !digit(key[prefix.size()]);
}

} // namespace postal
