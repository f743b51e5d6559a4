/*
 * Assigns a kind of data to each column of an order export and remembers the user's assignment per
 * set of headings. kKinds gives every Column its list label and the key written to the memory
 * file; asOrderer pairs each recipient column with its orderer twin, and asRecipient,
 * isOrdererColumn and isRecipientColumn are all derived from that one switch. MappingMemory keeps
 * one profile section per heading set, named by a hash of the sorted headings, so a file with its
 * columns reordered finds the same entry. recall reads that section, else the older file-order
 * section; mappingFor falls back to recognise when neither matches.
 */
#include "batch/mapping.h"

#include "batch/csv.h"
#include "batch/headings.h"

#include "platform/codepage.h"
#include "platform/profile_file.h"
#include "platform/stable_hash.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>

namespace batch {

namespace {

struct Kind {
    Column column;
    std::string_view label;
    std::string_view key;
};

// Entry i must describe Column i, since columnLabel and columnKey index by the enum's value. The
// keys are what memory files hold: a renamed key makes parseColumns refuse every stored mapping
// that uses it. Ignore's key is empty, so an empty item in a stored list reads back as Ignore.
constexpr std::array<Kind, kColumnKinds> kKinds = {{
    {Column::Ignore, "（使わない）", ""},
    {Column::Zip, "郵便番号", "zip"},
    {Column::Prefecture, "都道府県", "pref"},
    {Column::City, "市区町村", "city"},
    {Column::Street, "番地", "street"},
    {Column::Address1, "住所1", "addr1"},
    {Column::Address2, "住所2", "addr2"},
    {Column::Building, "建物名", "building"},
    {Column::Company, "会社名", "company"},
    {Column::Name, "氏名", "name"},
    {Column::Tel, "電話番号", "tel"},
    {Column::Goods, "品名", "goods"},
    {Column::DeliveryDate, "配達希望日", "date"},
    {Column::TimeSlot, "配達時間帯", "time"},
    {Column::SenderZip, "注文者 郵便番号", "s_zip"},
    {Column::SenderPrefecture, "注文者 都道府県", "s_pref"},
    {Column::SenderCity, "注文者 市区町村", "s_city"},
    {Column::SenderStreet, "注文者 番地", "s_street"},
    {Column::SenderAddress1, "注文者 住所1", "s_addr1"},
    {Column::SenderAddress2, "注文者 住所2", "s_addr2"},
    {Column::SenderBuilding, "注文者 建物名", "s_building"},
    {Column::SenderCompany, "注文者 会社名", "s_company"},
    {Column::SenderName, "注文者 氏名", "s_name"},
    {Column::SenderTel, "注文者 電話番号", "s_tel"},
    {Column::FamilyName, "姓", "family"},
    {Column::GivenName, "名", "given"},
    {Column::SenderFamilyName, "注文者 姓", "s_family"},
    {Column::SenderGivenName, "注文者 名", "s_given"},
    {Column::OrderNumber, "注文番号", "order"},
    {Column::ItemId, "商品ID", "item"},
    {Column::Quantity, "数量", "qty"},
    {Column::RecipientNumber, "送り先番号", "dest"},
    {Column::TelOther, "電話番号（携帯など）", "tel2"},
    {Column::SenderTelOther, "注文者 電話番号（携帯など）", "s_tel2"},
}};

} // namespace

// Only the thirteen recipient kinds have a twin; asRecipient inverts this switch by search, so a
// new recipient/orderer pair needs a case here and nowhere else.
Column asOrderer(Column c) {
    switch (c) {
    case Column::Zip:
        return Column::SenderZip;
    case Column::Prefecture:
        return Column::SenderPrefecture;
    case Column::City:
        return Column::SenderCity;
    case Column::Street:
        return Column::SenderStreet;
    case Column::Address1:
        return Column::SenderAddress1;
    case Column::Address2:
        return Column::SenderAddress2;
    case Column::Building:
        return Column::SenderBuilding;
    case Column::Company:
        return Column::SenderCompany;
    case Column::Name:
        return Column::SenderName;
    case Column::Tel:
        return Column::SenderTel;
    case Column::TelOther:
        return Column::SenderTelOther;
    case Column::FamilyName:
        return Column::SenderFamilyName;
    case Column::GivenName:
        return Column::SenderGivenName;
    default:
        return c; // goods, dates, time slots and the order number belong to the order
    }
}

namespace {

// ---- The memory file -----------------------------------------------------------------------

// A heading as the memory file holds it: Shift-JIS where a character goes there and back
// unchanged, every other byte (line breaks, quotes, %, |, characters Shift-JIS lacks, bytes
// that are not UTF-8) as %XX of its UTF-8 byte. Any heading comes back exactly.
std::string escapeHeading(std::string_view heading) {
    std::string out;
    const auto escapeBytes = [&](std::string_view bytes) {
        for (const char b : bytes) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(b));
            out += buf;
        }
    };
    for (std::size_t i = 0; i < heading.size();) {
        const std::size_t start = i;
        const char32_t c = utf8::next(heading, i);
        const std::string_view bytes = heading.substr(start, i - start);
        // Blanks, ASCII or ideographic, at either end are escaped so the value never starts or
        // ends with a bare blank.
        const bool edge = start == 0 || i == heading.size();
        bool keep = c >= 0x20 && c != 0x7F && c != U'%' && c != U'|' && c != U'"' && c != U'\'' &&
                    c != U';' && !(edge && (c == U' ' || c == U'\u3000')) &&
                    !(c == U'\uFFFD' && bytes != "\xEF\xBF\xBD");
        if (keep && c >= 0x80) {
            std::vector<char32_t> lost;
            const std::string sjis = cp932::fromUtf8Lossy(bytes, &lost);
            // A character is written as Shift-JIS only when CP932 and back gives the same UTF-8
            // bytes; any other is escaped, e.g. "a|b" becomes "a%7Cb".
            keep = lost.empty() && !sjis.empty() && cp932::toUtf8Lossy(sjis) == bytes;
            if (keep)
                out += sjis;
        } else if (keep) {
            out += static_cast<char>(c);
        }
        if (!keep)
            escapeBytes(bytes);
    }
    return out;
}

// '|' inside a heading is always escaped, so the separator here cannot be confused with heading
// text.
std::string joinedEscaped(const std::vector<std::string>& header) {
    std::string out;
    for (const std::string& h : header) {
        if (!out.empty())
            out += '|';
        out += escapeHeading(h);
    }
    return out;
}

// The start every section name of the memory file was made with (not FNV's usual one): the
// names in files already written depend on it.
constexpr std::uint64_t kSectionHashStart = 1469598103934665603ull;

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t h = kSectionHashStart) {
    return mivo::fnv1a(bytes, h);
}

std::string sectionName(std::uint64_t hash) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "csv_%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

// The heading set in one order whatever the file's: sorted, equal headings kept in the file's
// order. Returns the file's positions in that order.
std::vector<std::size_t> setOrder(const std::vector<std::string>& header) {
    // Example: {"b","a","b"} gives {1,0,2}, and sortedHeader gives {"a","b","b"}; position k of a
    // stored Columns list belongs to file column order[k].
    std::vector<std::size_t> order(header.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return header[a] < header[b]; });
    return order;
}

std::vector<std::string> sortedHeader(const std::vector<std::string>& header) {
    std::vector<std::string> sorted;
    for (const std::size_t i : setOrder(header))
        sorted.push_back(header[i]);
    return sorted;
}

// The stored headings are compared on recall so that two sets that share a hash never share
// a mapping; a value longer than a profile line holds is compared as far as it goes.
std::string storedHeaders(const std::vector<std::string>& sorted) {
    const std::string text = joinedEscaped(sorted);
    return text.substr(0, cp932::prefixBytes(text, mivo::ProfileFile::kMaxValueBytes));
}

std::string sectionOf(const std::vector<std::string>& sorted) {
    // Each heading is hashed as its length, ':' and its raw text, so {"ab","c"} ("2:ab","1:c") and
    // {"a","bc"} ("1:a","2:bc") get different sections. The "set" prefix keeps these names apart
    // from legacySectionOf's.
    std::uint64_t h = fnv1a("set\x1F");
    for (const std::string& s : sorted)
        h = fnv1a(std::to_string(s.size()) + ':' + s, h);
    return sectionName(h);
}

// Entries written before heading sets were order-free: the headings in the file's order,
// trimmed and joined with '|'.
std::string legacySectionOf(const std::vector<std::string>& header) {
    // The section name hashes the untrimmed headings joined with tabs plus the column count;
    // legacyHeaders builds the value compared against it differently, trimmed and '|'-joined.
    std::string joined;
    for (const std::string& h : header) {
        if (!joined.empty())
            joined += '\t';
        joined += h;
    }
    return sectionName(fnv1a(joined + '\x1F' + std::to_string(header.size())));
}

std::string legacyHeaders(const std::vector<std::string>& header) {
    std::string line;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string& h = header[i];
        const auto first = h.find_first_not_of(" \t");
        const auto last = h.find_last_not_of(" \t");
        line += (i == 0 ? "" : "|") +
                (first == std::string::npos ? std::string() : h.substr(first, last - first + 1));
    }
    // Characters CP932 lacks are lost in the conversion, matching how these entries were stored.
    std::string text = cp932::fromUtf8Lossy(line, nullptr);
    return text.substr(0, cp932::prefixBytes(text, mivo::ProfileFile::kMaxValueBytes));
}

// Items are split at commas and read as kind keys. The loop runs once more after the last comma,
// so "" gives one Ignore and "zip,,name" gives Zip, Ignore, Name. An unknown key or a count other
// than the header's refuses the whole list.
std::optional<Mapping> parseColumns(std::string_view columns, std::size_t count) {
    Mapping mapping;
    std::size_t start = 0;
    while (start <= columns.size()) {
        std::size_t end = columns.find(',', start);
        if (end == std::string_view::npos)
            end = columns.size();
        const auto c = columnFromKey(columns.substr(start, end - start));
        if (!c)
            return std::nullopt;
        mapping.push_back(*c);
        start = end + 1;
    }
    if (mapping.size() != count)
        return std::nullopt;
    return mapping;
}

} // namespace

// A value outside the table gets Ignore's label; columnKey below does the same with Ignore's empty
// key.
std::string_view columnLabel(Column c) {
    const auto i = static_cast<std::size_t>(c);
    return i < kKinds.size() ? kKinds[i].label : kKinds[0].label;
}

std::string_view columnKey(Column c) {
    const auto i = static_cast<std::size_t>(c);
    return i < kKinds.size() ? kKinds[i].key : kKinds[0].key;
}

std::optional<Column> columnFromKey(std::string_view key) {
    for (const Kind& k : kKinds)
        if (k.key == key)
            return k.column;
    return std::nullopt;
}

const std::vector<Column>& columnsInListOrder() {
    using C = Column;
    // The order of the choice list: order and recipient columns first, then goods and delivery,
    // then the orderer's; each of the 34 kinds appears once.
    static const std::vector<Column> order = {
        C::Ignore,
        C::OrderNumber,
        C::RecipientNumber,
        C::Zip,
        C::Prefecture,
        C::City,
        C::Street,
        C::Address1,
        C::Address2,
        C::Building,
        C::Company,
        C::FamilyName,
        C::GivenName,
        C::Name,
        C::Tel,
        C::TelOther,
        C::Goods,
        C::ItemId,
        C::Quantity,
        C::DeliveryDate,
        C::TimeSlot,
        C::SenderZip,
        C::SenderPrefecture,
        C::SenderCity,
        C::SenderStreet,
        C::SenderAddress1,
        C::SenderAddress2,
        C::SenderBuilding,
        C::SenderCompany,
        C::SenderFamilyName,
        C::SenderGivenName,
        C::SenderName,
        C::SenderTel,
        C::SenderTelOther,
    };
    return order;
}

bool takesSeveralCells(Column c) {
    // Orderer columns are folded to their recipient twin first, so SenderZip answers as Zip does.
    switch (asRecipient(c)) {
    case Column::Zip:
    case Column::Tel:
    case Column::Street:
    case Column::Address2:
    case Column::Building:
    case Column::Company:
    case Column::Goods:
        return true;
    default:
        return false;
    }
}

bool isOrdererColumn(Column c) {
    // Goods, dates and the order number map to themselves both ways and so are neither orderer nor
    // recipient columns.
    return c != Column::Ignore && asOrderer(c) == c && asRecipient(c) != c;
}

bool isRecipientColumn(Column c) {
    return asOrderer(c) != c;
}

Column asRecipient(Column c) {
    // Searches every kind for one whose orderer twin is c; this assumes the enum's values run from
    // 0 to kColumnKinds - 1.
    for (int k = 0; k < kColumnKinds; ++k) {
        const auto r = static_cast<Column>(k);
        if (r != c && asOrderer(r) == c)
            return r;
    }
    return c;
}

std::optional<Mapping> MappingMemory::recall(const std::vector<std::string>& header) const {
    const mivo::ProfileFile file(m_path);
    const std::vector<std::size_t> order = setOrder(header);
    const std::vector<std::string> sorted = sortedHeader(header);
    const std::string section = sectionOf(sorted);
    // An order-free entry, once present, decides alone: headings that differ from the stored ones
    // (a shared hash) give no mapping, and the legacy section is not tried.
    if (file.hasKey(section, "Columns")) {
        if (file.readString(section, "Headers", "") != storedHeaders(sorted))
            return std::nullopt;
        const auto stored = parseColumns(file.readString(section, "Columns", ""), header.size());
        if (!stored)
            return std::nullopt;
        Mapping mapping(header.size());
        // The stored list is in sorted-heading order; order puts each kind back at its file
        // position. Example: headings {"b","a"} give order {1,0}, so stored "zip,name" assigns zip
        // to "a" at position 1 and name to "b" at position 0.
        for (std::size_t k = 0; k < order.size(); ++k)
            mapping[order[k]] = (*stored)[k];
        return mapping;
    }
    const std::string legacy = legacySectionOf(header);
    // An absent legacy section reads as empty headings, which do not match a non-empty header, so
    // recall gives nothing.
    if (file.readString(legacy, "Headers", "") != legacyHeaders(header))
        return std::nullopt;
    return parseColumns(file.readString(legacy, "Columns", ""), header.size());
}

void MappingMemory::remember(const std::vector<std::string>& header, const Mapping& mapping) const {
    const std::vector<std::string> sorted = sortedHeader(header);
    std::string columns;
    const std::vector<std::size_t> order = setOrder(header);
    // Positions beyond the mapping's end are written as empty keys and read back as Ignore. Only
    // the order-free section is written, and recall prefers it, so a legacy entry for the same
    // headings is no longer consulted.
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0)
            columns += ',';
        if (order[k] < mapping.size())
            columns += columnKey(mapping[order[k]]);
    }
    mivo::ProfileFile(m_path).writeStrings(
        sectionOf(sorted), {{"Headers", storedHeaders(sorted)}, {"Columns", columns}});
}

std::string describeMapping(const std::vector<std::string>& header, const Mapping& mapping,
                            bool buyerIsRecipient, bool remembered) {
    std::string out;
    // One tab-separated line per column: its position from 1, the quoted heading and the kind's
    // label, up to the shorter of header and mapping.
    for (std::size_t i = 0; i < header.size() && i < mapping.size(); ++i)
        out += std::to_string(i + 1) + "\t" + quoteForMessage(header[i]) + "\t" +
               std::string(columnLabel(mapping[i])) + "\n";
    if (remembered)
        out += "（" + std::string(MappingMemory::kFileName) + " に保存された割り当て）\n";
    if (buyerIsRecipient)
        out += "お届け先の列がないため、注文者の列をお届け先として印刷します\n";
    return out;
}

Mapping mappingFor(const MappingMemory& memory, const std::vector<std::string>& header) {
    // A remembered assignment always wins over recognition from the headings.
    if (auto remembered = memory.recall(header))
        return *remembered;
    return recognise(header);
}

} // namespace batch
