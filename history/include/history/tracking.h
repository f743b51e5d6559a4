#pragma once
// ゆうパック tracking numbers (お問い合わせ番号) as typed or read by a barcode scanner, and the
// CSV that shops upload to mark their orders shipped.
#include "history/store.h"

#include <optional>
#include <string>
#include <vector>

namespace history {

// The digits of a tracking number typed or scanned: hyphens and blanks (half- and full-width)
// dropped, full-width digits made half-width. Empty when anything else is in the text.
std::string trackingDigits(const std::string& utf8);

// Empty when the number is valid; else why not, in Japanese. Valid: 11 or 12 digits whose last
// is the remainder of the number formed by the others divided by 7.
std::string checkTracking(const std::string& digits);

// "1234-5678-9012" for display.
std::string formatTracking(const std::string& digits);

enum class CsvEncoding { Utf8Bom, ShiftJis };

// Heading and one line per record: 注文番号, お届け先, 発送日 (the slip's date, YYYY/MM/DD),
// 配送業者 (ゆうパック), お問い合わせ番号; CR LF line ends. Throws HistoryError when a text cannot
// be written in Shift-JIS.
std::string trackingCsv(const std::vector<SlipRecord>& records, CsvEncoding encoding);

// "YYYY-MM-DD" or "YYYY/MM/DD" as the local midnight starting that day; nullopt when no date.
std::optional<TimeMs> localDayStart(const std::string& date);
// The local date of a moment, "YYYY/MM/DD", and with the time "YYYY/MM/DD HH:MM".
std::string localDate(TimeMs t);
std::string localDateTime(TimeMs t);

} // namespace history
