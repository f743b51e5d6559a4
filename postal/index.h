#pragma once
// Where the dictionary's places and town keys are kept, and the few questions the lookups and
// the check ask of them. The lookups reach the stored records only through these accessors.
#include "postal/postal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace postal {

// Blanks (half- and full-width) removed at both ends.
std::string_view trimBlanks(std::string_view sjis);

class Index {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    std::size_t placeCount() const { return m_places.size(); }
    std::size_t codeCount() const { return m_codeCount; }
    // Places are ordered by code, then as in the files.
    std::uint32_t codeAt(std::size_t place) const { return m_places[place].code; }
    Place placeAt(std::size_t place) const;
    // The places of a code, [first, last); empty when the code is not held.
    std::pair<std::size_t, std::size_t> placesOf(std::uint32_t code) const;

    // Towns by comparison key (offices are no towns): the first town whose key is key, the
    // next one with the same key (in code order), and the place a town stands for. kNone ends.
    std::uint32_t firstTown(std::string_view key) const;
    std::uint32_t nextTown(std::uint32_t town) const { return m_keyRecs[town].next; }
    std::size_t placeOfTown(std::uint32_t town) const { return m_keyRecs[town].place; }

    // Reads the files into an index; false when none could be read. See Dictionary::load.
    bool read(const std::vector<std::filesystem::path>& files, std::vector<std::string>* problems);

private:
    struct PlaceRec {
        std::uint32_t code;
        std::uint32_t addressOffset;
        std::uint32_t officeOffset;
        std::uint16_t addressLength;
        std::uint16_t officeLength;
    };
    struct KeyRec {
        std::uint32_t offset; // into m_keys
        std::uint32_t length;
        std::uint32_t place;
        std::uint32_t next; // next town with the same key, or kNone
    };

    void parse(std::size_t from, std::size_t to);
    void buildIndex();
    std::string_view keyOf(const KeyRec& k) const { return {m_keys.data() + k.offset, k.length}; }

    std::string m_text;             // the files, converted to CP932
    std::vector<PlaceRec> m_places; // ordered by code, then as in the files
    std::size_t m_codeCount = 0;
    std::string m_keys; // the towns' comparison keys, one after another
    std::vector<KeyRec> m_keyRecs;
    // Open addressing over the distinct keys: each slot holds the first key record of one key
    // (kNone when free). Flat, so that building it and looking up stay within a few cache lines.
    std::vector<std::uint32_t> m_slots;
};

} // namespace postal
