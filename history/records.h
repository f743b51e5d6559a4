#pragma once
// Helpers every back-end shares (not part of the interface).
#include "history/store.h"

#include <string>
#include <string_view>
#include <vector>

namespace history {

// The form in which texts are searched: blanks, hyphens and 〒 dropped, full-width letters and
// digits half-width, letters lower case. "03-1234-5678" and "０３１２３４" meet as digits.
std::string searchKey(std::string_view utf8);
// A query split at blanks, each word as a searchKey; empty and repeated words left out.
std::vector<std::string> searchTerms(std::string_view utf8);
// Every text of a record as one searchable line.
std::string searchText(const SlipRecord& r);

// A server URL as messages quote it: its passwords (after "user:", and password= parameters
// of the URL or of the key=value form) as "****". hidingSecrets does the same to a message
// about the URL (libpq's own may quote part of it).
std::string maskedUrl(std::string_view url);
std::string hidingSecrets(std::string text, std::string_view url);

// The slip's CP932 texts are kept as UTF-8 in the store.
std::string utf8Of(const std::string& sjis);
std::string sjisOf(const std::string& utf8);

} // namespace history
