#include "index.h"

#include "address_key.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/stable_hash.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace postal {
namespace {

// The package writes its dictionaries in EUC-JIS-2004; glibc's iconv knows it by this name.
constexpr const char* kFileCharset = "EUC-JISX0213";

constexpr char kMagic[8] = {'M', 'I', 'V', 'O', 'P', 'O', 'S', 'T'};
constexpr std::uint32_t kByteOrder = 0x01020304;

struct SectionRef {
    std::uint32_t offset;
    std::uint32_t size;
};

// The start of every image. Offsets are from the start of the image; every section is 4-byte
// aligned and lies after the header.
struct Header {
    char magic[8];
    std::uint32_t byteOrder; // kByteOrder as the writer stored it
    std::uint32_t version;   // kIndexVersion
    std::uint32_t headerSize;
    std::uint32_t codeCount;
    std::uint64_t fileSize;
    std::uint64_t sourceTag; // which files, of which size and time, it was built from
    std::uint32_t placeCount;
    std::uint32_t townCount;
    std::uint32_t slotCount;
    std::uint32_t reserved;
    SectionRef text;   // the addresses and office names, CP932
    SectionRef places; // PlaceRec, ordered by code, then as in the files
    SectionRef keys;   // the towns' comparison keys, one after another
    SectionRef towns;  // TownRec, in place order
    SectionRef slots;  // open addressing over the distinct keys: first town of each, or kNone
    std::uint64_t headerHash; // of every byte before it
};
static_assert(sizeof(Header) == 104 && offsetof(Header, headerHash) == 96);

struct PlaceRec {
    std::uint32_t code;
    std::uint32_t addressOffset;
    std::uint32_t officeOffset;
    std::uint16_t addressLength;
    std::uint16_t officeLength;
};
struct TownRec {
    std::uint32_t keyOffset;
    std::uint32_t keyLength;
    std::uint32_t place;
    std::uint32_t next; // next town with the same key (a later one), or kNone
};
static_assert(sizeof(PlaceRec) == 16 && sizeof(TownRec) == 16);

// Records are copied out of the image: it may be any bytes at any address.
template <class T> T recordAt(const char* base, std::size_t index) {
    T r;
    std::memcpy(&r, base + index * sizeof(T), sizeof(T));
    return r;
}

std::uint32_t hashOf(std::string_view key) {
    const std::uint64_t h = stableHash(key);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Converts a whole file into out; a line that does not convert is left out, the rest kept.
// out is empty or ends with a line break on entry, so a partial line is all after its last one.
void appendConverted(std::string_view in, std::string& out) {
    while (!in.empty()) {
        const std::size_t used = cp932::appendFromCharset(in, kFileCharset, out);
        if (used == in.size())
            break;
        const std::size_t lastBreak = out.rfind('\n');
        out.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
        const std::size_t nextBreak = in.find('\n', used);
        in.remove_prefix(nextBreak == std::string_view::npos ? in.size() : nextBreak + 1);
    }
    if (!out.empty() && out.back() != '\n')
        out += '\n';
}

bool stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// The dictionaries' lines as places, before they are laid out as an image.
struct Builder {
    std::string text; // the files, converted to CP932
    std::vector<PlaceRec> places;

    bool parse(std::size_t from, std::size_t to, const std::atomic<bool>* stop);
    std::string image(std::uint64_t sourceTag, const std::atomic<bool>* stop);
};

// One line: "NNNNNNN /item/item/…/"; an item is a town address, or "name @ address" for an
// office. Comment lines start with ";".
bool Builder::parse(std::size_t from, std::size_t to, const std::atomic<bool>* stop) {
    const std::string_view all(text);
    std::size_t pos = from;
    for (unsigned lines = 0; pos < to; ++lines) {
        if (lines % 4096 == 0 && stopped(stop))
            return false;
        std::size_t end = all.find('\n', pos);
        if (end == std::string_view::npos || end > to)
            end = to;
        std::string_view line = all.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() < 10 || !std::all_of(line.begin(), line.begin() + 7, isDigit) ||
            line[7] != ' ')
            continue;
        std::size_t itemStart = line.find_first_not_of(' ', 7);
        if (itemStart == std::string_view::npos || line[itemStart] != '/')
            continue;
        ++itemStart;
        const auto code = static_cast<std::uint32_t>(std::stoul(std::string(line.substr(0, 7))));
        while (itemStart < line.size()) {
            std::size_t slash = line.find('/', itemStart);
            if (slash == std::string_view::npos)
                slash = line.size();
            std::string_view item = line.substr(itemStart, slash - itemStart);
            itemStart = slash + 1;
            if (const std::size_t note = item.find(';'); note != std::string_view::npos)
                item = item.substr(0, note); // a dictionary annotation, not part of the address
            std::string_view office;
            std::string_view address = item;
            if (const std::size_t at = item.find(" @ "); at != std::string_view::npos) {
                office = trimBlanks(item.substr(0, at));
                address = trimBlanks(item.substr(at + 3));
            } else {
                address = trimBlanks(item);
            }
            if (address.empty() || address.size() > 0xFFFF || office.size() > 0xFFFF)
                continue;
            auto offsetOf = [&](std::string_view v) {
                return static_cast<std::uint32_t>(v.data() - text.data());
            };
            places.push_back({code, offsetOf(address), office.empty() ? 0 : offsetOf(office),
                              static_cast<std::uint16_t>(address.size()),
                              static_cast<std::uint16_t>(office.size())});
        }
    }
    return true;
}

void appendAligned(std::string& image, SectionRef& ref, std::string_view bytes) {
    image.resize((image.size() + 3) & ~std::size_t{3}, '\0');
    ref = {static_cast<std::uint32_t>(image.size()), static_cast<std::uint32_t>(bytes.size())};
    image += bytes;
}

template <class T> std::string_view bytesOf(const std::vector<T>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)};
}

std::string Builder::image(std::uint64_t sourceTag, const std::atomic<bool>* stop) {
    std::stable_sort(places.begin(), places.end(),
                     [](const PlaceRec& a, const PlaceRec& b) { return a.code < b.code; });
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.byteOrder = kByteOrder;
    h.version = kIndexVersion;
    h.headerSize = sizeof(Header);
    h.sourceTag = sourceTag;
    for (std::size_t i = 0; i < places.size(); ++i)
        if (i == 0 || places[i].code != places[i - 1].code)
            ++h.codeCount;

    // Only the addresses and names stay, in place order; an address repeated by the next
    // place (offices of one building) is stored once.
    std::string strings;
    std::vector<PlaceRec> stored(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const PlaceRec& r = places[i];
        const std::string_view address(text.data() + r.addressOffset, r.addressLength);
        PlaceRec& s = stored[i];
        s = r;
        if (i > 0 && address == std::string_view(text.data() + places[i - 1].addressOffset,
                                                 places[i - 1].addressLength)) {
            s.addressOffset = stored[i - 1].addressOffset;
        } else {
            s.addressOffset = static_cast<std::uint32_t>(strings.size());
            strings += address;
        }
        s.officeOffset = static_cast<std::uint32_t>(strings.size());
        strings.append(text, r.officeOffset, r.officeLength);
    }
    std::string().swap(text);
    std::vector<PlaceRec>().swap(places);
    if (stopped(stop))
        return {};

    // Towns only: a reverse search answers with the town's code, not with an office's.
    std::string keys;
    keys.reserve(strings.size() / 2);
    std::vector<TownRec> towns;
    towns.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const PlaceRec& r = stored[i];
        if (r.officeLength != 0)
            continue;
        std::string_view address(strings.data() + r.addressOffset, r.addressLength);
        address.remove_prefix(prefectureLength(address));
        const std::size_t offset = keys.size();
        appendTownKey(address, keys);
        if (keys.size() == offset)
            continue;
        towns.push_back({static_cast<std::uint32_t>(offset),
                         static_cast<std::uint32_t>(keys.size() - offset),
                         static_cast<std::uint32_t>(i), Index::kNone});
    }
    if (stopped(stop))
        return {};

    std::size_t slotCount = 16;
    while (slotCount < towns.size() * 2)
        slotCount *= 2;
    std::vector<std::uint32_t> slots(slotCount, Index::kNone);
    const auto keyOf = [&](const TownRec& t) {
        return std::string_view(keys.data() + t.keyOffset, t.keyLength);
    };
    // Walked backwards so that each chain lists its towns in code order.
    for (std::size_t i = towns.size(); i-- > 0;) {
        const std::string_view key = keyOf(towns[i]);
        for (std::size_t s = hashOf(key) & (slotCount - 1);; s = (s + 1) & (slotCount - 1)) {
            if (slots[s] == Index::kNone) {
                slots[s] = static_cast<std::uint32_t>(i);
                break;
            }
            if (keyOf(towns[slots[s]]) == key) {
                towns[i].next = slots[s];
                slots[s] = static_cast<std::uint32_t>(i);
                break;
            }
        }
    }
    h.placeCount = static_cast<std::uint32_t>(stored.size());
    h.townCount = static_cast<std::uint32_t>(towns.size());
    h.slotCount = static_cast<std::uint32_t>(slotCount);

    std::string image(sizeof(Header), '\0');
    // Each section is padded to 4 bytes at most: the image grows once.
    image.reserve(sizeof(Header) + strings.size() + bytesOf(stored).size() + keys.size() +
                  bytesOf(towns).size() + bytesOf(slots).size() + 5 * 3);
    appendAligned(image, h.text, strings);
    appendAligned(image, h.places, bytesOf(stored));
    appendAligned(image, h.keys, keys);
    appendAligned(image, h.towns, bytesOf(towns));
    appendAligned(image, h.slots, bytesOf(slots));
    h.fileSize = image.size();
    h.headerHash = stableHash({reinterpret_cast<const char*>(&h), offsetof(Header, headerHash)});
    std::memcpy(image.data(), &h, sizeof h);
    return image;
}

} // namespace

std::uint64_t stableHash(std::string_view bytes) {
    return mivo::fnv1a(bytes);
}

std::string_view trimBlanks(std::string_view s) {
    s = trimLeft(s);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    // A full-width blank at the end: its two bytes, both at a character boundary.
    while (s.size() >= 2 && s.substr(s.size() - 2) == "\x81\x40" &&
           cp932::prefixBytes(s, s.size() - 2) == s.size() - 2)
        s.remove_suffix(2);
    return s;
}

std::optional<std::string> Index::build(const std::vector<std::filesystem::path>& files,
                                        std::uint64_t sourceTag, std::vector<std::string>* problems,
                                        const std::atomic<bool>* stop) {
    Builder b;
    bool any = false;
    std::string bytes;
    for (const auto& path : files) {
        if (stopped(stop))
            return std::nullopt;
        try {
            if (!mivo::readWholeFile(path, bytes, Dictionary::kMaxFileBytes))
                continue;
            // The records hold 32-bit offsets into the text.
            if (b.text.size() + bytes.size() * 2 >= kNone)
                throw mivo::readError(path, "辞書が大きすぎます");
        } catch (const mivo::FileError& e) {
            if (problems)
                problems->push_back(e.what());
            continue;
        }
        any = true;
        const std::size_t from = b.text.size();
        b.text.reserve(from + bytes.size() + 1);
        appendConverted(bytes, b.text);
        if (!b.parse(from, b.text.size(), stop))
            return std::nullopt;
    }
    if (!any)
        return std::nullopt;
    std::string().swap(bytes);
    std::string image = b.image(sourceTag, stop);
    if (image.empty())
        return std::nullopt;
    return image;
}

bool Index::attach(const char* data, std::size_t size, std::uint64_t sourceTag,
                   const char* header) {
    Header h;
    if (size < sizeof h)
        return false;
    std::memcpy(&h, header ? header : data, sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.byteOrder != kByteOrder ||
        h.version != kIndexVersion || h.headerSize != sizeof h || h.fileSize != size ||
        h.sourceTag != sourceTag ||
        h.headerHash !=
            stableHash({reinterpret_cast<const char*>(&h), offsetof(Header, headerHash)}))
        return false;
    const auto section = [&](SectionRef ref, std::size_t recordSize, std::size_t count,
                             Section& out) {
        if (ref.offset < sizeof h || ref.offset % 4 != 0 ||
            std::uint64_t{ref.offset} + ref.size > size ||
            (recordSize != 0 && ref.size != std::uint64_t{count} * recordSize))
            return false;
        out = {data + ref.offset, ref.size};
        return true;
    };
    const bool slotsArePowerOfTwo = (h.slotCount & (h.slotCount - 1)) == 0;
    if (!slotsArePowerOfTwo || h.placeCount == kNone || h.townCount == kNone ||
        h.codeCount > h.placeCount || !section(h.text, 0, 0, m_text) ||
        !section(h.places, sizeof(PlaceRec), h.placeCount, m_places) ||
        !section(h.keys, 0, 0, m_keys) ||
        !section(h.towns, sizeof(TownRec), h.townCount, m_towns) ||
        !section(h.slots, sizeof(std::uint32_t), h.slotCount, m_slots))
        return false;
    m_placeCount = h.placeCount;
    m_codeCount = h.codeCount;
    m_townCount = h.townCount;
    m_slotCount = h.slotCount;
    return true;
}

std::shared_ptr<const Index> Index::fromImage(std::string image, std::uint64_t sourceTag) {
    std::shared_ptr<Index> index(new Index);
    index->m_image = std::move(image);
    if (!index->attach(index->m_image.data(), index->m_image.size(), sourceTag))
        return nullptr;
    return index;
}

std::shared_ptr<const Index> Index::map(const std::filesystem::path& file,
                                        std::uint64_t sourceTag) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) < sizeof(Header) ||
        static_cast<std::uint64_t>(st.st_size) > kNone) {
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    // The header is read, not touched through the mapping: the page cache may hold the file in
    // large pieces, and the first touch would bring a whole piece (up to megabytes) into the
    // process before any lookup needs it.
    char header[sizeof(Header)];
    if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        ::close(fd);
        return nullptr;
    }
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return nullptr;
    // Lookups jump about the file: no read-ahead, and no huge pages, which would bring a few
    // megabytes into the process for every record read.
    ::madvise(mapped, size, MADV_RANDOM);
    ::madvise(mapped, size, MADV_NOHUGEPAGE);
    std::shared_ptr<Index> index(new Index);
    index->m_mapped = mapped;
    index->m_mappedSize = size;
    index->m_file = file;
    index->m_fileDevice = st.st_dev;
    index->m_fileInode = st.st_ino;
    if (!index->attach(static_cast<const char*>(mapped), size, sourceTag, header))
        return nullptr;
    return index;
}

Index::~Index() {
    if (m_mapped)
        ::munmap(m_mapped, m_mappedSize);
}

void Index::noteDamage() const {
    if (m_damaged.exchange(true) || m_file.empty())
        return;
    // Only the file that was mapped: another instance may have put a new one in its place.
    struct stat st {};
    if (::stat(m_file.c_str(), &st) == 0 && st.st_dev == m_fileDevice && st.st_ino == m_fileInode)
        ::unlink(m_file.c_str());
}

std::uint32_t Index::codeAt(std::size_t place) const {
    if (place >= m_placeCount) {
        noteDamage();
        return kNone;
    }
    const std::uint32_t code = recordAt<PlaceRec>(m_places.data, place).code;
    if (code > 9999999) { // seven digits
        noteDamage();
        return kNone;
    }
    return code;
}

Place Index::placeAt(std::size_t place) const {
    if (place >= m_placeCount) {
        noteDamage();
        return {};
    }
    const auto r = recordAt<PlaceRec>(m_places.data, place);
    if (std::size_t{r.addressOffset} + r.addressLength > m_text.size ||
        std::size_t{r.officeOffset} + r.officeLength > m_text.size) {
        noteDamage();
        return {};
    }
    return {std::string_view(m_text.data + r.addressOffset, r.addressLength),
            std::string_view(m_text.data + r.officeOffset, r.officeLength)};
}

std::pair<std::size_t, std::size_t> Index::placesOf(std::uint32_t code) const {
    // Binary searches over the records as they are: a damaged order gives a wrong answer,
    // never a read outside the image.
    std::size_t lo = 0, hi = m_placeCount;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (codeAt(mid) < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::size_t last = lo;
    while (last < m_placeCount && codeAt(last) == code)
        ++last;
    return {lo, last};
}

std::string_view Index::keyOfTown(std::uint32_t town) const {
    const auto t = recordAt<TownRec>(m_towns.data, town);
    if (std::size_t{t.keyOffset} + t.keyLength > m_keys.size) {
        noteDamage();
        return {};
    }
    return {m_keys.data + t.keyOffset, t.keyLength};
}

std::uint32_t Index::firstTown(std::string_view key) const {
    if (m_slotCount == 0)
        return kNone;
    const std::size_t mask = m_slotCount - 1;
    std::size_t s = hashOf(key) & mask;
    // At most every slot once: a damaged table may have no free slot to end on.
    for (std::size_t probes = 0; probes < m_slotCount; ++probes, s = (s + 1) & mask) {
        const auto town = recordAt<std::uint32_t>(m_slots.data, s);
        if (town == kNone)
            return kNone;
        if (town >= m_townCount) {
            noteDamage();
            return kNone;
        }
        if (keyOfTown(town) == key)
            return town;
    }
    return kNone;
}

std::uint32_t Index::nextTown(std::uint32_t town) const {
    if (town >= m_townCount) {
        noteDamage();
        return kNone;
    }
    const std::uint32_t next = recordAt<TownRec>(m_towns.data, town).next;
    // Chains only go forward, so that a damaged one cannot loop.
    if (next != kNone && (next <= town || next >= m_townCount)) {
        noteDamage();
        return kNone;
    }
    return next;
}

std::size_t Index::placeOfTown(std::uint32_t town) const {
    if (town >= m_townCount) {
        noteDamage();
        return m_placeCount;
    }
    const std::uint32_t place = recordAt<TownRec>(m_towns.data, town).place;
    if (place >= m_placeCount)
        noteDamage();
    return place;
}

} // namespace postal
