#pragma once
// The transfer run headless on pasted UTF-8 text, with its result as JSON: what the command-line
// tool prints and what the fixture tests compare.
#include "transfer/town_dictionary.h"
#include <cstddef>

#include <string>
#include <string_view>
#include <vector>

namespace transfer {

// The most pasted text the headless tool takes. An order text is a few kilobytes; a paste of a
// megabyte is already no order but a whole mailbox, and more is refused rather than read.
inline constexpr std::size_t kMaxPastedBytes = std::size_t{1} << 20;

struct PastedText {
    std::vector<std::string> lines; // code page 932
    std::vector<char32_t> leftOut;  // characters code page 932 cannot hold, in order, once each
};
// Keeps every character code page 932 can hold (look-alikes mapped, invisible characters
// dropped) and lists the others. Lines break at CR LF, LF, CR, U+2028 and U+2029.
PastedText ReadPastedText(std::string_view utf8);

// Pastes the text into an empty memo, runs the transfer with empty recipient fields and returns
// {"zip", "add1", "add2", "name", "tel", "memo": [...]} (plus "left_out" when characters were
// left out). Without usable text the five fields are null, "memo" is [] and "message" says so.
std::string TransferToJson(std::string_view utf8);

// True when a memo holds a line that is neither blank nor carries an e-mail or web mark: the
// same test that makes the transfer say "転送テキストがありません".
bool HasUsableText(const std::vector<std::string>& lines);

// The same for おまかせ転送: the five fields it read, "candidates" (every recipient the text
// names, most likely first, each {"zip", "add1", "add2", "name", "tel"}; the first equals the
// fields), "message" naming the fields it could not find, and the memo as it was pasted (the
// smart transfer does not rewrite it).
std::string SmartTransferToJson(std::string_view utf8, const TownDictionary* towns = nullptr);

} // namespace transfer
