#pragma once
// FNV-1a over bytes: the same on every build and machine, for names and checks that files keep
// after the program that wrote them has gone.
#include <cstdint>
#include <string_view>

namespace mivo {

inline constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;

// Go on from an earlier result by passing it as h.
inline std::uint64_t fnv1a(std::string_view bytes, std::uint64_t h = kFnvOffsetBasis) {
    for (const char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return h;
}

} // namespace mivo
