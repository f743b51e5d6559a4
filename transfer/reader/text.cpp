/*
 * Builds each line's comparison key beside its raw text, then prepares whole lists of lines before
 * they are read. makeText folds full-width forms, odd dashes and scan misreadings into the key,
 * and every change is made in place, so the key and the raw text keep one length and share
 * indices. trimmedOf, withoutFrame and closeSpacedLetters rely on that: they test characters in
 * the key and cut or copy the raw text at the same positions. closeSpacedLetters and
 * joinBrokenNumbers rewrite the list of lines itself, and joinBrokenNumbers keeps the optional
 * origin list aligned with it.
 */
#include "reader/text.h"

#include "platform/codepage.h"
#include "platform/utf8.h"

namespace transfer::reader {

char16_t fold(char16_t c) {
    // Full-width ASCII maps to ASCII by one fixed offset: U+FF10 "０" minus 0xFEE0 is 0x30 "0".
    if (c >= 0xFF01 && c <= 0xFF5E)
        return static_cast<char16_t>(c - 0xFEE0);
    switch (c) {
    case 0x3000:
    case u'\t':
        return u' ';
    // Every dash and minus variant becomes "-", so later code tests for one hyphen only.
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
    case 0xFE63:
    case 0x2043:
        return u'-';
    default:
        return c;
    }
}

namespace {

// A scan read back as text takes 0 for O ("O49-222-1O15") and 〒 for T ("T350-0066"); in the
// key they are what they stand for.
void readScannedDigits(U16& k) {
    for (std::size_t i = 0; i < k.size();) {
        if (!isDigit(k[i]) && k[i] != u'O' && k[i] != u'o') {
            ++i;
            continue;
        }
        std::size_t e = i, digits = 0;
        // A run of digits, O, o and hyphens. With six or more digits and no Latin letter on either
        // side, its letters are read as zeros: "O49-222-1O15" holds eight digits and becomes
        // "049-222-1015".
        while (e < k.size() && (isDigit(k[e]) || k[e] == u'O' || k[e] == u'o' || k[e] == u'-'))
            digits += isDigit(k[e++]);
        const bool word = (i > 0 && isLatin(k[i - 1])) || (e < k.size() && isLatin(k[e]));
        if (digits >= 6 && !word)
            for (std::size_t j = i; j < e; ++j)
                if (k[j] == u'O' || k[j] == u'o')
                    k[j] = u'0';
        i = e;
    }
    for (std::size_t i = 0; i < k.size(); ++i) {
        // A T that is not preceded by a letter or digit becomes 〒 only when exactly "ddd-dddd"
        // follows with no further digit, as in "T350-0066".
        if (k[i] != u'T' || (i > 0 && (isLatin(k[i - 1]) || isDigit(k[i - 1]))))
            continue;
        const V code = V(k).substr(i + 1, 8);
        const bool shaped = code.size() == 8 && code[3] == u'-' &&
                            std::all_of(code.begin(), code.begin() + 3, isDigit) &&
                            std::all_of(code.begin() + 4, code.end(), isDigit);
        if (shaped && (i + 9 == k.size() || !isDigit(k[i + 9])))
            k[i] = u'〒';
    }
}

} // namespace

Text makeText(V raw) {
    Text t{U16(raw), U16(raw)};
    bool marks = false;   // a long mark, which may stand for a hyphen between digits
    bool letters = false; // an O or a T, which a scan may have read for 0 or 〒
    for (char16_t& c : t.key) {
        c = fold(c);
        marks |= c == u'ー' || c == u'ｰ';
        // OR-ing 0x20 matches both O and o. The scan pass runs only when such a letter was seen.
        letters |= (c | 0x20) == u'o' || c == u'T';
    }
    // A long mark between two digits stands for a hyphen: "460ー0003" gets the key "460-0003". The
    // first and last characters are skipped because both neighbours are needed.
    if (marks)
        for (std::size_t i = 1; i + 1 < t.key.size(); ++i)
            if ((t.key[i] == u'ー' || t.key[i] == u'ｰ') && isDigit(t.key[i - 1]) &&
                isDigit(t.key[i + 1]))
                t.key[i] = u'-';
    if (letters)
        readScannedDigits(t.key);
    return t;
}

namespace {

// The text without the characters at either end that `strip` says go.
template <typename Strip> Text trimmedOf(const Text& t, Strip strip) {
    std::size_t b = 0, e = t.size();
    // Tests the folded key, so full-width spaces and tabs are trimmed like plain spaces.
    while (b < e && strip(t.key[b]))
        ++b;
    while (e > b && strip(t.key[e - 1]))
        --e;
    return t.sub(b, e - b);
}

} // namespace

Text trimmed(const Text& t) {
    return trimmedOf(t, isSpace);
}

bool contains(V s, V w) {
    return s.find(w) != V::npos;
}

bool hasDigit(V s) {
    return std::any_of(s.begin(), s.end(), isDigit);
}

bool hasLetter(V s) {
    return std::any_of(s.begin(), s.end(),
                       [](char16_t c) { return isKanji(c) || isKana(c) || isLatin(c); });
}

// Spaces inside a value, as [begin, end) runs of non-space characters.
std::vector<std::pair<std::size_t, std::size_t>> tokens(V key) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t i = 0;
    while (i < key.size()) {
        while (i < key.size() && isSpace(key[i]))
            ++i;
        const std::size_t b = i;
        while (i < key.size() && !isSpace(key[i]))
            ++i;
        if (i > b)
            out.emplace_back(b, i);
    }
    return out;
}

namespace {

struct Spacing {
    std::size_t singles = 0; // words of one character
    std::size_t words = 0;
};

Spacing spacingOf(V line) {
    Spacing s;
    for (const auto& [b, e] : tokens(line))
        ++s.words, s.singles += e - b == 1;
    return s;
}

bool spacedOut(const Spacing& s, std::size_t least) {
    // At least `least` one-character words, making up 60% or more of all words: 6 singles out of
    // 10 words passes, 5 out of 10 fails.
    return s.singles >= least && s.singles * 10 >= s.words * 6;
}

} // namespace

void closeSpacedLetters(std::vector<U16>& lines) {
    const auto manySpaces = [](const U16& l) {
        return std::count_if(l.begin(), l.end(),
                             [](char16_t c) { return c == u' ' || c == u'\u3000'; }) >= 3 &&
               l.find(u'\t') == U16::npos;
    };
    int spaced = 0;
    for (const U16& l : lines)
        spaced += manySpaces(l) && spacedOut(spacingOf(makeText(l).key), 4);
    // Lines are rewritten only when two or more look spaced out with at least four single letters,
    // so one odd line alone changes nothing.
    if (spaced < 2)
        return;
    for (U16& l : lines) {
        if (l.find(u'\t') != U16::npos || l.find_first_of(u" \u3000") == U16::npos)
            continue;
        const Text t = makeText(l);
        if (!spacedOut(spacingOf(t.key), 2))
            continue;
        // one space between letters is the scan's; a wider gap or a full-width space the
        // writer's, kept as one space
        U16 out;
        for (std::size_t i = 0; i < l.size();) {
            if (!isSpace(t.key[i])) {
                out += l[i++];
                continue;
            }
            std::size_t j = i;
            bool wide = false;
            while (j < l.size() && isSpace(t.key[j]))
                wide |= l[j++] == u'\u3000';
            // Only a gap between two kept characters becomes a space. A gap at the start (out
            // still empty) or at the end (j reached the end) is dropped.
            if ((wide || j - i >= 2) && !out.empty() && j < l.size())
                out += u' ';
            i = j;
        }
        l = out;
    }
}

Text withoutFrame(const Text& t) {
    return trimmedOf(t, [](char16_t c) { return isFrame(c) || isSpace(c); });
}

std::size_t listMarkEnd(V k) {
    std::size_t i = 0;
    // Returns the index just after a list mark and its spaces, or 0 when there is none. For "(2)
    // 山田": the digit ends at index 2, ")" closes it, and one space follows, so 4.
    if (!k.empty() && k[0] >= u'①' && k[0] <= u'⑳') {
        i = 1;
    } else {
        const bool open = !k.empty() && (k[0] == u'(' || k[0] == u'（');
        i = open ? 1 : 0;
        const std::size_t d = i;
        while (i < k.size() && i - d < 2 && isDigit(k[i]))
            ++i;
        if (i == d || i >= k.size())
            return 0;
        const char16_t c = k[i];
        if (open ? c != u')' && c != u'）' : c != u'.' && c != u')' && c != u'）' && c != u'、')
            return 0;
        ++i;
        if (i < k.size() && isDigit(k[i]))
            return 0; // "1.5kg", not a list's number
    }
    while (i < k.size() && isSpace(k[i]))
        ++i;
    return i;
}

void joinBrokenNumbers(std::vector<U16>& lines, std::vector<int>* origin) {
    for (std::size_t n = 0; n + 1 < lines.size(); ++n) {
        const std::size_t last = lines[n].find_last_not_of(u" \t\u3000");
        // A quick test on the raw line's last non-space character. The trimmed key is checked
        // fully below.
        if (last == npos || fold(lines[n][last]) != u'-')
            continue;
        const Text t = trimmed(makeText(lines[n]));
        const Text next = trimmed(makeText(lines[n + 1]));
        const std::size_t s = t.size();
        if (s < 2 || t.key[s - 1] != u'-' || !isDigit(t.key[s - 2]) || next.size() == 0 ||
            !isDigit(next.key[0]))
            continue;
        // The raw texts are joined with no space: "090-1234-" and "5678" become "090-1234-5678".
        // The joined line keeps the first line's origin.
        lines[n] = t.raw + next.raw;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(n) + 1);
        if (origin)
            origin->erase(origin->begin() + static_cast<std::ptrdiff_t>(n) + 1);
        // When n is 0 this wraps the unsigned counter, and the loop's ++n brings it back to 0, so
        // a line can join several following lines.
        --n; // the joined line may break again
    }
}

std::string toSjisText(V text) {
    std::string utf8;
    for (char16_t c : text)
        utf8::append(utf8, c);
    return cp932::fromUtf8Lossy(utf8, nullptr);
}

} // namespace transfer::reader
