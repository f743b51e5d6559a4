/*
 * Turns code page 932 text into a raw number, turns a raw number into the texts the box shows, and
 * holds the box's edit rules. Text from outside passes through FilterText and then
 * StripLeadingZeros. The shown, reserved and caret texts all cut the raw value into Parts with
 * split and build it up again. Model edits end in commit, which stores the undo value and fires
 * onChange. The length and minus setters narrow the value through setRaw, with no undo and no
 * report. Typing over a selection calls clearValue before its own edit, so one key gives two
 * commits and two reports.
 */
#include "numedit/num_edit_model.h"

#include <algorithm>

namespace numedit {
namespace {

// Bytes in these two ranges open a two-byte code page 932 character, so FilterText must read the
// next byte together with this one.
bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A raw value cut apart. point is "." exactly when the raw value held one, so "12." keeps its
// trailing point when the parts are joined again.
struct Parts {
    std::string sign, integer, point, decimals;
};

// Only a leading '-' counts as the sign, and everything before the first '.' is the integer part:
// "-12.5" gives "-", "12", "." and "5". An empty raw value leaves all four parts empty.
Parts split(std::string_view raw) {
    Parts p;
    if (!raw.empty() && raw.front() == '-') {
        p.sign = "-";
        raw.remove_prefix(1);
    }
    const auto dot = raw.find('.');
    p.integer = std::string(raw.substr(0, dot));
    if (dot != std::string_view::npos) {
        p.point = ".";
        p.decimals = std::string(raw.substr(dot + 1));
    }
    return p;
}

int integerDigits(std::string_view raw) {
    const auto dot = raw.find('.');
    // Counts the characters before the point, then takes one off for a sign, so the sign never
    // uses up an integer digit: "-123.4" gives 4 - 1 = 3, and "-" gives 0.
    int n = static_cast<int>(dot == std::string_view::npos ? raw.size() : dot);
    if (!raw.empty() && raw.front() == '-')
        --n;
    return n;
}

} // namespace

std::string FilterText(std::string_view t, const FilterOptions& o) {
    // Full-width digits, minus and point become half-width; the full-width comma is dropped;
    // any other two-byte character ends the text.
    std::string s;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto b = static_cast<unsigned char>(t[i]);
        if (!isLeadByte(b)) {
            s += t[i];
            continue;
        }
        // A lead byte that is the last byte has no partner, so the text ends there: "12" followed
        // by a lone lead byte gives "12".
        if (i + 1 >= t.size())
            break;
        // Joins lead and trail byte into one code so the mapping below compares whole characters.
        // The ++i skips the trail byte that has now been used.
        const unsigned code = (b << 8) | static_cast<unsigned char>(t[i + 1]);
        ++i;
        if (code >= 0x824F && code <= 0x8258)
            s += static_cast<char>('0' + (code - 0x824F));
        else if (code == 0x817C)
            s += '-';
        else if (code == 0x8144)
            s += '.';
        else if (code == 0x8143)
            continue;
        else
            break;
    }

    // Keeps the leading number. Digits are always kept and ',' is dropped anywhere. One point is
    // kept only when decimals are allowed. '-' is kept only at index 0 of the converted text and
    // only when minus is on. Any other character ends the scan. So "12.3.4" gives "12.3", and
    // ",-5" gives "" because the minus stands at index 1.
    std::string r;
    bool point = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (isDigit(c))
            r += c;
        else if (c == ',')
            continue;
        else if (c == '.' && o.decimalLength > 0 && !point) {
            point = true;
            r += c;
        } else if (c == '-' && o.minus && i == 0)
            r += c;
        else
            break;
    }

    // Too many decimals are cut off: "123.4567" with 3 decimals gives "123.456". Too many integer
    // digits clear the whole text instead: "1234567890" with 9 gives "".
    const auto dot = r.find('.');
    if (dot != std::string::npos && r.size() - dot - 1 > static_cast<std::size_t>(o.decimalLength))
        r.resize(dot + 1 + static_cast<std::size_t>(o.decimalLength));
    if (integerDigits(r) > o.integerLength)
        r.clear();
    return r;
}

std::string StripLeadingZeros(std::string_view r, bool zeroEnabled) {
    if (zeroEnabled)
        return std::string(r);
    std::string sign;
    if (!r.empty() && r.front() == '-') {
        sign = "-";
        r.remove_prefix(1);
    }
    // find_first_not_of returns npos for a text of only zeros or an empty text, and min clamps
    // that to the size. So "000" gives zeros = 3 and an empty rest, which becomes "0". An empty
    // rest with no zeros stays empty, so a lone "-" stays "-".
    const auto zeros = std::min(r.find_first_not_of('0'), r.size());
    std::string rest(r.substr(zeros));
    if (zeros > 0 && rest.empty())
        rest = "0";
    // A point left in front after the zeros are removed gets a "0" before it: "00.5" becomes ".5"
    // and then "0.5".
    if (!rest.empty() && rest.front() == '.')
        rest.insert(rest.begin(), '0');
    return sign + rest;
}

// Puts a comma after each digit that has a positive multiple of three digits to its right. For
// "1234567", the '1' has 6 digits to its right and the '4' has 3, which gives "1,234,567". Callers
// pass the integer digits without the sign.
std::string GroupDigits(std::string_view integerDigits) {
    std::string out;
    const std::size_t n = integerDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += integerDigits[i];
        const std::size_t left = n - i - 1;
        if (left > 0 && left % 3 == 0)
            out += ',';
    }
    return out;
}

namespace {

// With fixedZeros (used by ReservedText) and integerFixed, the integer part becomes
// max(integerLength, 1) zeros and the sign becomes "-" whenever minus is allowed, so the width
// covers the widest allowed value.
std::string assemble(Parts p, const FormatOptions& o, bool fixedZeros) {
    if (fixedZeros && o.integerFixed) {
        p.integer.assign(static_cast<std::size_t>(std::max(o.integerLength, 1)), '0');
        p.sign = o.minus ? "-" : "";
    }
    // Grouping runs after the zeros are filled in, so 9 fixed zeros become "000,000,000".
    if (o.comma)
        p.integer = GroupDigits(p.integer);
    // FormatValue pads with resize, which keeps typed decimals ("5" becomes "500") and cuts any
    // beyond n. ReservedText replaces all decimals with zeros. When n is 0, the point stays only
    // as the raw value had it.
    if (o.decimalFixed) {
        const auto n = static_cast<std::size_t>(std::max(o.decimalLength, 0));
        if (fixedZeros)
            p.decimals.assign(n, '0');
        else
            p.decimals.resize(n, '0');
        if (n > 0)
            p.point = ".";
    }
    // An empty integer part under either fixed option shows "0": "" with fixed decimals gives
    // "0.000".
    if ((o.integerFixed || o.decimalFixed) && p.integer.empty())
        p.integer = "0";
    return p.sign + p.integer + p.point + p.decimals;
}

} // namespace

std::string FormatValue(std::string_view raw, const FormatOptions& o) {
    return assemble(split(raw), o, false);
}

std::string ReservedText(std::string_view raw, const FormatOptions& o) {
    return assemble(split(raw), o, true);
}

// Like FormatValue, but decimals are never padded, so the caret stands after the last typed digit:
// "7" with fixed decimals shows "7.000" while the caret text is "7". Fixed integer zeros are never
// added here.
std::string CaretText(std::string_view raw, const FormatOptions& o) {
    Parts p = split(raw);
    if (o.comma)
        p.integer = GroupDigits(p.integer);
    if ((o.integerFixed || o.decimalFixed) && p.integer.empty())
        p.integer = "0";
    if (o.decimalFixed && p.decimals.size() > static_cast<std::size_t>(o.decimalLength))
        p.decimals.resize(static_cast<std::size_t>(o.decimalLength));
    return p.sign + p.integer + p.point + p.decimals;
}

FormatOptions NumEditModel::formatOptions() const {
    // The filter's lengths and minus replace the copies in m_format, so the shown texts always use
    // the same limits as the input.
    FormatOptions o = m_format;
    o.integerLength = m_filter.integerLength;
    o.decimalLength = m_filter.decimalLength;
    o.minus = m_filter.minus;
    return o;
}

void NumEditModel::setText(std::string_view t) {
    // Compares the unfiltered text, so "012" against a raw "12" still runs and reports a change
    // even though the value stays 12. No undo is stored, and the selection is dropped only when
    // the new value is empty.
    if (t == m_raw)
        return;
    setRaw(StripLeadingZeros(FilterText(t, m_filter), m_zeroEnabled));
    changed();
}

// The settings setters run FilterText again but not StripLeadingZeros, and use setRaw: no undo, no
// report. Setting 2 on "123" leaves "".
void NumEditModel::setIntegerLength(int n) {
    if (n < 0)
        return;
    m_filter.integerLength = n;
    setRaw(FilterText(m_raw, m_filter));
}

void NumEditModel::setDecimalLength(int n) {
    if (n < 0)
        return;
    m_filter.decimalLength = n;
    setRaw(FilterText(m_raw, m_filter));
}

void NumEditModel::setMinus(bool on) {
    m_filter.minus = on;
    setRaw(FilterText(m_raw, m_filter));
}

void NumEditModel::setRaw(std::string raw) {
    m_raw = std::move(raw);
    if (m_raw.empty())
        m_selected = false;
}

void NumEditModel::commit(const std::string& before, std::string value) {
    // before comes from the caller because an overtype has already committed the cleared value.
    // Storing before keeps undo pointing at the value that was selected.
    m_undo = before;
    m_undoAvailable = true;
    m_raw = std::move(value);
    changed();
}

NumEditModel::Typed NumEditModel::type(char c) {
    // A read-only box swallows every character, digits included, so the widget never beeps for it.
    if (m_readOnly)
        return Typed::Swallowed;
    if (isDigit(c))
        return inputDigit(c) ? Typed::Accepted : Typed::Refused;
    switch (c) {
    case '.':
        return inputPoint() ? Typed::Accepted : Typed::Refused;
    case '-':
        return toggleMinus() ? Typed::Accepted : Typed::Refused;
    case 0x01:                   // Ctrl+A
    case 0x03:                   // Ctrl+C
    case 0x16:                   // Ctrl+V
    case 0x18:                   // Ctrl+X
    case 0x08:                   // Backspace
        return Typed::Swallowed; // these act on key-down
    default:
        return Typed::Refused;
    }
}

// Typing over a selection clears the value first (reported as a change of its own), but undo
// then brings back the value that was selected, not the empty one in between.
bool NumEditModel::inputDigit(char d) {
    if (m_readOnly || !isDigit(d))
        return false;
    // Taken before the selection is cleared, so undo brings back the selected value and not the
    // empty one.
    const std::string before = m_raw;
    if (m_selected)
        clearValue();
    // The limit is checked on the part being typed into. After a point only the decimals count;
    // otherwise the integer digits count.
    const auto dot = m_raw.find('.');
    if (dot != std::string::npos) {
        if (static_cast<int>(m_raw.size() - dot - 1) >= m_filter.decimalLength)
            return false;
    } else if (integerDigits(m_raw) >= m_filter.integerLength) {
        return false;
    }
    // Stripping turns "0" followed by '7' into "7" rather than "07". The width check is made on
    // the stripped value.
    std::string next = StripLeadingZeros(m_raw + d, m_zeroEnabled);
    if (!fitsWidth(next))
        return false;
    commit(before, std::move(next));
    return true;
}

bool NumEditModel::inputPoint() {
    if (m_readOnly || m_filter.decimalLength <= 0)
        return false;
    const std::string before = m_raw;
    if (m_selected)
        clearValue();
    if (m_raw.find('.') != std::string::npos)
        return false;
    if (!fitsWidth(m_raw + '.'))
        return false;
    // Stripping turns a point on an empty value into "0." and on "-" into "-0.".
    commit(before, StripLeadingZeros(m_raw + '.', m_zeroEnabled));
    return true;
}

bool NumEditModel::toggleMinus() {
    if (m_readOnly || !m_filter.minus)
        return false;
    const std::string before = m_raw;
    if (m_selected)
        clearValue();
    // Removing a sign is never held to the width.
    if (!m_raw.empty() && m_raw.front() == '-') {
        commit(before, m_raw.substr(1));
        return true;
    }
    if (!fitsWidth('-' + m_raw))
        return false;
    commit(before, '-' + m_raw);
    return true;
}

void NumEditModel::deleteLast() {
    if (m_readOnly || m_raw.empty())
        return;
    if (m_selected) {
        clearValue();
        return;
    }
    // The point goes with the last decimal: "12.5" becomes "12." and then "12", and "-0.5" becomes
    // "-0".
    std::string next = m_raw.substr(0, m_raw.size() - 1);
    if (!next.empty() && next.back() == '.')
        next.pop_back();
    commit(m_raw, std::move(next));
}

void NumEditModel::clearValue() {
    m_selected = false;
    // Commits even when the value is already empty, so undo and a change report still follow.
    commit(m_raw, std::string());
}

bool NumEditModel::cut() {
    if (m_readOnly || !m_selected)
        return false;
    clearValue();
    // clearValue has already reported once; this second report makes a cut show up as two changes.
    changed();
    return true;
}

bool NumEditModel::paste(std::string_view clip) {
    if (m_readOnly)
        return false;
    // Without a selection the clip is appended and the whole text is filtered again: "12" plus a
    // full-width "3.5x" gives "123.5". Text with no leading number leaves "". Pasting is never
    // held to the width.
    std::string source = m_selected ? std::string(clip) : m_raw + std::string(clip);
    m_selected = false;
    commit(m_raw, StripLeadingZeros(FilterText(source, m_filter), m_zeroEnabled));
    return true;
}

bool NumEditModel::undo() {
    if (m_readOnly || !m_undoAvailable)
        return false;
    // After the swap the buffer holds the value from before the undo, so a second undo returns to
    // it. The restored value is selected unless it is empty.
    std::swap(m_raw, m_undo);
    selectAll();
    changed();
    return true;
}

void NumEditModel::leave(bool minusOnly, bool hideSelection) {
    if (hideSelection)
        m_selected = false;
    // Cleared directly rather than through commit, so neither undo nor onChange sees it.
    if (!minusOnly && m_raw == "-") {
        m_raw.clear();
        m_selected = false;
    }
}

} // namespace numedit
