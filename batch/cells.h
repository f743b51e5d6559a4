#pragma once
// What one cell of a shop export holds, read as a person reads it: numbers a spreadsheet has
// marked or mangled, telephones in parts, delivery days in the forms shops write them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace batch::cells {

// Non-empty parts joined with sep.
std::string joinWith(const std::vector<std::string>& parts, std::string_view sep);
std::string withoutSpreadsheetMark(const std::string& cell);
bool exponentForm(std::string_view sjis);
bool onlyDigits(std::string_view s);
std::optional<std::string> telephoneWithZero(const std::string& tel);
std::string telephone(const std::vector<std::string>& cells);
std::vector<std::string> numbersIn(std::string_view utf8);
std::string twoDigits(int n);
std::optional<std::pair<std::string, std::string>> deliveryDay(std::string_view utf8);

} // namespace batch::cells
