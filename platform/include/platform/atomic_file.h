#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mivo {

// A file that could not be read or written. path() names it; what() is a UTF-8 sentence.
class FileError : public std::runtime_error {
public:
    FileError(const std::filesystem::path& path, const std::string& what)
        : std::runtime_error(what), m_path(path) {}
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Replaces the file's content as one step: a temporary file in the same folder is written,
// flushed to disk and renamed over the target, so a crash or a full disk leaves either the
// old file or the new one. Throws FileError naming the path; the old file then stays.
void writeFileAtomically(const std::filesystem::path& path, std::string_view content);

// Reads a whole file. Returns false when it does not exist; throws FileError when it exists
// but cannot be read or is larger than maxBytes.
bool readWholeFile(const std::filesystem::path& path, std::string& content,
                   std::size_t maxBytes = 16u << 20);

} // namespace mivo
