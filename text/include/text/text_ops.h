#pragma once
// Small text operations on code page 932 byte strings, shared by the transfer, the renderer, the
// entry window and the printer registration. None of them throws on malformed Shift-JIS: bytes that
// do not form a valid character are carried through unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// Every full-width character that has a half-width form replaced by it: U+3000 -> space,
// U+FF01..U+FF5E -> ASCII, katakana and the marks 。「」、・ー゛゜ -> half-width katakana (a voiced
// katakana becomes base + ﾞ/ﾟ). Our own choices beyond that: the curly quotes ‘’“” become ' and ",
// "￥" "￠" "￡" "￢" "￣" and ヮヰヱヵヶ stay as they are (no half-width form round-trips in code
// page 932). Any length; the result is never longer than the input.
std::string ZenToHan(std::string_view text);

// Without the bytes 0x00-0x20 at both ends / at the start. "　" is not trimmed.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);

// Trim, then without "　" and " " at both ends.
std::string TrimZen(std::string_view text);

// Every occurrence of label cut out, left to right, matches starting on character boundaries;
// the output is not searched again. An empty label leaves the text as it is.
std::string RemoveAll(std::string_view text, std::string_view label);

// Non-overlapping occurrences of word starting on character boundaries; 0 for an empty word.
int CountOccurrences(std::string_view text, std::string_view word);

// The text's value in the classic integer syntax, 0 when it is not one.
std::int32_t StrToIntOrZero(std::string_view text);

// Characters as UTF-16 code units. A lead byte with a trail byte in range counts one; every byte
// that is not part of such a pair (a lone lead byte, an out-of-range trail) counts one, as it
// shows as one replacement character.
int CharCount(std::string_view text);

// The seven half-width digits of a postal code typed in any of its usual forms: "123-4567",
// "1234567", "123 4567", "〒123-4567", full-width digits, a long vowel mark or dash for the hyphen.
// The text may hold only digits, blanks, hyphen marks and a leading "〒"; nullopt unless it holds
// exactly seven digits, so that no digit is ever invented or dropped. The one rule for a postal
// code: the slip's boxes, the postal lookup and the check before printing all read it.
std::optional<std::string> PostalCodeDigits(std::string_view text);

// "123-4567" for a text PostalCodeDigits reads; otherwise the text's half-width form, so that a
// box cut from it by byte never holds half of a two-byte character.
std::string PostalCodeForBoxes(std::string_view text);

} // namespace text
