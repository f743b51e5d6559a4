#include "batch/mapping.h"

#include "platform/codepage.h"
#include "platform/profile_file.h"

#include <array>
#include <cstdio>

namespace batch {

namespace {

struct Kind {
    Column column;
    std::string_view label;
    std::string_view key;
};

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
}};

// Header names after normalisation, for the recipient (or no prefix at all).
struct Name {
    std::string_view text;
    Column column;
};
constexpr Name kNames[] = {
    {"郵便番号", Column::Zip},
    {"〒", Column::Zip},
    {"郵便", Column::Zip},
    {"ZIP", Column::Zip},
    {"都道府県", Column::Prefecture},
    {"県", Column::Prefecture},
    {"市区町村", Column::City},
    {"市町村", Column::City},
    {"市区郡", Column::City},
    {"番地", Column::Street},
    {"町名番地", Column::Street},
    {"町域番地", Column::Street},
    {"町域", Column::Street},
    {"住所", Column::Address1},
    {"住所1", Column::Address1},
    {"ADDRESS", Column::Address1},
    {"ADDRESS1", Column::Address1},
    {"住所2", Column::Address2},
    {"ADDRESS2", Column::Address2},
    {"建物名", Column::Building},
    {"建物", Column::Building},
    {"建物名・部屋番号", Column::Building},
    {"マンション名", Column::Building},
    {"ビル名", Column::Building},
    {"住所3", Column::Building},
    {"会社名", Column::Company},
    {"会社", Column::Company},
    {"法人名", Column::Company},
    {"企業名", Column::Company},
    {"氏名", Column::Name},
    {"名前", Column::Name},
    {"お名前", Column::Name},
    {"名", Column::Name},
    {"宛名", Column::Name},
    {"NAME", Column::Name},
    {"電話番号", Column::Tel},
    {"電話", Column::Tel},
    {"TEL", Column::Tel},
    {"TEL番号", Column::Tel},
    {"品名", Column::Goods},
    {"商品名", Column::Goods},
    {"商品", Column::Goods},
    {"内容品", Column::Goods},
    {"品目", Column::Goods},
    {"配達希望日", Column::DeliveryDate},
    {"お届け希望日", Column::DeliveryDate},
    {"配送希望日", Column::DeliveryDate},
    {"到着希望日", Column::DeliveryDate},
    {"希望日", Column::DeliveryDate},
    {"配達指定日", Column::DeliveryDate},
    {"お届け日", Column::DeliveryDate},
    {"配達日", Column::DeliveryDate},
    {"配達時間帯", Column::TimeSlot},
    {"お届け時間帯", Column::TimeSlot},
    {"配送時間帯", Column::TimeSlot},
    {"配達希望時間帯", Column::TimeSlot},
    {"お届け希望時間帯", Column::TimeSlot},
    {"配送希望時間帯", Column::TimeSlot},
    {"希望時間帯", Column::TimeSlot},
    {"時間帯", Column::TimeSlot},
    {"時間指定", Column::TimeSlot},
    {"配達時間", Column::TimeSlot},
};

// Longer prefixes first, so that "お届け先" is not read as "お届け" + "先…".
constexpr std::string_view kRecipientPrefixes[] = {"お届け先", "配送先", "送付先", "配達先",
                                                   "送り先",   "届け先", "受取人", "宛先"};
constexpr std::string_view kOrdererPrefixes[] = {"ご注文者", "ご依頼主", "注文者", "依頼主",
                                                 "購入者",   "差出人",   "発送元"};

std::u32string decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t cp = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k <= n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += cp;
        i += n + 1;
    }
    return out;
}

bool opens(char32_t c) {
    return c == U'(' || c == U'（' || c == U'[' || c == U'【' || c == U'［' || c == U'<' ||
           c == U'＜' || c == U'「';
}
bool closes(char32_t c) {
    return c == U')' || c == U'）' || c == U']' || c == U'】' || c == U'］' || c == U'>' ||
           c == U'＞' || c == U'」';
}

// Blanks, marks and bracketed notes out; full-width ASCII as ASCII, letters upper case.
std::string normalise(std::string_view header) {
    std::string out;
    int depth = 0;
    for (char32_t c : decode(header)) {
        if (c >= 0xFF01 && c <= 0xFF5E)
            c -= 0xFEE0;
        if (opens(c)) {
            ++depth;
            continue;
        }
        if (closes(c)) {
            depth = depth > 0 ? depth - 1 : 0;
            continue;
        }
        if (depth > 0 || c == U' ' || c == U'\t' || c == U'\u3000' || c == U'*' || c == U'※' ||
            c == U'_' || c == U'-' || c == U'\n' || c == U'\r' || c == 0xFEFF)
            continue;
        if (c >= U'a' && c <= U'z')
            c -= 0x20;
        cp932::appendUtf8(out, c);
    }
    return out;
}

Column ordererKind(Column c) {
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
    default:
        return Column::Ignore; // goods, dates and time slots belong to the order
    }
}

Column lookupName(std::string_view name) {
    for (const Name& n : kNames)
        if (n.text == name)
            return n.column;
    // Numbered goods columns: 商品名1, 商品名2 …
    std::string_view stem = name;
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9')
        stem.remove_suffix(1);
    if (stem.size() < name.size())
        for (const Name& n : kNames)
            if (n.text == stem && n.column == Column::Goods)
                return Column::Goods;
    return Column::Ignore;
}

Column classify(std::string_view header) {
    const std::string name = normalise(header);
    if (name.empty())
        return Column::Ignore;
    if (const Column c = lookupName(name); c != Column::Ignore)
        return c;
    for (std::string_view p : kOrdererPrefixes)
        if (name.starts_with(p) && name.size() > p.size())
            return ordererKind(lookupName(std::string_view(name).substr(p.size())));
    for (std::string_view p : kRecipientPrefixes)
        if (name.starts_with(p) && name.size() > p.size())
            return lookupName(std::string_view(name).substr(p.size()));
    // "お届け希望日", "お届け時間帯" without the 先.
    if (name.starts_with("お届け"))
        return lookupName(std::string_view(name).substr(std::string_view("お届け").size()));
    return Column::Ignore;
}

// Header sets of any length and content become a short section name; the headers are kept
// beside the mapping so that two sets that share a hash never share a mapping.
std::string joined(const std::vector<std::string>& header) {
    std::string out;
    for (const std::string& h : header) {
        if (!out.empty())
            out += '\t';
        out += h;
    }
    return out;
}

std::string sectionOf(const std::vector<std::string>& header) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : joined(header) + '\x1F' + std::to_string(header.size())) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "csv_%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Written for the reader of the file, and compared on recall; blanks at the ends of a value
// do not survive a profile file, so none are kept.
std::string storedHeaders(const std::vector<std::string>& header) {
    std::string line;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string& h = header[i];
        const auto first = h.find_first_not_of(" \t");
        const auto last = h.find_last_not_of(" \t");
        line += (i == 0 ? "" : "|") +
                (first == std::string::npos ? std::string() : h.substr(first, last - first + 1));
    }
    std::string text = cp932::fromUtf8Lossy(line, nullptr);
    return text.substr(0, cp932::prefixBytes(text, mivo::ProfileFile::kMaxValueBytes));
}

} // namespace

std::string_view columnLabel(Column c) {
    return kKinds[static_cast<std::size_t>(c)].label;
}

std::string_view columnKey(Column c) {
    return kKinds[static_cast<std::size_t>(c)].key;
}

std::optional<Column> columnFromKey(std::string_view key) {
    for (const Kind& k : kKinds)
        if (k.key == key)
            return k.column;
    return std::nullopt;
}

bool takesSeveralCells(Column c) {
    return c == Column::Name || c == Column::SenderName || c == Column::Goods;
}

Mapping recognise(const std::vector<std::string>& header) {
    Mapping mapping;
    std::array<bool, kColumnKinds> taken{};
    for (const std::string& h : header) {
        Column c = classify(h);
        const auto k = static_cast<std::size_t>(c);
        if (c != Column::Ignore && taken[k] && !takesSeveralCells(c))
            c = Column::Ignore;
        taken[k] = true;
        mapping.push_back(c);
    }
    return mapping;
}

std::optional<Mapping> MappingMemory::recall(const std::vector<std::string>& header) const {
    const mivo::ProfileFile file(m_path);
    const std::string section = sectionOf(header);
    if (file.readString(section, "Headers", "") != storedHeaders(header))
        return std::nullopt;
    const std::string columns = file.readString(section, "Columns", "");
    Mapping mapping;
    std::size_t start = 0;
    while (start <= columns.size()) {
        std::size_t end = columns.find(',', start);
        if (end == std::string::npos)
            end = columns.size();
        const auto c = columnFromKey(std::string_view(columns).substr(start, end - start));
        if (!c)
            return std::nullopt;
        mapping.push_back(*c);
        start = end + 1;
    }
    if (mapping.size() != header.size())
        return std::nullopt;
    return mapping;
}

void MappingMemory::remember(const std::vector<std::string>& header, const Mapping& mapping) const {
    std::string columns;
    for (std::size_t i = 0; i < mapping.size(); ++i) {
        if (i > 0)
            columns += ',';
        columns += columnKey(mapping[i]);
    }
    mivo::ProfileFile(m_path).writeStrings(
        sectionOf(header), {{"Headers", storedHeaders(header)}, {"Columns", columns}});
}

Mapping mappingFor(const MappingMemory& memory, const std::vector<std::string>& header) {
    if (auto remembered = memory.recall(header))
        return *remembered;
    return recognise(header);
}

} // namespace batch
