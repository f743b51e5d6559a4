/*
 * Decodes and encodes UTF-8, with decodeAt as the one validating reader. decodeAt accepts a
 * sequence only if it is complete, well formed, shortest-form, not a surrogate and at most
 * 0x10FFFF. next, decode, firstInvalid and withReplacement step through a string with it, moving
 * one byte past any bad sequence. append writes a code point, replacing values that decodeAt would
 * refuse.
 */
#include "platform/utf8.h"

namespace utf8 {

long decodeAt(std::string_view s, std::size_t pos, std::size_t& len) {
    // len stays 1 on every failure, so callers step over a single bad byte and resume there.
    len = 1;
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80)
        return b0;
    std::size_t n;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return -1; // a continuation byte, or 0xF8-0xFF
    }
    if (s.size() - pos < n)
        return -1;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    // kShortest rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it returns -1.
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    len = n;
    return static_cast<long>(cp);
}

char32_t next(std::string_view s, std::size_t& pos) {
    std::size_t len;
    const long cp = decodeAt(s, pos, len);
    pos += len;
    return cp < 0 ? kReplacement : static_cast<char32_t>(cp);
}

std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    // An input never yields more code points than it has bytes.
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();)
        out.push_back(next(s, pos));
    return out;
}

std::size_t firstInvalid(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        // Plain ASCII, the bulk of most files, without a call.
        if (static_cast<unsigned char>(s[pos]) < 0x80) {
            ++pos;
            continue;
        }
        std::size_t len;
        if (decodeAt(s, pos, len) < 0)
            return pos;
        pos += len;
    }
    return std::string_view::npos;
}

std::string withReplacement(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t len;
        // A bad byte becomes the three bytes of kReplacement, so the output can be longer than the
        // input.
        if (decodeAt(s, pos, len) < 0)
            append(out, kReplacement);
        else
            out.append(s.substr(pos, len));
        pos += len;
    }
    return out;
}

void append(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = kReplacement; // no bytes that the reader would refuse
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // cp is at most 0x10FFFF here, so cp >> 18 is at most 4 and the lead byte at most 0xF4.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace utf8
