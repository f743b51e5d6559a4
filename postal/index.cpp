#include "index.h"

#include "address_key.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"

#include <algorithm>

namespace postal {
namespace {

// The package writes its dictionaries in EUC-JIS-2004; glibc's iconv knows it by this name.
constexpr const char* kFileCharset = "EUC-JISX0213";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t hashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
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

} // namespace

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

bool Index::read(const std::vector<std::filesystem::path>& files,
                 std::vector<std::string>* problems) {
    bool any = false;
    std::string bytes;
    for (const auto& path : files) {
        try {
            if (!mivo::readWholeFile(path, bytes, Dictionary::kMaxFileBytes))
                continue;
            // The records hold 32-bit offsets into the text.
            if (m_text.size() + bytes.size() * 2 >= kNone)
                throw mivo::readError(path, "辞書が大きすぎます");
        } catch (const mivo::FileError& e) {
            if (problems)
                problems->push_back(e.what());
            continue;
        }
        any = true;
        const std::size_t from = m_text.size();
        m_text.reserve(from + bytes.size() + 1);
        appendConverted(bytes, m_text);
        parse(from, m_text.size());
    }
    if (!any)
        return false;
    buildIndex();
    return true;
}

// One line: "NNNNNNN /item/item/…/"; an item is a town address, or "name @ address" for an
// office. Comment lines start with ";".
void Index::parse(std::size_t from, std::size_t to) {
    const std::string_view text(m_text);
    std::size_t pos = from;
    while (pos < to) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos || end > to)
            end = to;
        std::string_view line = text.substr(pos, end - pos);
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
                return static_cast<std::uint32_t>(v.data() - m_text.data());
            };
            m_places.push_back({code, offsetOf(address), office.empty() ? 0 : offsetOf(office),
                                static_cast<std::uint16_t>(address.size()),
                                static_cast<std::uint16_t>(office.size())});
        }
    }
}

void Index::buildIndex() {
    std::stable_sort(m_places.begin(), m_places.end(),
                     [](const PlaceRec& a, const PlaceRec& b) { return a.code < b.code; });
    m_codeCount = 0;
    for (std::size_t i = 0; i < m_places.size(); ++i)
        if (i == 0 || m_places[i].code != m_places[i - 1].code)
            ++m_codeCount;

    // Towns only: a reverse search answers with the town's code, not with an office's.
    m_keys.reserve(m_text.size() / 2);
    m_keyRecs.reserve(m_places.size());
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        const PlaceRec& r = m_places[i];
        if (r.officeLength != 0)
            continue;
        std::string_view address(m_text.data() + r.addressOffset, r.addressLength);
        address.remove_prefix(prefectureLength(address));
        const std::size_t offset = m_keys.size();
        appendTownKey(address, m_keys);
        if (m_keys.size() == offset)
            continue;
        m_keyRecs.push_back({static_cast<std::uint32_t>(offset),
                             static_cast<std::uint32_t>(m_keys.size() - offset),
                             static_cast<std::uint32_t>(i), kNone});
    }
    m_keys.shrink_to_fit();

    std::size_t slots = 16;
    while (slots < m_keyRecs.size() * 2)
        slots *= 2;
    m_slots.assign(slots, kNone);
    // Walked backwards so that each chain lists its towns in code order.
    for (std::size_t i = m_keyRecs.size(); i-- > 0;) {
        const std::string_view key = keyOf(m_keyRecs[i]);
        for (std::size_t s = hashOf(key) & (slots - 1);; s = (s + 1) & (slots - 1)) {
            if (m_slots[s] == kNone) {
                m_slots[s] = static_cast<std::uint32_t>(i);
                break;
            }
            if (keyOf(m_keyRecs[m_slots[s]]) == key) {
                m_keyRecs[i].next = m_slots[s];
                m_slots[s] = static_cast<std::uint32_t>(i);
                break;
            }
        }
    }
}

std::uint32_t Index::firstTown(std::string_view key) const {
    if (m_slots.empty())
        return kNone;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t s = hashOf(key) & mask; m_slots[s] != kNone; s = (s + 1) & mask)
        if (keyOf(m_keyRecs[m_slots[s]]) == key)
            return m_slots[s];
    return kNone;
}

Place Index::placeAt(std::size_t i) const {
    const PlaceRec& r = m_places[i];
    return {std::string_view(m_text.data() + r.addressOffset, r.addressLength),
            std::string_view(m_text.data() + r.officeOffset, r.officeLength)};
}

std::pair<std::size_t, std::size_t> Index::placesOf(std::uint32_t code) const {
    const auto less = [](const PlaceRec& r, std::uint32_t v) { return r.code < v; };
    const auto first = std::lower_bound(m_places.begin(), m_places.end(), code, less);
    auto last = first;
    while (last != m_places.end() && last->code == code)
        ++last;
    return {static_cast<std::size_t>(first - m_places.begin()),
            static_cast<std::size_t>(last - m_places.begin())};
}

} // namespace postal
