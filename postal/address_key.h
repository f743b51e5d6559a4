#pragma once
// The comparison form of an address: what stays when the usual ways of writing the same place
// differently are taken out. Both sides of every comparison go through it.
#include <string>
#include <string_view>

namespace postal {

// Bytes of the prefecture name the text starts with (0 when none). Leading blanks are not
// skipped: callers trim first.
std::size_t prefectureLength(std::string_view sjis);

// Leading blanks (half- and full-width) removed.
std::string_view trimLeft(std::string_view sjis);

// Blanks dropped; full-width digits and letters half-width; kanji numbers as digits; ヶ/ケ/が/ヵ
// one character, 之/ノ/の one; hyphen look-alikes "-"; "大字" dropped.
// Appends the key to out.
std::string addressKey(std::string_view sjis);
void appendAddressKey(std::string_view sjis, std::string& out);

// Whether key begins with prefix and does not cut a number in two ("町1" does not begin "町12").
bool beginsWith(std::string_view key, std::string_view prefix);

} // namespace postal
