#include "address_key.h"
#include "postal/postal.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"

#include <algorithm>
#include <iterator>

namespace postal {
namespace {

// The package writes its dictionaries in EUC-JIS-2004; glibc's iconv knows it by this name.
constexpr const char* kFileCharset = "EUC-JISX0213";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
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

std::optional<std::string> normalizeCode(std::string_view sjis) {
    // Half-width form of the characters a typed code holds; anything else refuses the code.
    std::string digits;
    bool hyphenSeen = false;
    std::string_view s = trimBlanks(sjis);
    static const std::string postMark = cp932::fromUtf8("〒");
    if (s.starts_with(postMark))
        s = trimLeft(s.substr(postMark.size()));
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (cp932::charLength(s, i) == 1) {
            ++i;
            if (isDigit(static_cast<char>(b0)))
                digits += static_cast<char>(b0);
            else if (b0 == '-' && digits.size() == 3 && !hyphenSeen)
                hyphenSeen = true;
            else
                return std::nullopt;
            continue;
        }
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        i += 2;
        if (b0 == 0x82 && b1 >= 0x4F && b1 <= 0x58) // "０" … "９"
            digits += static_cast<char>('0' + (b1 - 0x4F));
        else if (b0 == 0x81 && (b1 == 0x7C || b1 == 0x5D || b1 == 0x5B) && digits.size() == 3 &&
                 !hyphenSeen) // "－" "‐" "ー"
            hyphenSeen = true;
        else
            return std::nullopt;
    }
    if (digits.size() != 7)
        return std::nullopt;
    return digits;
}

std::string formatCode(std::string_view digits) {
    if (digits.size() != 7)
        return std::string(digits);
    return std::string(digits.substr(0, 3)) + "-" + std::string(digits.substr(3));
}

std::shared_ptr<const Dictionary> Dictionary::load(const std::vector<std::filesystem::path>& files,
                                                   std::vector<std::string>* problems) {
    auto dict = std::shared_ptr<Dictionary>(new Dictionary);
    bool any = false;
    std::string bytes;
    for (const auto& path : files) {
        try {
            if (!mivo::readWholeFile(path, bytes, kMaxFileBytes))
                continue;
            // The records hold 32-bit offsets into the text.
            if (dict->m_text.size() + bytes.size() * 2 >= kNone)
                throw mivo::readError(path, "辞書が大きすぎます");
        } catch (const mivo::FileError& e) {
            if (problems)
                problems->push_back(e.what());
            continue;
        }
        any = true;
        const std::size_t from = dict->m_text.size();
        dict->m_text.reserve(from + bytes.size() + 1);
        appendConverted(bytes, dict->m_text);
        dict->parse(from, dict->m_text.size());
    }
    if (!any)
        return nullptr;
    dict->buildIndex();
    return dict;
}

// One line: "NNNNNNN /item/item/…/"; an item is a town address, or "name @ address" for an
// office. Comment lines start with ";".
void Dictionary::parse(std::size_t from, std::size_t to) {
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

void Dictionary::buildIndex() {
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
        appendAddressKey(address, m_keys);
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

std::uint32_t Dictionary::findKey(std::string_view key) const {
    if (m_slots.empty())
        return kNone;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t s = hashOf(key) & mask; m_slots[s] != kNone; s = (s + 1) & mask)
        if (keyOf(m_keyRecs[m_slots[s]]) == key)
            return m_slots[s];
    return kNone;
}

Place Dictionary::place(const PlaceRec& r) const {
    return {std::string_view(m_text.data() + r.addressOffset, r.addressLength),
            std::string_view(m_text.data() + r.officeOffset, r.officeLength)};
}

std::vector<Place> Dictionary::lookup(std::string_view code) const {
    std::vector<Place> out;
    const std::optional<std::string> digits = normalizeCode(code);
    if (!digits)
        return out;
    const auto value = static_cast<std::uint32_t>(std::stoul(*digits));
    auto it = std::lower_bound(m_places.begin(), m_places.end(), value,
                               [](const PlaceRec& r, std::uint32_t v) { return r.code < v; });
    for (; it != m_places.end() && it->code == value; ++it)
        out.push_back(place(*it));
    return out;
}

std::uint32_t Dictionary::longestTown(std::string_view prefecture, std::string_view key) const {
    // Every character boundary of the key, longest prefix first.
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < key.size(); i += cp932::charLength(key, i))
        ends.push_back(i + cp932::charLength(key, i));
    for (auto e = ends.rbegin(); e != ends.rend(); ++e) {
        const std::string_view prefix = key.substr(0, *e);
        if (!beginsWith(key, prefix))
            continue;
        for (std::uint32_t k = findKey(prefix); k != kNone; k = m_keyRecs[k].next) {
            const std::string_view address = place(m_places[m_keyRecs[k].place]).address;
            if (prefecture.empty() || address.starts_with(prefecture))
                return k;
        }
    }
    return kNone;
}

Found Dictionary::reverse(std::string_view address) const {
    Found found;
    std::string_view text = trimLeft(address);
    const std::string_view prefecture = text.substr(0, prefectureLength(text));
    text.remove_prefix(prefecture.size());
    const std::uint32_t first = longestTown(prefecture, addressKey(text));
    if (first == kNone)
        return found;
    found.town = place(m_places[m_keyRecs[first].place]).address;
    for (std::uint32_t k = first; k != kNone; k = m_keyRecs[k].next) {
        const PlaceRec& r = m_places[m_keyRecs[k].place];
        if (!prefecture.empty() && !place(r).address.starts_with(prefecture))
            continue;
        std::string code = std::to_string(r.code);
        code.insert(0, 7 - code.size(), '0');
        if (found.codes.empty() || found.codes.back() != code)
            found.codes.push_back(std::move(code));
    }
    return found;
}

std::string_view Dictionary::townOf(std::string_view address) const {
    const std::string_view prefecture = address.substr(0, prefectureLength(address));
    const std::uint32_t k = longestTown(prefecture, addressKey(address.substr(prefecture.size())));
    return k == kNone ? address : place(m_places[m_keyRecs[k].place]).address;
}

Agreement Dictionary::check(std::string_view code, std::string_view address) const {
    Agreement a;
    const std::string_view typedCode = trimBlanks(code);
    std::string_view text = trimBlanks(address);
    if (typedCode.empty() || text.empty())
        return a;
    const std::optional<std::string> digits = normalizeCode(typedCode);
    if (!digits) {
        a.verdict = Verdict::NoCode;
        a.code = std::string(typedCode);
        return a;
    }
    a.code = *digits;
    a.places = lookup(*digits);
    if (a.places.empty()) {
        a.verdict = Verdict::UnknownCode;
        return a;
    }
    const std::string_view prefecture = text.substr(0, prefectureLength(text));
    const std::string key = addressKey(text.substr(prefecture.size()));
    a.verdict = Verdict::Disagree;
    for (const Place& p : a.places) {
        const std::string_view town = p.office.empty() ? p.address : townOf(p.address);
        const std::size_t townPrefecture = prefectureLength(town);
        if (!prefecture.empty() && town.substr(0, townPrefecture) != prefecture)
            continue;
        if (beginsWith(key, addressKey(town.substr(townPrefecture)))) {
            a.verdict = Verdict::Agree;
            a.matched = town;
            break;
        }
    }
    return a;
}

std::vector<std::filesystem::path> systemFiles() {
    std::vector<std::filesystem::path> out;
    for (const char* p :
         {"/usr/share/skk/SKK-JISYO.zipcode", "/usr/share/skk/SKK-JISYO.office.zipcode"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec))
            out.emplace_back(p);
    }
    return out;
}

Loading loadAsync(std::vector<std::filesystem::path> files) {
    return std::async(std::launch::async,
                      [files = std::move(files)]() {
                          try {
                              return Dictionary::load(files);
                          } catch (const std::exception&) {
                              return std::shared_ptr<const Dictionary>(); // the features stay off
                          }
                      })
        .share();
}

} // namespace postal
