// Text forms met before a text is read: letters a scan misread (干 or T for 〒, O for 0, l or |
// for 1, 果 for 県, ロ for 口) and numbers spoken (七九〇の〇〇〇四, 〇八九ハイフン九四一…).
// A form is put right only where the result is confirmed: a postal code the dictionary holds,
// the shape of a telephone number, a prefecture of the list. A scan's other misreads (a room
// "2O3", a name "川ロ") are put right only in a text where one of those was confirmed.
#include "reader/forms.h"

#include "platform/codepage.h"
#include "reader/address.h"
#include "reader/numbers.h"

namespace transfer::reader {

namespace {

// The digit a scan may have misread as a letter, or 0 when the letter is none.
char16_t misreadDigit(char16_t c) {
    switch (c) {
    case u'O':
    case u'o':
    case u'Ｏ':
        return u'0';
    case u'l':
    case u'I':
    case u'|':
    case u'｜':
    case u'ｌ':
    case u'Ｉ':
        return u'1';
    default:
        return 0;
    }
}

bool isAnyDigit(char16_t c) {
    return isDigit(fold(c));
}

bool isDash(char16_t c) {
    return fold(c) == u'-' || c == u'ー';
}

// The digits of a spoken number: "七九〇", "〇八九".
char16_t spokenDigit(char16_t c) {
    constexpr V digits = u"〇一二三四五六七八九";
    if (c == u'零')
        return u'0';
    const std::size_t at = digits.find(c);
    return at == V::npos ? 0 : static_cast<char16_t>(u'0' + at);
}

bool knownCode(const TownDictionary* towns, V digits) {
    if (!towns || digits.size() != 8 || digits[3] != u'-')
        return false;
    std::string code;
    for (char16_t c : digits)
        code += static_cast<char>(c);
    return !towns->townsOf(code).empty();
}

// "400-0031", "055-226-1184": a postal code or a telephone number, as the whole of a token.
enum class Shape { None, Zip, Phone };

Shape shapeOf(V t) {
    if (t.size() == 8 && t[3] == u'-' && std::all_of(t.begin(), t.begin() + 3, isDigit) &&
        std::all_of(t.begin() + 4, t.end(), isDigit))
        return Shape::Zip;
    if (!t.empty() && t[0] == u'0')
        if (const auto p = phoneAt(t, 0); p && p->end == t.size())
            return Shape::Phone;
    return Shape::None;
}

// Runs of digits, misread letters and dashes holding at least one misread letter, put right
// when `accept` takes the result. A misread letter next to a Latin letter is a word's.
template <class Accept> bool mendDigits(U16& line, Accept accept) {
    bool mended = false;
    for (std::size_t i = 0; i < line.size();) {
        const auto inRun = [&](char16_t c) {
            return isAnyDigit(c) || misreadDigit(c) != 0 || isDash(c);
        };
        if (!inRun(line[i])) {
            ++i;
            continue;
        }
        std::size_t e = i;
        while (e < line.size() && inRun(line[e]))
            ++e;
        U16 fixed;
        int letters = 0, digits = 0;
        for (std::size_t j = i; j < e; ++j) {
            const char16_t d = misreadDigit(line[j]);
            letters += d != 0;
            digits += isAnyDigit(line[j]);
            fixed += d ? d : isDash(line[j]) ? u'-' : fold(line[j]);
        }
        // "T720-OO65": one letter before the number is no word
        const bool word = (i > 1 && isLatin(line[i - 1]) && isLatin(line[i - 2])) ||
                          (e < line.size() && isLatin(line[e]));
        if (letters > 0 && digits > 0 && !word && accept(V(fixed), i)) {
            line.replace(i, e - i, fixed);
            mended = true;
            e = i + fixed.size();
        }
        i = e;
    }
    return mended;
}

// "七九〇の〇〇〇四", "〇八九ハイフン九四一ハイフン二二七三", "090ハイフン4412": a number read
// out, digit by digit, its groups joined by の or a spoken ハイフン.
bool mendSpoken(U16& line, const TownDictionary* towns) {
    bool mended = false;
    for (std::size_t i = 0; i < line.size();) {
        if (!spokenDigit(line[i]) && !isAnyDigit(line[i])) {
            ++i;
            continue;
        }
        U16 fixed;
        std::size_t e = i;
        bool spoken = false;
        while (e < line.size()) {
            if (const char16_t d = spokenDigit(line[e])) {
                fixed += d;
                spoken = true;
                ++e;
            } else if (isAnyDigit(line[e])) {
                fixed += fold(line[e]);
                ++e;
            } else if (!fixed.empty() && fixed.back() != u'-' && e + 1 < line.size() &&
                       (V(line).substr(e).starts_with(u"ハイフン") ||
                        (line[e] == u'の' || isDash(line[e])))) {
                const std::size_t len = V(line).substr(e).starts_with(u"ハイフン") ? 4 : 1;
                const std::size_t after = e + len;
                if (after >= line.size() || (!spokenDigit(line[after]) && !isAnyDigit(line[after])))
                    break;
                spoken |= len == 4;
                fixed += u'-';
                e = after;
            } else {
                break;
            }
        }
        const Shape shape = shapeOf(fixed);
        const bool right =
            shape == Shape::Phone || (shape == Shape::Zip && knownCode(towns, fixed));
        if (spoken && right) {
            line.replace(i, e - i, fixed);
            mended = true;
            e = i + fixed.size();
        }
        i = std::max(e, i + 1);
    }
    return mended;
}

} // namespace

void readTextForms(std::vector<U16>& lines, const TownDictionary* towns) {
    // spoken numbers; a telephone number's shape or the dictionary confirms them
    for (U16& line : lines)
        mendSpoken(line, towns);

    // 果 for 県 after a prefecture's name: the list confirms it
    for (U16& line : lines)
        for (std::size_t at = line.find(u'果'); at != npos; at = line.find(u'果', at + 1))
            for (V p : kPrefectures)
                if (p.back() == u'県' && at + 1 >= p.size() &&
                    V(line).substr(at + 1 - p.size(), p.size() - 1) == p.substr(0, p.size() - 1))
                    line[at] = u'県';

    // the scan's postal codes and telephone numbers, confirmed by the dictionary and the shape
    bool scanned = false;
    for (U16& line : lines) {
        scanned |= mendDigits(line, [&](V fixed, std::size_t) {
            const Shape s = shapeOf(fixed);
            return s == Shape::Phone || (s == Shape::Zip && knownCode(towns, fixed));
        });
        // 干, T or 丁 before a code the dictionary holds is a misread 〒
        for (std::size_t i = 0; i + 8 < line.size() + 1; ++i) {
            if (V(u"干TＴ丁").find(line[i]) == V::npos || i + 9 > line.size())
                continue;
            U16 code;
            for (std::size_t j = i + 1; j < i + 9; ++j)
                code += isDash(line[j]) ? u'-' : fold(line[j]);
            const bool wordBefore = i > 0 && (isLatin(line[i - 1]) || isKanji(line[i - 1]));
            if (!wordBefore && knownCode(towns, code)) {
                line[i] = u'〒';
                scanned = true;
            }
        }
    }
    if (!scanned)
        return;
    // a text a scan misread: its street numbers and rooms, and ロ between kanji
    for (U16& line : lines) {
        mendDigits(line, [](V, std::size_t) { return true; });
        for (std::size_t i = 1; i < line.size(); ++i)
            if (line[i] == u'ロ' && isKanji(line[i - 1]) &&
                (i + 1 == line.size() || !isKana(line[i + 1])))
                line[i] = u'口';
    }
}

} // namespace transfer::reader
