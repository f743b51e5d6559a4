#pragma once
// Initialization ("profile") files: [section] lines followed by key=value lines,
// Shift-JIS with CR LF. Sections, keys and values are CP932 byte strings.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mivo {

// A profile file's content read once: any number of keys are then looked up without going back
// to the disk, and each lookup scans only the lines of its section. Other sections, however
// long, are passed over once, when the content is read.
class ProfileContent {
public:
    explicit ProfileContent(std::string content = {});
    // A missing file gives empty content. A file that cannot be read, that is no regular file
    // or that is larger than maxBytes throws FileError.
    static ProfileContent load(const std::filesystem::path& path, std::size_t maxBytes = 16u << 20);

    // The semantics of ProfileFile's readers below.
    std::optional<std::string> lookup(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;

private:
    // Offsets in m_content, which stay valid when the content is moved or copied.
    struct Section {
        std::size_t nameBegin, nameLength; // the name as its "[name]" line writes it
        std::size_t bodyBegin;             // the line after that one
        std::size_t bodyEnd;               // the next section's line, or the end
    };

    std::string m_content;
    std::vector<Section> m_sections;
};

class ProfileFile {
public:
    static constexpr std::size_t kMaxValueBytes = 2047;

    explicit ProfileFile(std::filesystem::path path) : m_path(std::move(path)) {}
    const std::filesystem::path& path() const { return m_path; }

    // Section and key match without regard to ASCII letter case, blanks around them ignored.
    // Blanks around the value are dropped, matching quotes removed, the value cut to 2047 bytes
    // (never inside a two-byte character). A missing file, section or key gives the default.
    // An unreadable file throws FileError.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal, or hexadecimal after "0x"; any other text gives the default.
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // Whether the key is present at all (an empty value counts as present).
    bool hasKey(std::string_view section, std::string_view key) const;

    // Rewrites that key's line, or adds it (creating file and section); every other line stays
    // byte for byte. The file is replaced atomically; a failure throws FileError.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    // Several keys of one section in one replacement, in the order given: a failure leaves the
    // old file whole, never a section with only some of the keys new.
    void writeStrings(std::string_view section,
                      const std::vector<std::pair<std::string, std::string>>& keyValues);

    // The pure text transformations behind the calls above, for any in-memory content.
    static std::optional<std::string> lookup(std::string_view content, std::string_view section,
                                             std::string_view key);
    static std::string withValue(std::string_view content, std::string_view section,
                                 std::string_view key, std::string_view value);
    // The same for several keys of one section, in one scan of the content: what withValue would
    // give key after key.
    static std::string
    withValues(std::string_view content, std::string_view section,
               const std::vector<std::pair<std::string, std::string>>& keyValues);

private:
    std::filesystem::path m_path;
};

} // namespace mivo
