// Arbitrary bytes as a profile file, written one key and several keys: the written key reads
// back, writing it again changes nothing, and every other key reads as before.
#include "platform/profile_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Names and values the program writes: no line ends, no blanks at the edges, names without
// the characters that shape a line.
bool writable(std::string_view s, bool isName) {
    if (s.size() > mivo::ProfileFile::kMaxValueBytes)
        return false;
    if (!s.empty() &&
        (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t'))
        return false;
    if (!s.empty() && (s.front() == '"' || s.front() == '\''))
        return false;
    for (char c : s) {
        if (c == '\r' || c == '\n')
            return false;
        if (isName && (c == '[' || c == ']' || c == '=' || c == ';'))
            return false;
    }
    return !isName || !s.empty();
}

} // namespace

// Input: content, then NUL-separated section, key, value, another section and another key.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string_view> parts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < 5; ++i) {
        const std::size_t nul = rest.find('\0');
        if (nul == std::string_view::npos)
            return 0;
        parts.push_back(rest.substr(0, nul));
        rest.remove_prefix(nul + 1);
    }
    parts.push_back(rest);
    const std::string_view content = parts[0], section = parts[1], key = parts[2], value = parts[3],
                           otherSection = parts[4], otherKey = parts[5];
    if (!writable(section, true) || !writable(key, true) || !writable(value, false))
        return 0;

    const std::string written = mivo::ProfileFile::withValue(content, section, key, value);
    if (mivo::ProfileFile::lookup(written, section, key) != std::string(value))
        std::abort();
    if (mivo::ProfileFile::withValue(written, section, key, value) != written)
        std::abort();
    // Several keys in one scan give what writing them one by one gives.
    const std::vector<std::pair<std::string, std::string>> both = {
        {std::string(key), std::string(value)}, {std::string(otherKey), "1"}};
    if (writable(otherKey, true) &&
        mivo::ProfileFile::withValues(content, section, both) !=
            mivo::ProfileFile::withValue(written, section, otherKey, "1"))
        std::abort();
    // Another section's keys are untouched.
    const std::string probe = "[" + std::string(section) + "]\r\ny=1\r\n";
    if (!mivo::ProfileFile::lookup(probe, otherSection, "y") &&
        mivo::ProfileFile::lookup(written, otherSection, otherKey) !=
            mivo::ProfileFile::lookup(content, otherSection, otherKey))
        std::abort();
    return 0;
}
