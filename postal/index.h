#pragma once
// Where the dictionary's places and town keys are kept, and the few questions the lookups and
// the check ask of them. The lookups reach the stored records only through these accessors.
//
// The store is one flat image: a header, the places ordered by code, the towns' comparison
// keys and a hash table over them, the addresses as CP932 in one string table. The same bytes
// are the index file in the cache folder, read through mmap, so that a start touches only the
// pages its lookups need. Nothing in an image is trusted: the header is checked when it is
// opened, and every offset read from it is checked against its section when it is used.
#include "address_key.h"
#include "postal/postal.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace postal {

// The layout of the index file: raise it whenever what is stored changes.
inline constexpr std::uint32_t kIndexLayoutVersion = 1;
// The version an index file carries: its layout's and its town keys' (made by appendTownKey),
// so that a change to either builds the index again.
inline constexpr std::uint32_t kIndexVersion = kIndexLayoutVersion * 1000 + kTownKeyVersion;

// FNV-1a: the same on every build and machine, as an index outlives the program that wrote it.
std::uint64_t stableHash(std::string_view bytes);

// Blanks (half- and full-width) removed at both ends.
std::string_view trimBlanks(std::string_view sjis);

class Index {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // The image of the files: the bytes of an index file, tagged with sourceTag. Nothing when
    // none of the files could be read, or when stop was set meanwhile. Problems as for
    // Dictionary::load.
    static std::optional<std::string> build(const std::vector<std::filesystem::path>& files,
                                            std::uint64_t sourceTag,
                                            std::vector<std::string>* problems = nullptr,
                                            const std::atomic<bool>* stop = nullptr);
    // An index over an image held in memory, or over an index file mapped; nothing when the
    // header fails a check or was made for other files (sourceTag).
    static std::shared_ptr<const Index> fromImage(std::string image, std::uint64_t sourceTag);
    static std::shared_ptr<const Index> map(const std::filesystem::path& file,
                                            std::uint64_t sourceTag);

    ~Index();
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    std::size_t placeCount() const { return m_placeCount; }
    std::size_t codeCount() const { return m_codeCount; }
    // Places are ordered by code, then as in the files.
    std::uint32_t codeAt(std::size_t place) const;
    Place placeAt(std::size_t place) const;
    // The places of a code, [first, last); empty when the code is not held.
    std::pair<std::size_t, std::size_t> placesOf(std::uint32_t code) const;

    // Towns by comparison key (offices are no towns): the first town whose key is key, the
    // next one with the same key (in code order), and the place a town stands for. kNone ends.
    std::uint32_t firstTown(std::string_view key) const;
    std::uint32_t nextTown(std::uint32_t town) const;
    std::size_t placeOfTown(std::uint32_t town) const;

    // Whether a record was found pointing outside its image. Its answers then leave that
    // record out, and a mapped file is removed so that the next start builds it again.
    bool damaged() const { return m_damaged.load(std::memory_order_relaxed); }

private:
    Index() = default;
    // Checks the header (a copy of it when given, else the image's) and takes the sections.
    bool attach(const char* data, std::size_t size, std::uint64_t sourceTag,
                const char* header = nullptr);
    void noteDamage() const;
    std::string_view keyOfTown(std::uint32_t town) const;

    struct Section {
        const char* data = nullptr;
        std::size_t size = 0;
    };
    std::string m_image; // the image when it is held in memory
    void* m_mapped = nullptr;
    std::size_t m_mappedSize = 0;
    std::filesystem::path m_file; // the mapped file, and which one it was
    std::uint64_t m_fileDevice = 0, m_fileInode = 0;

    Section m_text, m_places, m_keys, m_towns, m_slots;
    std::size_t m_placeCount = 0, m_codeCount = 0, m_townCount = 0, m_slotCount = 0;
    mutable std::atomic<bool> m_damaged{false};
};

} // namespace postal
