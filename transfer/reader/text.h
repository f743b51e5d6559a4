#pragma once
// The text of one line and its folded key, and the character classes every stage asks about.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace transfer::reader {

using U16 = std::u16string;
using V = std::u16string_view;
inline constexpr std::size_t npos = U16::npos;

// Text with a folded key of the same length: full-width ASCII and spaces made half-width, dash
// look-alikes and a long mark between digits made '-'. Patterns look at the key; values are cut
// from the raw text, so they keep the writer's characters.

struct Text {
    U16 raw;
    U16 key;
    std::size_t size() const { return raw.size(); }
    Text sub(std::size_t pos, std::size_t n = npos) const {
        return {raw.substr(pos, n), key.substr(pos, n)};
    }
};

inline bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

inline bool isSpace(char16_t c) {
    return c <= u' ';
}

inline bool isKanji(char16_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xF900 && c <= 0xFAFF) || c == u'々' || c == u'〆' || c == u'ヶ' || c == u'ヵ';
}

inline bool isKana(char16_t c) {
    return (c >= 0x3041 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF) ||
           (c >= 0xFF66 && c <= 0xFF9F);
}

inline bool isLatin(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t fold(char16_t c);

Text makeText(V raw);

Text trimmed(const Text& t);

bool contains(V s, V w);

template <std::size_t N> bool containsAny(V s, const std::array<V, N>& words) {
    for (V w : words)
        if (contains(s, w))
            return true;
    return false;
}

bool hasDigit(V s);

bool hasLetter(V s);

// A FAX or a scan read back as text spaces out every letter: "東 京 都 港 区 芝 公 園". When
// several lines are so, their letters are closed up again.
void closeSpacedLetters(std::vector<U16>& lines);

// The box-drawing characters a frame round a form is drawn with.
inline bool isFrame(char16_t c) {
    return c >= 0x2500 && c <= 0x257F;
}

// A line drawn in a frame: "│堺市南区晴美台2-3-11　│" without the frame's characters.
Text withoutFrame(const Text& t);

// Where a list's number at the start of a line ends ("1. ", "2) ", "(3)", "①"), or 0.
std::size_t listMarkEnd(V k);

// A number broken at a line's end ("〒362-" / "0001", "048-771-" / "2299") joined again;
// origin, when given, keeps the first input line each line stands for.
void joinBrokenNumbers(std::vector<U16>& lines, std::vector<int>* origin = nullptr);

// The text in code page 932; what it cannot hold is replaced.
std::string toSjisText(V text);

// Spaces inside a value, as [begin, end) runs of non-space characters.
std::vector<std::pair<std::size_t, std::size_t>> tokens(V key);

} // namespace transfer::reader
