#pragma once
// Postal code <-> address over the public-domain postal-code dictionaries the system installs
// (SKK-JISYO.zipcode: code -> town addresses; SKK-JISYO.office.zipcode: large offices' own
// codes, "name @ address"). The files are read as they are, at run time. Texts are CP932.
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace postal {

// The seven digits of a code as typed: with or without the hyphen after the third digit,
// full- or half-width, with a leading "〒" and blanks. Nothing when it is not such a code.
std::optional<std::string> normalizeCode(std::string_view sjis);
// "123-4567" from seven digits.
std::string formatCode(std::string_view digits);

// One address a code stands for. Views into the dictionary: valid while it lives.
struct Place {
    std::string_view address; // a town address, or an office's full address
    std::string_view office;  // the office's name; empty for a town
};

// What an address begins with, looked up in reverse.
struct Found {
    std::vector<std::string> codes; // seven digits each, ascending; empty when nothing matched
    std::string_view town;          // the dictionary's address the text begins with
};

enum class Verdict {
    Agree,       // the address begins with one of the code's addresses
    Disagree,    // it begins with none of them
    UnknownCode, // seven digits that the dictionary does not hold
    NoCode,      // not a postal code at all
    NotChecked,  // no code or no address to compare
};

struct Agreement {
    Verdict verdict = Verdict::NotChecked;
    std::string code;          // seven digits, or the text as typed when it is no code
    std::vector<Place> places; // the code's addresses
    std::string_view matched;  // Agree: the town address the text begins with
};

class Dictionary {
public:
    // The largest dictionary file read; the package's largest is about 4 MB.
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    // Reads those of the files that exist; nothing when none could be read. Lines that cannot
    // be read are skipped. A file that exists but cannot be read, is no regular file or is over
    // kMaxFileBytes is skipped too, its message (Japanese, naming the file and the reason)
    // added to problems when given.
    static std::shared_ptr<const Dictionary> load(const std::vector<std::filesystem::path>& files,
                                                  std::vector<std::string>* problems = nullptr);

    // The addresses of a code (in any form normalizeCode takes), towns first, in file order.
    std::vector<Place> lookup(std::string_view code) const;

    // The codes of the longest town address that the text begins with, allowing the usual
    // variations (prefecture left out, ヶ/ケ/が, 之/の/ノ, numbers in kanji or digits, 大字,
    // blanks). A text naming a prefecture only matches towns of that prefecture.
    Found reverse(std::string_view address) const;

    // Whether the address begins with one of the code's addresses, with the same variations.
    // An office's address counts from its town on, so the office's block number may differ.
    Agreement check(std::string_view code, std::string_view address) const;

    std::size_t codeCount() const { return m_codeCount; }
    std::size_t placeCount() const { return m_places.size(); }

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
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    void parse(std::size_t from, std::size_t to);
    void buildIndex();
    Place place(const PlaceRec& r) const;
    std::string_view townOf(std::string_view address) const;
    // The longest matching town: its first key record, and the bytes of the text it covers.
    std::uint32_t longestTown(std::string_view prefecture, std::string_view key) const;

    std::string m_text;             // the files, converted to CP932
    std::vector<PlaceRec> m_places; // ordered by code, then as in the files
    std::size_t m_codeCount = 0;
    std::string m_keys; // the towns' comparison keys, one after another
    std::vector<KeyRec> m_keyRecs;
    // Open addressing over the distinct keys: each slot holds the first key record of one key
    // (kNone when free). Flat, so that building it and looking up stay within a few cache lines.
    std::vector<std::uint32_t> m_slots;
    std::string_view keyOf(const KeyRec& k) const { return {m_keys.data() + k.offset, k.length}; }
    std::uint32_t findKey(std::string_view key) const;
};

// The dictionary files of the installed package that exist; empty without the package.
std::vector<std::filesystem::path> systemFiles();

// Reads the files on a worker thread; get() waits for it (nothing when none could be read).
using Loading = std::shared_future<std::shared_ptr<const Dictionary>>;
Loading loadAsync(std::vector<std::filesystem::path> files);

} // namespace postal
