#pragma once
// The comparison form of an address: what stays when the usual ways of writing the same place
// differently are taken out. Both sides of every comparison go through it: the dictionary's
// towns through townKey, a typed address through readings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace postal {

// Ends every number in a key, so that a town ending in a number never runs into the block
// number written after it: "北弥六" + "1-2-3" is 6 then 1, not 61. Never part of a typed text
// (control characters are left out of keys).
inline constexpr char kNumberEnd = '\x1F';

// Bytes of the prefecture name the text starts with, written in full (0 when none). Leading
// blanks are not skipped: callers trim first.
std::size_t prefectureLength(std::string_view sjis);

// The prefecture a typed text starts with, in full ("岩手県") or without its 都/府/県
// ("岩手"): its full name and the bytes it takes in the text. Empty name when none.
struct Prefecture {
    std::string_view name;
    std::size_t length = 0;
    bool abbreviated = false; // written without 都/府/県: it may as well be a city's name
};
Prefecture prefectureAt(std::string_view sjis);

// Bytes of the county ("東牟婁郡") the text starts with, 0 when none: people leave it out.
std::size_t countyLength(std::string_view sjis);

// Leading blanks (half- and full-width) removed.
std::string_view trimLeft(std::string_view sjis);

// Blanks and control characters dropped; full-width digits and letters half-width; kanji
// numbers as digits, each number ended by kNumberEnd (a change between kanji, full- and
// half-width digits ends it too); "丁目" after a number as "-", "番丁" as "番町"; ヶ/ケ/が/ガ/ヵ
// one character, 之/ノ/の one; variant forms of a kanji as the usual one; hyphen look-alikes "-";
// "大字" dropped; a Kyoto street prefix ("河原町通二条下ル") dropped.
std::string addressKey(std::string_view sjis);
void appendAddressKey(std::string_view sjis, std::string& out);

// The key of a dictionary town written without its prefecture: its county left out, as a typed
// address may leave it out. What the index stores for each town.
// Raised whenever a town's key can come out differently: a stored index of keys made with
// another version must be built again.
inline constexpr std::uint32_t kTownKeyVersion = 2;
std::string townKey(std::string_view town);
void appendTownKey(std::string_view town, std::string& out);

// The ways a typed address can be read: with the prefecture it names (full name; empty when
// none is named), the key of the rest, its county left out. A prefecture written without its
// suffix may also be the start of a city's name ("京都市"), so both readings are given.
struct Reading {
    std::string_view prefecture;
    std::string key;
    std::string_view rest; // the typed text the key was made of
};
std::vector<Reading> readings(std::string_view typed);

// Byte positions inside a number of the text, between two of its characters of one kind
// (digits, full-width digits or kanji numerals): where a town ending in a number may end when a
// block number is written right after it ("鶴沼第２|１－２－３").
std::vector<std::size_t> numberBreaks(std::string_view sjis);

// Whether key begins with prefix. Numbers in keys are ended by kNumberEnd, so a prefix never
// cuts a number in two ("町1" does not begin "町12").
bool beginsWith(std::string_view key, std::string_view prefix);

} // namespace postal
