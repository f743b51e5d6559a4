#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace mivo {

// The classic Pascal integer syntax: optional leading ASCII spaces, then either an optional
// sign and decimal digits (-2147483648..2147483647), or a hexadecimal prefix ("$", "x", "X",
// "0x", "0X") and hex digits read as a 32-bit pattern. Nothing may follow the digits.
std::optional<std::int32_t> parseInt32(std::string_view text);

} // namespace mivo
