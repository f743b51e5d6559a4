#include "cells.h"

#include "platform/codepage.h"
#include "text/text_ops.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace batch::cells {

std::string joinWith(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty() && !p.empty())
            out += sep;
        out += p;
    }
    return out;
}

// Spreadsheets keep digits as text with a leading apostrophe ('0312345678) or as a formula
// (="0312345678"); the mark is no part of the value. Other text keeps its apostrophe.
std::string withoutSpreadsheetMark(const std::string& cell) {
    const std::string t = text::Trim(cell);
    const auto number = [](std::string_view v) {
        return !v.empty() && ((v[0] >= '0' && v[0] <= '9') || v[0] == '+');
    };
    if (t.starts_with('\'') && number(std::string_view(t).substr(1)))
        return t.substr(1);
    if (t.size() >= 3 && t.starts_with("=\"") && t.ends_with('"') &&
        number(std::string_view(t).substr(2)))
        return t.substr(2, t.size() - 3);
    return cell;
}

// A number a spreadsheet wrote in exponent form ("9.01235E+09", "6.00001E+05") because its
// column was narrow or the number long: the digits after the shown ones are gone.
bool exponentForm(std::string_view sjis) {
    const std::string t = text::TrimZen(text::ZenToHan(sjis));
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > start;
    };
    if (!digits())
        return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i == t.size() || (t[i] != 'E' && t[i] != 'e'))
        return false;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    return digits() && i == t.size();
}

bool onlyDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A telephone that lost its leading 0 to a spreadsheet, with the 0 back; nothing when that is
// not certain. Every Japanese number dialled at home begins with 0 (00 and 010 lead abroad) and
// has 10 digits (fixed lines, 0120, 0570) or 11 (the services 020, 050, 060, 070, 080, 090,
// 0800). So without its 0, a number that was all digits keeps 9 or 10 digits beginning with
// 1-9: 9 digits are a 10-digit number unless they begin as an 11-digit service (or 10) does,
// and 10 digits are an 11-digit number only when they begin as such a service does. Anything
// else (8 digits, 10 digits beginning with 3, a '+') is left as written.
std::optional<std::string> telephoneWithZero(const std::string& tel) {
    std::string digits;
    for (const char c : tel)
        if (c != '-')
            digits += c;
    if (!onlyDigits(digits) || digits[0] == '0' || tel.starts_with('-'))
        return std::nullopt;
    static constexpr std::array<std::string_view, 6> kElevenDigits = {"20", "50", "60",
                                                                      "70", "80", "90"};
    const bool service = std::any_of(kElevenDigits.begin(), kElevenDigits.end(),
                                     [&](std::string_view p) { return digits.starts_with(p); });
    const bool certain =
        digits.size() == 9 ? !service && !digits.starts_with("10") : digits.size() == 10 && service;
    if (!certain)
        return std::nullopt;
    return "0" + tel;
}

// Telephone parts ("03", "1234", "5678") joined with hyphens; one cell as it is.
std::string telephone(const std::vector<std::string>& cells) {
    std::vector<std::string> parts;
    for (const std::string& c : cells) {
        std::string part = text::TrimZen(text::ZenToHan(c));
        // "-" or "なし" in a telephone cell is no number.
        if (std::none_of(part.begin(), part.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            continue;
        for (char& ch : part)
            if (static_cast<unsigned char>(ch) == 0xB0)
                ch = '-';
        while (part.ends_with('-'))
            part.pop_back();
        if (!part.empty())
            parts.push_back(std::move(part));
    }
    return joinWith(parts, "-");
}

// The numbers written in a text, full-width digits included.
std::vector<std::string> numbersIn(std::string_view utf8) {
    std::vector<std::string> out;
    std::string run;
    const std::string half =
        cp932::toUtf8Lossy(text::ZenToHan(cp932::fromUtf8Lossy(utf8, nullptr)));
    for (const char c : half) {
        if (c >= '0' && c <= '9') {
            run += c;
        } else if (!run.empty()) {
            out.push_back(std::move(run));
            run.clear();
        }
    }
    if (!run.empty())
        out.push_back(std::move(run));
    return out;
}

std::string twoDigits(int n) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// 2026/12/24, 2026-12-24, 12/24, 20261224, 1224, 12月24日 → month and day.
// A spreadsheet writes a date cell that holds a time as well with it: "2026/12/24 0:00" or
// "2026-12-24 00:00:00"; the time is no part of the day.
std::optional<std::pair<std::string, std::string>> deliveryDay(std::string_view utf8) {
    std::string t = text::Trim(utf8);
    // A date and time as systems write them: 2026-12-23T08:00:00+09:00.
    if (const std::size_t at = t.find('T');
        at != std::string::npos && at >= 8 && at + 1 < t.size() && t[at + 1] >= '0' &&
        t[at + 1] <= '9' && t[at - 1] >= '0' && t[at - 1] <= '9')
        t.resize(at);
    std::vector<std::string> n = numbersIn(t);
    const std::size_t blank = t.rfind(' ');
    const std::size_t colons =
        blank == std::string::npos ? 0 : std::count(t.begin() + blank, t.end(), ':');
    if ((n.size() == 5 && colons == 1) || (n.size() == 6 && colons == 2))
        n.resize(3);
    std::string m, d;
    if (n.size() == 3 && n[0].size() == 4)
        m = n[1], d = n[2];
    else if (n.size() == 2)
        m = n[0], d = n[1];
    else if (n.size() == 1 && n[0].size() == 8)
        m = n[0].substr(4, 2), d = n[0].substr(6, 2);
    else if (n.size() == 1 && n[0].size() == 4)
        m = n[0].substr(0, 2), d = n[0].substr(2, 2);
    else
        return std::nullopt;
    if (m.size() > 2 || d.size() > 2)
        return std::nullopt;
    const int month = std::stoi(m), day = std::stoi(d);
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return std::pair{twoDigits(month), twoDigits(day)};
}

std::string prefectureOfCode(const std::string& sjis) {
    static constexpr std::array<std::string_view, 47> kPrefectures = {
        "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県",   "福島県", "茨城県",
        "栃木県", "群馬県", "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県",
        "石川県", "福井県", "山梨県", "長野県", "岐阜県", "静岡県",   "愛知県", "三重県",
        "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県", "鳥取県", "島根県",
        "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県",   "高知県", "福岡県",
        "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};
    const std::string t = text::TrimZen(text::ZenToHan(sjis));
    std::string_view code = t;
    if (!(code.starts_with("JP") || code.starts_with("jp")))
        return sjis;
    code.remove_prefix(2);
    if (code.starts_with('-'))
        code.remove_prefix(1);
    if (code.size() != 2 || !onlyDigits(code))
        return sjis;
    const int n = (code[0] - '0') * 10 + (code[1] - '0');
    if (n < 1 || n > 47)
        return sjis;
    return cp932::fromUtf8(kPrefectures[static_cast<std::size_t>(n - 1)]);
}

bool saysNoWish(std::string_view utf8) {
    const std::string folded =
        cp932::toUtf8Lossy(text::ZenToHan(cp932::fromUtf8Lossy(text::Trim(utf8), nullptr)));
    std::string t;
    for (const char c : folded)
        if (c != ' ')
            t += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    if (t.empty())
        return true;
    if (std::any_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Nothing but dashes: a cell a spreadsheet or a shop leaves "-" for none.
    static constexpr std::array<std::string_view, 10> kDashes = {"-", "ー", "ｰ", "－", "―",
                                                                 "—", "‐",  "−", "─",  "_"};
    std::string_view rest = t;
    while (!rest.empty()) {
        const auto dash = std::find_if(kDashes.begin(), kDashes.end(),
                                       [&](std::string_view d) { return rest.starts_with(d); });
        if (dash == kDashes.end())
            break;
        rest.remove_prefix(dash->size());
    }
    if (rest.empty())
        return true;
    static constexpr std::array<std::string_view, 16> kWords = {
        "なし", "無し", "ナシ",     "指定無", "希望無", "しない", "未指定", "指定不要",
        "不要", "最短", "おまかせ", "お任せ", "none",   "n/a",    "null",   "指定なし"};
    return std::any_of(kWords.begin(), kWords.end(),
                       [&](std::string_view w) { return t.find(w) != std::string::npos; });
}

bool saysNone(std::string_view utf8) {
    static constexpr std::array<std::string_view, 7> kWords = {
        "なし", "無し", "ナシ", "指定無", "希望無", "しない", "未指定"};
    return saysNoWish(utf8) && std::any_of(kWords.begin(), kWords.end(), [&](std::string_view w) {
               return utf8.find(w) != std::string_view::npos;
           });
}

} // namespace batch::cells
