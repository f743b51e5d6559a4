/*
 * Reads one integer in one of two ways: a hex prefix leads to the hex loop, anything else to the
 * signed decimal loop. Both give nullopt on any stray character, so "12 " with a trailing blank
 * fails.
 */
#include "platform/intparse.h"

namespace mivo {

std::optional<std::int32_t> parseInt32(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i == s.size())
        return std::nullopt;

    // Zero means no hex prefix. A prefix always ends at i + 1 or later, so a real hexStart is
    // never 0.
    std::size_t hexStart = 0;
    if (s[i] == '$' || s[i] == 'x' || s[i] == 'X')
        hexStart = i + 1;
    else if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X'))
        hexStart = i + 2;
    if (hexStart != 0) {
        if (hexStart == s.size())
            return std::nullopt;
        std::uint64_t v = 0;
        for (std::size_t k = hexStart; k < s.size(); ++k) {
            const char c = s[k];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return std::nullopt;
            v = v * 16 + static_cast<std::uint64_t>(d);
            if (v > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // The digits form a bit pattern, so "$FFFFFFFF" gives -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }

    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size())
        return std::nullopt;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
        // 2147483648 gets through here so that "-2147483648" can be negated. Unsigned, it is
        // refused just below.
        if (v > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

} // namespace mivo
