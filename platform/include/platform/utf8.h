#pragma once
// UTF-8, read and written in one place for the whole program. A sequence is taken only when it
// is well formed: its continuation bytes are 10xxxxxx, it is the shortest form of its code
// point, and that code point is a scalar value (no surrogate, nothing above U+10FFFF). Any other
// byte is an error by itself, so Shift-JIS or Latin-1 bytes never pass for UTF-8.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The code point of the sequence at pos (pos < s.size()) with its length in len; -1 and len 1
// for a byte that starts no well-formed sequence.
long decodeAt(std::string_view s, std::size_t pos, std::size_t& len);

// The code point at pos, pos moved past it; a byte that starts no well-formed sequence is
// read as U+FFFD and passed by itself.
char32_t next(std::string_view s, std::size_t& pos);

// Every code point, U+FFFD for each byte that starts no well-formed sequence.
std::vector<char32_t> decode(std::string_view s);

// The offset of the first byte that starts no well-formed sequence; npos for valid UTF-8.
std::size_t firstInvalid(std::string_view s);
inline bool isValid(std::string_view s) {
    return firstInvalid(s) == std::string_view::npos;
}

// The text with every byte that starts no well-formed sequence replaced by U+FFFD.
std::string withReplacement(std::string_view s);

// Appends the UTF-8 bytes of one code point; a surrogate or a number above U+10FFFF as U+FFFD.
void append(std::string& out, char32_t cp);

} // namespace utf8
