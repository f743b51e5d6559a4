/*
 * Removes field labels such as colons, 様, 〒 and ℡, the TEL spellings and the Japanese field words
 * from a code page 932 line, leaving the values. kindAt sorts each character into Boundary,
 * Letter, Digit or Word. RemoveLabels walks the line one character at a time and tries the labels
 * that share the current first byte, longest first. standsAsLabel then uses the kinds of the
 * characters on either side to decide whether a match is really a label. A removed label counts as
 * a boundary for the character after it.
 */
#include "transfer/labels.h"

#include "platform/codepage.h"
#include "text/text_ops.h"
#include "transfer/classifiers.h"

#include <algorithm>
#include <array>
#include <vector>

namespace transfer {
namespace {

// What a character is to the labels around it.
enum class Kind { Boundary, Letter, Digit, Word };

// len is the byte length of the character at pos, 1 or 2; with 2 the second byte must exist,
// because it is read below.
Kind kindAt(std::string_view s, std::size_t pos, std::size_t len) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (len == 1) {
        if (b <= 0x20)
            return Kind::Boundary;
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
            return Kind::Letter;
        if (b >= '0' && b <= '9')
            return Kind::Digit;
        if (b < 0x7F || (b >= 0xA1 && b <= 0xA5)) // ASCII punctuation, ｡｢｣､･
            return Kind::Boundary;
        return Kind::Word; // half-width katakana; a stray byte is taken as part of a word
    }
    const unsigned code = (b << 8) | static_cast<unsigned char>(s[pos + 1]);
    // Full-width digits ０-９ count as Digit and full-width Latin letters as Letter, so "ＴＥＬ０３" is
    // judged like "TEL03".
    if (code >= 0x824F && code <= 0x8258)
        return Kind::Digit;
    if ((code >= 0x8260 && code <= 0x8279) || (code >= 0x8281 && code <= 0x829A))
        return Kind::Letter;
    if (b == 0x81) {
        // The marks that belong to words: ゛゜ ヽヾゝゞ〃仝々〆〇ー. The rest of the row is
        // blanks, punctuation and symbols.
        const bool wordMark =
            code == 0x814A || code == 0x814B || (code >= 0x8152 && code <= 0x815B);
        return wordMark ? Kind::Word : Kind::Boundary;
    }
    if ((code >= 0x849F && code <= 0x84BE) || b == 0x87) // box drawing, circled numbers, units
        return Kind::Boundary;
    return Kind::Word;
}

// Each group of labels has its own test of the neighbouring kinds, applied in standsAsLabel.
enum class Rule { Colon, Sama, Letters, Symbol, Word };

struct Label {
    std::string text;
    Rule rule;
};

struct Labels {
    // Indexes are stored as unsigned char, so the table can hold at most 256 labels; it holds 44.
    std::vector<Label> all;
    // Indexes into all by first byte, longest first: "おところ１" before "おところ".
    std::array<std::vector<unsigned char>, 256> byFirstByte;

    Labels() {
        const auto add = [this](Rule rule, std::initializer_list<const char*> texts) {
            for (const char* t : texts)
                all.push_back({cp932::fromUtf8(t), rule});
        };
        add(Rule::Colon, {"：", ":"});
        add(Rule::Sama, {"様"});
        add(Rule::Symbol, {"〒", "℡"});
        add(Rule::Letters, {"TEL", "Tel", "tel", "Ｔｅｌ", "ｔｅｌ", "ＴＥＬ"});
        add(Rule::Word, {"郵便番号",   "ゆうびんばんごう",
                         "お電話番号", "電話番号",
                         "お電話",     "電話",
                         "おでんわ",   "でんわ",
                         "おなまえ",   "お名前",
                         "御名前",     "名前",
                         "御氏名",     "ご氏名",
                         "氏名",       "おところ１",
                         "おところ２", "おところ1",
                         "おところ2",  "おところ",
                         "ところ",     "ご住所",
                         "住所１",     "住所２",
                         "住所1",      "住所2",
                         "住所",       "ご送付先",
                         "送付先",     "お送り先",
                         "送り先",     "お届け先",
                         "届け先"});
        // Labels are bucketed by their first byte, and the stable sort keeps listing order among
        // labels of equal length; "お電話番号" is therefore tried before "お電話", and "電話番号" before "電話".
        for (std::size_t i = 0; i < all.size(); ++i)
            byFirstByte[static_cast<unsigned char>(all[i].text[0])].push_back(
                static_cast<unsigned char>(i));
        for (auto& list : byFirstByte)
            std::stable_sort(list.begin(), list.end(), [this](unsigned char a, unsigned char b) {
                return all[a].text.size() > all[b].text.size();
            });
    }
};

// The table is built once, on first use.
const Labels& labels() {
    static const Labels l;
    return l;
}

// The word a "様" at pos closes (back to the last blank or separator) reads as an address, as
// the transfer itself would read it: a place name such as 「秋田県北秋田市阿仁小様」.
bool closesAPlaceName(std::string_view line, std::size_t pos) {
    // start ends up just after the last boundary character before pos; in 「秋田県北秋田市阿仁小様」 there is
    // none, so the whole text before 様 is counted.
    std::size_t start = 0;
    for (std::size_t p = 0; p < pos; p += cp932::charLength(line, p))
        if (kindAt(line, p, cp932::charLength(line, p)) == Kind::Boundary)
            start = p + cp932::charLength(line, p);
    const NameAddrCount c = CountNameAddr(line.substr(start, pos - start));
    // 様 closes a place name only when the count finds at least one mark and seven or more
    // characters; otherwise it is taken as an honorific.
    return c.marks > 0 && c.characters >= 7;
}

// before is the kind of the character preceding the match, or Boundary at the line's start or
// after a removed label; after is Boundary past the line's end.
bool standsAsLabel(std::string_view line, std::size_t pos, const Label& label, Kind before) {
    const std::size_t end = pos + label.text.size();
    const bool atEnd = end >= line.size();
    const Kind after = atEnd ? Kind::Boundary : kindAt(line, end, cp932::charLength(line, end));
    switch (label.rule) {
    case Rule::Colon:
        // A colon between digits is kept, so "14:30" survives, while "TEL:03" loses both the label
        // and its colon.
        return !(before == Kind::Digit && after == Kind::Digit);
    case Rule::Letters:
        // Spellings of TEL inside a word stay: in "Hotel" the 'o' before "tel" is a Letter.
        return before != Kind::Letter && after != Kind::Letter;
    case Rule::Symbol:
        return true;
    case Rule::Sama:
        return after == Kind::Boundary && !closesAPlaceName(line, pos);
    case Rule::Word:
        // A word label needs a boundary before it, or a boundary after it that is not the line's
        // end; "自宅住所" at the end of a line keeps its 住所.
        return before == Kind::Boundary || (!atEnd && after == Kind::Boundary);
    }
    return false;
}

} // namespace

std::string RemoveLabels(std::string_view line) {
    const Labels& l = labels();
    std::string out;
    out.reserve(line.size());
    Kind before = Kind::Boundary; // the line's start, like a removed label, opens a field
    std::size_t pos = 0;
    while (pos < line.size()) {
        const Label* removed = nullptr;
        // The first label in the bucket that both matches here and stands as a label is removed;
        // later, shorter ones are not tried.
        for (unsigned char i : l.byFirstByte[static_cast<unsigned char>(line[pos])]) {
            const Label& label = l.all[i];
            // Near the line's end substr gives fewer bytes than the label, so the comparison fails
            // instead of reading past the line.
            if (line.substr(pos, label.text.size()) == label.text &&
                standsAsLabel(line, pos, label, before)) {
                removed = &label;
                break;
            }
        }
        if (removed) {
            pos += removed->text.size();
            // Labels written one after another, such as "お名前：" or "TEL：", are removed in turn,
            // because each removal opens a field for the next.
            before = Kind::Boundary;
            continue;
        }
        // Whole characters are copied, so a double-byte character is never split.
        const std::size_t len = cp932::charLength(line, pos);
        before = kindAt(line, pos, len);
        out.append(line.substr(pos, len));
        pos += len;
    }
    return text::TrimLeft(out);
}

} // namespace transfer
