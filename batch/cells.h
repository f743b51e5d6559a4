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

// A prefecture cell written as its ISO 3166-2 code ("JP-13", as some shop systems export it)
// as the prefecture's name (CP932, "東京都"); any other cell as it is.
std::string prefectureOfCode(const std::string& sjis);

// A delivery day or time slot cell that says there is no wish: blank, dashes, 指定なし, 希望なし,
// 指定しない, なし, 未指定, 最短, おまかせ and the like; never a text that holds a number.
bool saysNoWish(std::string_view utf8);
// Of those, the ones that say so in words (指定なし, 希望しない, 未指定), which the slip's own
// "希望なし" box says too; a dash or a blank says nothing.
bool saysNone(std::string_view utf8);

} // namespace batch::cells
