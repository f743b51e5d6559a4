#pragma once
// JSON output of the command-line tools: one string, escaped.
#include <string>
#include <string_view>

namespace mivo {

// Appends utf8 as a quoted JSON string (control characters escaped, the rest kept as UTF-8).
void appendJsonString(std::string& out, std::string_view utf8);

} // namespace mivo
