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

// The seven digits of a code as typed, by the rule the slip's boxes follow
// (text::PostalCodeDigits): full- or half-width digits, hyphen marks, blanks and a leading "〒".
// Nothing when it is not such a code.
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

class Index;
struct Reading;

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

    // The same through the files' index in the cache folder: mapped when a valid one is there
    // (nothing else is read), otherwise read as load() does and written there for the next
    // time when the folder can take it. Problems as for load().
    static std::shared_ptr<const Dictionary> open(const std::vector<std::filesystem::path>& files,
                                                  std::vector<std::string>* problems = nullptr,
                                                  const std::filesystem::path& cache = {});

    // The addresses of a code (in any form normalizeCode takes), towns first, in file order.
    std::vector<Place> lookup(std::string_view code) const;

    // The codes of the longest town address that the text begins with, allowing the usual
    // variations (prefecture left out, ヶ/ケ/が, 之/の/ノ, numbers in kanji or digits, 大字,
    // blanks). A text naming a prefecture only matches towns of that prefecture.
    Found reverse(std::string_view address) const;

    // Whether the address begins with one of the code's addresses, with the same variations.
    // An office's address counts from its town on, so the office's block number may differ.
    Agreement check(std::string_view code, std::string_view address) const;

    std::size_t codeCount() const;
    std::size_t placeCount() const;

    // Whether a record of the index was found pointing outside it; such an index file is
    // removed, and built again at the next start.
    bool damaged() const;

private:
    friend class IndexLoader;
    static std::shared_ptr<const Dictionary> over(std::shared_ptr<const Index> index);
    std::string_view townOf(std::string_view address) const;
    // The longest matching town: its first town record, and the bytes of the key it covers.
    std::uint32_t longestTown(std::string_view prefecture, std::string_view key,
                              std::size_t* covered = nullptr) const;
    // A town's key with a leading part left out that is a town of its own: 新宿区三栄町 for
    // 新宿区四谷三栄町, where 新宿区 and 新宿区四谷 are towns. Empty when there is none; enclosing
    // is the bytes of the part kept before it (新宿区).
    // The longest town ending in a number that the typed text begins with byte for byte, a
    // number glued after it ("鶴沼第２１－２－３"), and the bytes of its key.
    std::uint32_t listedTown(const Reading& typed, std::size_t& covered) const;
    // Whether the typed text begins with the town byte for byte, where its key cannot tell.
    bool writtenAsListed(const Reading& typed, std::string_view prefecture, std::string_view town,
                         std::string_view key) const;
    std::string withoutLeadingPart(std::string_view prefecture, std::string_view key,
                                   std::size_t& enclosing) const;

    std::shared_ptr<const Index> m_index; // the stored places and town keys
};

// The dictionary files of the installed package that exist; empty without the package.
std::vector<std::filesystem::path> systemFiles();

// Reads the files on a worker thread; get() waits for it (nothing when none could be read).
using Loading = std::shared_future<std::shared_ptr<const Dictionary>>;
Loading loadAsync(std::vector<std::filesystem::path> files);

// The folder of the postal index: $XDG_CACHE_HOME/mivo_duzidor, else ~/.cache/mivo_duzidor.
std::filesystem::path cacheFolder();

// The dictionary as the window's start needs it: a valid index in the cache folder is mapped
// at once; otherwise build() makes it on a worker thread of low priority, writes it to the
// cache folder and then hands it to loading(). The end of the program never waits for a
// build: abandon() stops it and removes its temporary file.
class IndexLoader {
public:
    explicit IndexLoader(std::vector<std::filesystem::path> files,
                         std::filesystem::path cache = cacheFolder());
    ~IndexLoader(); // abandons
    IndexLoader(const IndexLoader&) = delete;
    IndexLoader& operator=(const IndexLoader&) = delete;

    // Ready at once when the index was mapped, else when a build has ended (nothing when the
    // files could not be read, or the build was abandoned).
    const Loading& loading() const { return m_loading; }
    // Whether the dictionary is already there: mapped at start or built.
    bool ready() const;
    // Starts the build when the dictionary is not there yet; once.
    void build();
    // Someone waits for the dictionary: builds it on the calling thread, at its priority, when it
    // is not there yet, instead of leaving it to the low-priority worker (which a loaded
    // machine may hold back for minutes). The worker's build is dropped.
    void hurry();
    // Stops a build in progress without waiting for it; its temporary file is removed.
    // Returns whether the worker thread was still running: the process should then end
    // without running static destructors under the worker's feet (std::_Exit).
    bool abandon();
    // For tests: waits until the worker thread has ended (at once when there is none).
    void waitForWorker() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    Loading m_loading;
};

} // namespace postal
