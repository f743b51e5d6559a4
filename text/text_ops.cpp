/*
 * Shift-JIS (code page 932) helpers for pasted text. The functions that match, convert or trim
 * full-width blanks step through the text with cp932::charLength, so a trail byte is never taken
 * for an ASCII character. ZenToHan maps two-byte characters to half-width forms through a table
 * built on first use. PostalCodeDigits runs ZenToHan before reading digits, and PostalCodeForBoxes
 * formats its result.
 */
#include "text/text_ops.h"

#include "platform/codepage.h"
#include "platform/intparse.h"
#include "platform/utf8.h"

#include <array>

namespace text {
namespace {

// Trail bytes run from 0x40 to 0xFC, leaving out 0x7F, so none of them is a control byte or a
// space.
bool isTrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// Half-width form of every two-byte character that has one, indexed by the character's code.
class HalfWidthTable {
public:
    // Both UTF-8 forms are converted to code page 932. The full form's two bytes give the index,
    // and the half form, one or two bytes, is stored as is. Voiced kana such as "ガ" become two
    // bytes ("ｶﾞ"), so an entry never exceeds two bytes and no conversion lengthens text.
    HalfWidthTable() {
        const auto add = [this](const char* fullUtf8, const char* halfUtf8) {
            const std::string full = cp932::fromUtf8(fullUtf8);
            const std::string half = cp932::fromUtf8(halfUtf8);
            Entry& e = m_entries[code(full[0], full[1])];
            e.length = static_cast<unsigned char>(half.size());
            for (std::size_t i = 0; i < half.size(); ++i)
                e.bytes[i] = half[i];
        };
        add("\u3000", " ");
        // U+FF01 to U+FF5E line up with ASCII 0x21 to 0x7E. For example, U+FF21 minus 0xFF01 plus
        // 0x21 gives 0x41, "A".
        for (char32_t c = 0xFF01; c <= 0xFF5E; ++c) {
            std::string full;
            utf8::append(full, c);
            const char ascii[2] = {static_cast<char>(c - 0xFF01 + 0x21), 0};
            add(full.c_str(), ascii);
        }
        // Curly quotes: the shops' mails use them where ASCII quotes were typed.
        add("‘", "'");
        add("’", "'");
        add("“", "\"");
        add("”", "\"");
        // Only characters listed here convert, so "ヶ", "ヮ" and hiragana pass through unchanged.
        static const char* const pairs[][2] = {
            {"。", "｡"},  {"「", "｢"},  {"」", "｣"},  {"、", "､"},  {"・", "･"},  {"ー", "ｰ"},
            {"゛", "ﾞ"},  {"゜", "ﾟ"},  {"ヲ", "ｦ"},  {"ァ", "ｧ"},  {"ィ", "ｨ"},  {"ゥ", "ｩ"},
            {"ェ", "ｪ"},  {"ォ", "ｫ"},  {"ャ", "ｬ"},  {"ュ", "ｭ"},  {"ョ", "ｮ"},  {"ッ", "ｯ"},
            {"ア", "ｱ"},  {"イ", "ｲ"},  {"ウ", "ｳ"},  {"エ", "ｴ"},  {"オ", "ｵ"},  {"カ", "ｶ"},
            {"キ", "ｷ"},  {"ク", "ｸ"},  {"ケ", "ｹ"},  {"コ", "ｺ"},  {"サ", "ｻ"},  {"シ", "ｼ"},
            {"ス", "ｽ"},  {"セ", "ｾ"},  {"ソ", "ｿ"},  {"タ", "ﾀ"},  {"チ", "ﾁ"},  {"ツ", "ﾂ"},
            {"テ", "ﾃ"},  {"ト", "ﾄ"},  {"ナ", "ﾅ"},  {"ニ", "ﾆ"},  {"ヌ", "ﾇ"},  {"ネ", "ﾈ"},
            {"ノ", "ﾉ"},  {"ハ", "ﾊ"},  {"ヒ", "ﾋ"},  {"フ", "ﾌ"},  {"ヘ", "ﾍ"},  {"ホ", "ﾎ"},
            {"マ", "ﾏ"},  {"ミ", "ﾐ"},  {"ム", "ﾑ"},  {"メ", "ﾒ"},  {"モ", "ﾓ"},  {"ヤ", "ﾔ"},
            {"ユ", "ﾕ"},  {"ヨ", "ﾖ"},  {"ラ", "ﾗ"},  {"リ", "ﾘ"},  {"ル", "ﾙ"},  {"レ", "ﾚ"},
            {"ロ", "ﾛ"},  {"ワ", "ﾜ"},  {"ン", "ﾝ"},  {"ガ", "ｶﾞ"}, {"ギ", "ｷﾞ"}, {"グ", "ｸﾞ"},
            {"ゲ", "ｹﾞ"}, {"ゴ", "ｺﾞ"}, {"ザ", "ｻﾞ"}, {"ジ", "ｼﾞ"}, {"ズ", "ｽﾞ"}, {"ゼ", "ｾﾞ"},
            {"ゾ", "ｿﾞ"}, {"ダ", "ﾀﾞ"}, {"ヂ", "ﾁﾞ"}, {"ヅ", "ﾂﾞ"}, {"デ", "ﾃﾞ"}, {"ド", "ﾄﾞ"},
            {"バ", "ﾊﾞ"}, {"ビ", "ﾋﾞ"}, {"ブ", "ﾌﾞ"}, {"ベ", "ﾍﾞ"}, {"ボ", "ﾎﾞ"}, {"パ", "ﾊﾟ"},
            {"ピ", "ﾋﾟ"}, {"プ", "ﾌﾟ"}, {"ペ", "ﾍﾟ"}, {"ポ", "ﾎﾟ"}, {"ヴ", "ｳﾞ"},
        };
        for (const auto& p : pairs)
            add(p[0], p[1]);
    }

    // Appends the half-width form of the two-byte character (lead, trail); false if it has none.
    bool append(std::string& out, char lead, char trail) const {
        const Entry& e = m_entries[code(lead, trail)];
        if (e.length == 0)
            return false;
        out.append(e.bytes, e.length);
        return true;
    }

private:
    struct Entry {
        unsigned char length = 0;
        char bytes[2] = {};
    };
    // Lead byte high, trail byte low, so each pair has its own slot among the 65536. The unsigned
    // char casts keep bytes of 0x80 and above from sign-extending into a huge index.
    static std::size_t code(char lead, char trail) {
        return (static_cast<std::size_t>(static_cast<unsigned char>(lead)) << 8) |
               static_cast<unsigned char>(trail);
    }
    std::array<Entry, 65536> m_entries{};
};

// The 65536-entry table is built once, on the first call, and shared afterwards. Initializing a
// function-local static is thread-safe since C++11.
const HalfWidthTable& halfWidthTable() {
    static const HalfWidthTable table;
    return table;
}

// Any byte up to 0x20, control bytes included. Lead and trail bytes are all higher, so trimming
// byte by byte never cuts a two-byte character.
bool isControlOrSpace(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

std::string ZenToHan(std::string_view text) {
    const HalfWidthTable& table = halfWidthTable();
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t len = cp932::charLength(text, pos);
        // Only a complete two-byte character is looked up, and the len check keeps text[pos + 1]
        // in range. Everything else is copied unchanged.
        if (len == 2 && table.append(out, text[pos], text[pos + 1])) {
            pos += 2;
            continue;
        }
        out.append(text.substr(pos, len));
        pos += len;
    }
    return out;
}

std::string Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isControlOrSpace(text[begin]))
        ++begin;
    // Stopping at begin makes an all-blank text give an empty string.
    while (end > begin && isControlOrSpace(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string TrimLeft(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && isControlOrSpace(text[begin]))
        ++begin;
    return std::string(text.substr(begin));
}

std::string TrimZen(std::string_view text) {
    const std::string trimmed = Trim(text);
    const std::string_view s(trimmed);
    const auto isBlank = [&s](std::size_t pos, std::size_t len) {
        return (len == 1 && s[pos] == ' ') || (len == 2 && s.substr(pos, 2) == "\x81\x40");
    };
    // Walk forward by characters: a trailing "　" can only be found on a character boundary.
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t len = cp932::charLength(s, begin);
        if (!isBlank(begin, len))
            break;
        begin += len;
    }
    std::size_t end = begin;
    for (std::size_t pos = begin; pos < s.size();) {
        const std::size_t len = cp932::charLength(s, pos);
        pos += len;
        if (!isBlank(pos - len, len))
            end = pos;
    }
    return std::string(s.substr(begin, end - begin));
}

std::string RemoveAll(std::string_view text, std::string_view label) {
    // An empty label would never advance pos, so it returns the text unchanged, as does text that
    // lacks the label.
    if (label.empty() || text.find(label) == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // The label is tried only at character boundaries, so "\" is never cut out of the middle
        // of a two-byte character.
        if (text.substr(pos, label.size()) == label) {
            pos += label.size();
            continue;
        }
        const std::size_t len = cp932::charLength(text, pos);
        out.append(text.substr(pos, len));
        pos += len;
    }
    return out;
}

int CountOccurrences(std::string_view text, std::string_view word) {
    // Any match on a character boundary is also a plain byte match; most words are absent.
    if (word.empty() || text.find(word) == std::string_view::npos)
        return 0;
    int count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.substr(pos, word.size()) == word) {
            ++count;
            // Counting resumes after a whole match, so overlapping matches count once.
            pos += word.size();
        } else {
            pos += cp932::charLength(text, pos);
        }
    }
    return count;
}

std::int32_t StrToIntOrZero(std::string_view text) {
    // Zero stands both for a parsed 0 and for any text parseInt32 refuses.
    return mivo::parseInt32(text).value_or(0);
}

int CharCount(std::string_view text) {
    int count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Pairs are judged with isTrailByte rather than charLength: a lead byte followed by a
        // non-trail byte, or at the end, counts as one character.
        const bool pair = cp932::isLeadByte(static_cast<unsigned char>(text[pos])) &&
                          pos + 1 < text.size() &&
                          isTrailByte(static_cast<unsigned char>(text[pos + 1]));
        pos += pair ? 2 : 1;
        ++count;
    }
    return count;
}

std::optional<std::string> PostalCodeDigits(std::string_view text) {
    // After ZenToHan, full-width digits, hyphens and blanks are ASCII, so one set of checks covers
    // both widths.
    const std::string half = ZenToHan(text);
    const std::string_view s(half);
    std::string digits;
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t len = cp932::charLength(s, pos);
        const std::string_view ch = s.substr(pos, len);
        pos += len;
        if (len == 1 && ch[0] >= '0' && ch[0] <= '9') {
            digits += ch[0];
            continue;
        }
        const bool blank = ch == " " || ch == "\t";
        // "-" (also "－"), "ｰ" (also "ー", the long vowel mark typed for a hyphen), "‐", "―"
        // and the rule "─" an input method offers for it
        const bool hyphen =
            ch == "-" || ch == "\xB0" || ch == "\x81\x5D" || ch == "\x81\x5C" || ch == "\x84\x9F";
        // "〒" is allowed only before the first digit, so "100-0005〒" is rejected.
        const bool postMark = ch == "\x81\xA7" && digits.empty(); // "〒"
        if (!blank && !hyphen && !postMark)
            return std::nullopt;
    }
    // Blanks and hyphens may stand anywhere, so only the digit count decides: "1000-005" passes,
    // while "100-000" and a lone "〒" fail.
    if (digits.size() != 7)
        return std::nullopt;
    return digits;
}

// Seven digits become "NNN-NNNN", so "〒１００－０００５" gives "100-0005". Otherwise the text comes back
// only converted to half width.
std::string PostalCodeForBoxes(std::string_view text) {
    if (const auto digits = PostalCodeDigits(text))
        return digits->substr(0, 3) + "-" + digits->substr(3);
    return ZenToHan(text);
}

} // namespace text
