/*
 * Turns typed tracking numbers into plain digits, checks them, and groups them for display. It
 * also writes the generic tracking CSV and converts between local calendar days and millisecond
 * times. The input passes through trackingDigits first, then checkTracking; formatTracking only
 * groups digits that have already been checked. trackingCsv builds the whole text in UTF-8 and
 * converts it to Shift-JIS only at the end. localDayStart reads the dates the command line takes,
 * and localDate writes times in the local zone in a form that localDayStart accepts back.
 */
#include "history/tracking.h"

#include "platform/codepage.h"
#include "platform/utf8.h"
#include "records.h"

#include <cstdio>
#include <ctime>

namespace history {

// Full-width digits U+FF10 to U+FF19 become ASCII by subtracting 0xFEE0, so U+FF11 becomes '1'.
// Any other character is dropped only when searchKey reduces it to nothing. For example,
// "１２３４-5678-903" gives "12345678903", while "12A4" gives an empty string.
std::string trackingDigits(const std::string& utf8) {
    std::string digits;
    for (char32_t c : utf8::decode(utf8)) {
        if (c >= U'\uFF10' && c <= U'\uFF19')
            c -= 0xFEE0;
        if (c >= U'0' && c <= U'9') {
            digits += static_cast<char>(c);
            continue;
        }
        std::string one;
        utf8::append(one, c);
        if (!searchKey(one).empty())
            return {}; // a letter or a sign other than a blank or hyphen: not a number
    }
    return digits;
}

// Returns an empty string when the number passes, or else the first message that applies: not
// digits, wrong length, wrong check digit. Example: for "12345678903" the body is 1234567890, and
// 1234567890 % 7 = 3, which matches the last digit.
std::string checkTracking(const std::string& digits) {
    if (digits.empty())
        return "お問い合わせ番号は数字です";
    for (char c : digits)
        if (c < '0' || c > '9')
            return "お問い合わせ番号は数字です";
    if (digits.size() != 11 && digits.size() != 12)
        return "お問い合わせ番号は 11 桁か 12 桁です (" + std::to_string(digits.size()) + " 桁)";
    // The number formed by all but the last digit fits easily in 64 bits (at most 11 digits).
    std::uint64_t body = 0;
    for (std::size_t i = 0; i + 1 < digits.size(); ++i)
        body = body * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    const auto check = static_cast<std::uint64_t>(digits.back() - '0');
    if (body % 7 != check)
        return "お問い合わせ番号のチェック数字が合いません。読み取りか入力を確かめてください";
    return {};
}

// Puts a hyphen before every fourth digit counted from the left, so "12345678903" becomes
// "1234-5678-903". Empty input gives an empty string.
std::string formatTracking(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            out += '-';
        out += digits[i];
    }
    return out;
}

namespace {

// A cell is quoted only when it holds a comma, quote, CR or LF. Quotes inside are doubled, so a"b
// is written as "a""b".
void appendCell(std::string& line, const std::string& cell, bool first) {
    if (!first)
        line += ',';
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        line += cell;
        return;
    }
    line += '"';
    for (char c : cell) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

// The day the parcel leaves is the slip's date, whenever the slip was printed.
std::string slipDate(const slip::SlipEntry& s) {
    char buf[16];
    // The fields are zero-padded, so 14 December 2026 becomes "2026/12/14". Sixteen bytes hold it
    // with room to spare.
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", static_cast<int>(s.DateTimePicker_1.year()),
                  static_cast<unsigned>(s.DateTimePicker_1.month()),
                  static_cast<unsigned>(s.DateTimePicker_1.day()));
    return buf;
}

} // namespace

// Writes a heading row, then one row per record, every line ending in CRLF. The carrier column is
// the same for every row.
std::string trackingCsv(const std::vector<SlipRecord>& records, CsvEncoding encoding) {
    std::string utf8;
    const auto addLine = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i)
            appendCell(line, cells[i], i == 0);
        utf8 += line + "\r\n";
    };
    addLine({"注文番号", "お届け先", "発送日", "配送業者", "お問い合わせ番号"});
    for (const SlipRecord& r : records)
        addLine({r.orderNumber, utf8Of(r.slip.Edit_Custo1), slipDate(r.slip), "ゆうパック",
                 r.tracking});
    if (encoding == CsvEncoding::Utf8Bom)
        return "\xEF\xBB\xBF" + utf8;
    // The conversion covers the whole text, so one character Shift-JIS cannot hold stops the
    // export with a HistoryError naming that character.
    try {
        return cp932::fromUtf8(utf8);
    } catch (const cp932::UnencodableError& e) {
        throw HistoryError("Shift-JIS で書けない文字があります (" + cp932::describe(e.character()) +
                           ")。UTF-8 で書き出してください");
    }
}

std::optional<TimeMs> localDayStart(const std::string& date) {
    int y = 0, m = 0, d = 0;
    char sep1 = 0, sep2 = 0, extra = 0;
    // Needs a four-digit year and the same separator twice, either '-' or '/'. A trailing
    // character fills `extra` and makes six conversions, so "2026-12-14x" is refused while
    // "2026/1/5" passes.
    if (std::sscanf(date.c_str(), "%4d%c%2d%c%2d%c", &y, &sep1, &m, &sep2, &d, &extra) != 5 ||
        sep1 != sep2 || (sep1 != '-' && sep1 != '/') || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    // -1 lets mktime decide whether summer time applies to that local day.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime carries an out-of-range day into the next month, so a changed tm_mday shows the day
    // did not exist.
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != d)
        return std::nullopt; // 2026-02-30 and the like
    return TimeMs{t} * 1000;
}

namespace {

std::string formatLocal(TimeMs t, const char* format) {
    // Milliseconds are cut to whole seconds before the time is converted to the local zone.
    const std::time_t seconds = static_cast<std::time_t>(t / 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

} // namespace

std::string localDate(TimeMs t) {
    return formatLocal(t, "%Y/%m/%d");
}

std::string localDateTime(TimeMs t) {
    return formatLocal(t, "%Y/%m/%d %H:%M");
}

} // namespace history
