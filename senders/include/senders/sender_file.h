#pragma once
// Sender profiles: five Shift-JIS lines per file, "my0.txt" for the first tab to "my9.txt" for
// the tenth, in the working folder.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace senders {

inline constexpr int kTabCount = 10;
inline constexpr std::size_t kMaxFileBytes = 64 * 1024; // far above any real sender

// CP932 texts in file order: postal code, address 1, address 2, name, telephone.
struct SenderProfile {
    std::array<std::string, 5> lines;
    bool operator==(const SenderProfile&) const = default;
};

// "my" + tab + ".txt", tab 0 to 9.
std::string fileName(int tab);

// The file's five lines. CR LF, LF and CR all end a line; a missing line reads empty and lines
// after the fifth are ignored. Bytes that are not Shift-JIS throw std::runtime_error naming the
// line (the caller adds the file).
SenderProfile parse(std::string_view content);

// Exactly five lines, each ended by CR LF.
std::string format(const SenderProfile& profile);

// Reads a sender file. A missing, unreadable, over-large or malformed file throws
// mivo::FileError whose UTF-8 message names the file.
SenderProfile load(const std::filesystem::path& path);

// Replaces the file in one step; throws mivo::FileError naming the file.
void save(const std::filesystem::path& path, const SenderProfile& profile);

} // namespace senders
