#include "batch/mapping.h"

#include "batch/csv.h"

#include "platform/codepage.h"
#include "platform/profile_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <numeric>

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
    {Column::FamilyName, "姓", "family"},
    {Column::GivenName, "名", "given"},
    {Column::SenderFamilyName, "注文者 姓", "s_family"},
    {Column::SenderGivenName, "注文者 名", "s_given"},
    {Column::OrderNumber, "注文番号", "order"},
}};

// ---- What a heading says -------------------------------------------------------------------

enum class Field : std::uint8_t {
    None,
    OrderNumber,
    Date,
    Slot,
    Goods,
    Zip,
    Tel,
    Company,
    Prefecture,
    City,
    Street,
    Building,
    Address,
    Family,
    Given,
    NameOrGiven, // 名, 名前: the given name beside a family name, else the whole name
    Name,
};

// The person's fields, grouped as a block is recognised: a recipient block exists when any
// zip, address or name column says so.
enum class Group : std::uint8_t { None, Zip, Address, Name, Tel, Company };

Group groupOf(Field f) {
    switch (f) {
    case Field::Zip:
        return Group::Zip;
    case Field::Prefecture:
    case Field::City:
    case Field::Street:
    case Field::Building:
    case Field::Address:
        return Group::Address;
    case Field::Family:
    case Field::Given:
    case Field::NameOrGiven:
    case Field::Name:
        return Group::Name;
    case Field::Tel:
        return Group::Tel;
    case Field::Company:
        return Group::Company;
    default:
        return Group::None;
    }
}

struct Sense {
    Role role = Role::None;
    Field field = Field::None;
    int part = 0;         // 1, 2, 3 for a numbered part; 0 for none
    bool english = false; // written in Latin letters only
    bool named = false;   // says "name": "Province Name" beside a "Province" that holds a code
};

bool isBlankOrMark(char32_t c) {
    switch (c) {
    case U' ':
    case U'\t':
    case U'\n':
    case U'\r':
    case U'\u3000':
    case U'_':
    case U'-':
    case U'.':
    case U':':
    case U'・':
    case U'/':
    case U'*':
    case U'※':
    case U'#':
    case U'、':
    case U',':
    case U'=':
    case U'\'':
    case U'"':
    case 0xFEFF:
        return true;
    default:
        return false;
    }
}

bool opens(char32_t c) {
    return c == U'(' || c == U'[' || c == U'{' || c == U'【' || c == U'<' || c == U'「' ||
           c == U'〔' || c == U'《' || c == U'『';
}
bool closes(char32_t c) {
    return c == U')' || c == U']' || c == U'}' || c == U'】' || c == U'>' || c == U'」' ||
           c == U'〕' || c == U'》' || c == U'』';
}

bool isAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
bool isAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// A heading taken apart: its text outside brackets and inside them, full-width letters and
// digits as ASCII in lower case, blanks and marks out; and its Latin words, split also where
// a capital starts one ("ShipZipCode") or a number begins ("Address1").
struct Heading {
    std::string main;
    std::string qualifier;
    std::vector<std::string> words;
    bool latinOnly = true;

    bool has(std::string_view s) const {
        return main.find(s) != std::string::npos || qualifier.find(s) != std::string::npos;
    }
    bool hasAny(std::initializer_list<std::string_view> list) const {
        return std::any_of(list.begin(), list.end(), [&](std::string_view s) { return has(s); });
    }
    bool word(std::string_view w) const {
        return std::find(words.begin(), words.end(), w) != words.end();
    }
    bool anyWord(std::initializer_list<std::string_view> list) const {
        return std::any_of(list.begin(), list.end(), [&](std::string_view w) { return word(w); });
    }
};

Heading takeApart(std::string_view text) {
    Heading h;
    std::u32string cps;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = nextCodePoint(text, i);
        if (c >= 0xFF01 && c <= 0xFF5E)
            c -= 0xFEE0; // full-width ASCII
        else if (c >= U'①' && c <= U'⑨')
            c = U'1' + (c - U'①');
        else if (c == U'－' || c == U'―' || c == U'‐')
            c = U'-';
        cps += c;
    }
    int depth = 0;
    std::string word;
    const auto endWord = [&] {
        if (!word.empty())
            h.words.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t k = 0; k < cps.size(); ++k) {
        char32_t c = cps[k];
        if (opens(c)) {
            ++depth;
            endWord();
            continue;
        }
        if (closes(c)) {
            depth = depth > 0 ? depth - 1 : 0;
            endWord();
            continue;
        }
        // Words: a capital after a small letter, a capital before a small letter in a run of
        // capitals, and the edges of numbers start a new one.
        const char32_t prev = k > 0 ? cps[k - 1] : 0;
        const char32_t next = k + 1 < cps.size() ? cps[k + 1] : 0;
        if (isAsciiLetter(c) || isAsciiDigit(c)) {
            const bool upper = c >= U'A' && c <= U'Z';
            if ((upper && prev >= U'a' && prev <= U'z') ||
                (upper && prev >= U'A' && prev <= U'Z' && next >= U'a' && next <= U'z') ||
                (isAsciiDigit(c) != isAsciiDigit(prev)))
                endWord();
            word += static_cast<char>(upper ? c + 0x20 : c);
        } else {
            endWord();
        }
        if (isBlankOrMark(c))
            continue;
        if (!isAsciiLetter(c) && !isAsciiDigit(c))
            h.latinOnly = false;
        if (c >= U'A' && c <= U'Z')
            c += 0x20;
        cp932::appendUtf8(depth > 0 ? h.qualifier : h.main, c);
    }
    endWord();
    return h;
}

struct Marker {
    std::string_view text;
    Role role;
};
// Longer words first where one holds another.
constexpr Marker kRoleMarkers[] = {
    {"お届け先", Role::Recipient}, {"お届先", Role::Recipient}, {"届け先", Role::Recipient},
    {"届先", Role::Recipient},     {"送付先", Role::Recipient}, {"配送先", Role::Recipient},
    {"配達先", Role::Recipient},   {"送り先", Role::Recipient}, {"発送先", Role::Recipient},
    {"出荷先", Role::Recipient},   {"納品先", Role::Recipient}, {"受け取り人", Role::Recipient},
    {"受取人", Role::Recipient},   {"受取者", Role::Recipient}, {"荷受人", Role::Recipient},
    {"宛先", Role::Recipient},     {"お届け", Role::Recipient}, {"ご注文者", Role::Orderer},
    {"注文者", Role::Orderer},     {"注文主", Role::Orderer},   {"ご購入者", Role::Orderer},
    {"購入者", Role::Orderer},     {"ご依頼主", Role::Orderer}, {"依頼主", Role::Orderer},
    {"依頼人", Role::Orderer},     {"ご請求先", Role::Orderer}, {"請求先", Role::Orderer},
    {"請求", Role::Orderer},       {"差出人", Role::Orderer},   {"送り主", Role::Orderer},
    {"送付元", Role::Orderer},     {"発送元", Role::Orderer},   {"出荷元", Role::Orderer},
    {"荷送人", Role::Orderer},     {"発注者", Role::Orderer},   {"お申込者", Role::Orderer},
    {"申込者", Role::Orderer},     {"会員", Role::Orderer},     {"顧客", Role::Orderer},
    {"お客様", Role::Orderer},     {"購入", Role::Orderer},
};
constexpr Marker kRoleWords[] = {
    {"ship", Role::Recipient},      {"shipping", Role::Recipient}, {"shipto", Role::Recipient},
    {"recipient", Role::Recipient}, {"delivery", Role::Recipient}, {"deliver", Role::Recipient},
    {"consignee", Role::Recipient}, {"receiver", Role::Recipient}, {"destination", Role::Recipient},
    {"bill", Role::Orderer},        {"billing", Role::Orderer},    {"buyer", Role::Orderer},
    {"purchaser", Role::Orderer},   {"customer", Role::Orderer},   {"orderer", Role::Orderer},
    {"sender", Role::Orderer},      {"invoice", Role::Orderer},    {"payer", Role::Orderer},
};

// The role the heading's own text names first; failing that, its bracketed qualifier's.
Role roleIn(const Heading& h, std::string* rest) {
    const auto firstIn = [&](const std::string& text, bool words) {
        std::size_t best = std::string::npos;
        Role role = Role::None;
        for (const Marker& m : kRoleMarkers)
            if (const auto at = text.find(m.text); at < best)
                best = at, role = m.role;
        if (words)
            for (const Marker& m : kRoleWords)
                if (h.word(m.text))
                    if (const auto at = text.find(m.text); at < best)
                        best = at, role = m.role;
        return role;
    };
    Role role = firstIn(h.main, true);
    if (role == Role::None)
        role = firstIn(h.qualifier, true);
    if (rest) {
        *rest = h.main;
        for (const Marker& m : kRoleMarkers)
            for (auto at = rest->find(m.text); at != std::string::npos; at = rest->find(m.text))
                rest->erase(at, m.text.size());
    }
    return role;
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

int partOf(const Heading& h, Field field) {
    if (field == Field::Zip || field == Field::Tel) {
        if (h.hasAny({"上3桁", "前半", "上"}))
            return 1;
        if (h.hasAny({"下4桁", "後半", "下"}))
            return 2;
    }
    for (const std::string& w : h.words)
        if (w.size() == 1 && isAsciiDigit(static_cast<unsigned char>(w[0])))
            return w[0] - '0';
    return 0;
}

// No field's heading is longer than this; a longer cell in the heading line is no heading,
// and reading it would cost time in proportion to its length for every word looked for.
constexpr std::size_t kMaxHeadingBytes = 512;

Sense analyse(std::string_view text) {
    if (text.size() > kMaxHeadingBytes)
        return {};
    const Heading h = takeApart(text);
    Sense s;
    s.english = h.latinOnly;
    s.named = h.word("name");
    if (h.main.empty() && h.qualifier.empty())
        return s;
    std::string rest;
    s.role = roleIn(h, &rest);
    while (!rest.empty() && isAsciiDigit(static_cast<unsigned char>(rest.back())))
        rest.pop_back(); // お届け先名1
    const auto set = [&](Field f) {
        s.field = f;
        s.part = partOf(h, f);
        return s;
    };

    // A reading is never the name it reads.
    if (h.hasAny({"フリガナ", "ふりがな", "カナ", "かな", "ヨミ", "よみ", "読み", "ﾌﾘｶﾞﾅ", "ｶﾅ",
                  "ﾖﾐ"}) ||
        h.anyWord({"kana", "furigana", "yomi", "phonetic", "reading", "ruby"}))
        return s;
    // The order's own fields, whoever the heading names.
    const bool wish = h.hasAny({"希望", "指定", "お届け", "届", "配達", "配送", "到着", "着"});
    if ((h.has("日") && wish && !h.hasAny({"日時", "発送", "出荷", "注文", "受注"})) ||
        (h.word("date") && h.anyWord({"delivery", "deliver", "request", "requested", "arrival",
                                      "desired", "preferred", "wish"})))
        return set(Field::Date);
    if (h.has("時間帯") || (h.has("時間") && wish) ||
        (h.word("time") && h.anyWord({"delivery", "request", "requested", "slot", "zone", "window",
                                      "preferred", "desired"})) ||
        h.anyWord({"timeslot", "timezone"}))
        return set(Field::Slot);
    if (h.hasAny({"注文番号", "受注番号", "注文id", "受注id", "オーダー番号", "オーダーid",
                  "注文no", "受注no"}) ||
        (h.word("order") && h.anyWord({"id", "number", "no", "num"}) && !h.word("item")))
        return set(Field::OrderNumber);
    // Amounts, codes, dates, messages and the like hold nothing of the slip.
    if (h.hasAny({"メール",   "金額",       "価格",     "単価",     "税",         "数量",
                  "個数",     "料",         "手数料",   "決済",     "支払",       "ステータス",
                  "状況",     "状態",       "区分",     "url",      "sku",        "商品番号",
                  "商品id",   "商品コード", "品番",     "型番",     "コード",     "日時",
                  "注文日",   "受注日",     "購入日",   "発送日",   "出荷日",     "入金日",
                  "日付",     "備考",       "メモ",     "コメント", "メッセージ", "ポイント",
                  "クーポン", "割引",       "国",       "カード",   "fax",        "ファックス",
                  "ファクス", "性別",       "生年月日", "誕生日",   "年齢",       "方法",
                  "配送会社", "運送会社",   "配送業者", "伝票",     "問い合わせ", "問合せ",
                  "追跡",     "合計",       "小計",     "数"}) ||
        (h.anyWord({"email",        "mail",      "price",    "tax",      "taxes",    "taxable",
                    "quantity",     "qty",       "fee",      "payment",  "payments", "paid",
                    "status",       "url",       "sku",      "asin",     "country",  "fax",
                    "method",       "carrier",   "tracking", "total",    "subtotal", "discount",
                    "currency",     "amount",    "cost",     "refunded", "risk",     "tags",
                    "vendor",       "source",    "points",   "coupon",   "note",     "notes",
                    "instructions", "memo",      "comment",  "message",  "requires", "fulfillment",
                    "created",      "cancelled", "date",     "time",     "level",    "count",
                    "weight",       "id"})))
        return s;
    if (h.hasAny({"品名", "商品", "内容品", "品目", "内容物", "品物", "荷物", "アイテム"}) ||
        (h.anyWord({"product", "item", "lineitem", "goods"}) &&
         h.anyWord({"name", "title", "description"})) ||
        (h.words.size() == 1 && h.anyWord({"title", "product", "item", "goods", "lineitem"})))
        return set(Field::Goods);
    if (h.hasAny({"郵便", "〒", "郵番"}) ||
        h.anyWord({"zip", "zipcode", "postal", "postcode", "postalcode"}))
        return set(Field::Zip);
    if (h.hasAny({"電話", "携帯", "でんわ"}) ||
        h.anyWord({"tel", "phone", "telephone", "mobile", "cell"}))
        return set(Field::Tel);
    if (h.hasAny({"会社", "法人", "企業", "団体", "組織", "屋号", "社名", "部署", "所属"}) ||
        h.anyWord({"company", "organization", "organisation", "corporation", "department"}))
        return set(Field::Company);
    if (h.hasAny({"都道府県", "県", "府県"}) ||
        h.anyWord({"state", "prefecture", "province", "pref", "region"}))
        return set(Field::Prefecture);
    if (h.hasAny({"市区町村", "市町村", "市区郡", "郡市区", "都市区", "市区", "市郡"}) ||
        rest == "市" || h.word("city"))
        return set(Field::City);
    if (h.hasAny({"番地", "町域", "町名", "町以降", "それ以降", "以降", "丁目", "町村以下"}) ||
        h.word("street"))
        return set(Field::Street);
    if (h.hasAny({"建物", "マンション", "ビル", "アパート", "部屋", "号室"}) ||
        h.anyWord({"building", "apartment", "apt", "suite", "room"}))
        return set(Field::Building);
    if (h.hasAny({"住所", "所在地", "アドレス", "ところ"}) || h.anyWord({"address", "addr"}))
        return set(Field::Address);
    // Names: a bracket may say which half ("氏名(姓)").
    if (h.qualifier.find("姓") != std::string::npos ||
        h.qualifier.find("名字") != std::string::npos ||
        h.qualifier.find("苗字") != std::string::npos)
        return set(Field::Family);
    if (h.has("氏名") && (h.qualifier == "名" || h.qualifier == "名前"))
        return set(Field::Given);
    if (h.hasAny({"氏名", "姓名", "フルネーム", "宛名", "名称"}) || h.anyWord({"fullname"}))
        return set(Field::Name);
    if (h.hasAny({"姓", "名字", "苗字"}) || rest == "氏" || endsWith(rest, "氏") ||
        h.anyWord({"last", "lastname", "family", "surname", "sei"}))
        return set(Field::Family);
    if (h.anyWord({"first", "firstname", "given", "mei"}))
        return set(Field::Given);
    if (h.has("名前") || endsWith(rest, "名") || h.word("name"))
        return set(h.word("name") ? Field::Name : Field::NameOrGiven);
    return s;
}

Column kindOf(Field f, int part) {
    switch (f) {
    case Field::OrderNumber:
        return Column::OrderNumber;
    case Field::Date:
        return Column::DeliveryDate;
    case Field::Slot:
        return Column::TimeSlot;
    case Field::Goods:
        return Column::Goods;
    case Field::Zip:
        return Column::Zip;
    case Field::Tel:
        return Column::Tel;
    case Field::Company:
        return Column::Company;
    case Field::Prefecture:
        return Column::Prefecture;
    case Field::City:
        return Column::City;
    case Field::Street:
        return Column::Street;
    case Field::Building:
        return Column::Building;
    case Field::Address:
        return part >= 2 ? Column::Address2 : Column::Address1;
    case Field::Family:
        return Column::FamilyName;
    case Field::Given:
        return Column::GivenName;
    case Field::NameOrGiven:
    case Field::Name:
        return Column::Name;
    case Field::None:
        break;
    }
    return Column::Ignore;
}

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
    case Column::FamilyName:
        return Column::SenderFamilyName;
    case Column::GivenName:
        return Column::SenderGivenName;
    default:
        return c; // goods, dates, time slots and the order number belong to the order
    }
}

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
        const char32_t c = nextCodePoint(heading, i);
        const std::string_view bytes = heading.substr(start, i - start);
        const bool edge = start == 0 || i == heading.size();
        bool keep = c >= 0x20 && c != 0x7F && c != U'%' && c != U'|' && c != U'"' && c != U'\'' &&
                    c != U';' && !(edge && (c == U' ' || c == U'\u3000')) &&
                    !(c == U'\uFFFD' && bytes != "\xEF\xBF\xBD");
        if (keep && c >= 0x80) {
            std::vector<char32_t> lost;
            const std::string sjis = cp932::fromUtf8Lossy(bytes, &lost);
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

std::string joinedEscaped(const std::vector<std::string>& header) {
    std::string out;
    for (const std::string& h : header) {
        if (!out.empty())
            out += '|';
        out += escapeHeading(h);
    }
    return out;
}

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t h = 1469598103934665603ull) {
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string sectionName(std::uint64_t hash) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "csv_%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

// The heading set in one order whatever the file's: sorted, equal headings kept in the file's
// order. Returns the file's positions in that order.
std::vector<std::size_t> setOrder(const std::vector<std::string>& header) {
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
    std::uint64_t h = fnv1a("set\x1F");
    for (const std::string& s : sorted)
        h = fnv1a(std::to_string(s.size()) + ':' + s, h);
    return sectionName(h);
}

// Entries written before heading sets were order-free: the headings in the file's order,
// trimmed and joined with '|'.
std::string legacySectionOf(const std::vector<std::string>& header) {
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
    std::string text = cp932::fromUtf8Lossy(line, nullptr);
    return text.substr(0, cp932::prefixBytes(text, mivo::ProfileFile::kMaxValueBytes));
}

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
    static const std::vector<Column> order = {
        C::Ignore,
        C::OrderNumber,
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
        C::Goods,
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
    };
    return order;
}

bool takesSeveralCells(Column c) {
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
    return c != Column::Ignore && asOrderer(c) == c && asRecipient(c) != c;
}

bool isRecipientColumn(Column c) {
    return asOrderer(c) != c;
}

Column asRecipient(Column c) {
    for (int k = 0; k < kColumnKinds; ++k) {
        const auto r = static_cast<Column>(k);
        if (r != c && asOrderer(r) == c)
            return r;
    }
    return c;
}

Role roleOf(std::string_view heading) {
    return roleIn(takeApart(heading), nullptr);
}

Assignment assign(const std::vector<std::string>& header) {
    std::vector<Sense> senses;
    senses.reserve(header.size());
    for (const std::string& h : header)
        senses.push_back(analyse(h));

    // Fields the recipient's block names outright; a column that names nobody is the
    // recipient's unless that block has the field already. Then it is the orderer's when the
    // file names no orderer (the buyer's columns unprefixed, the ship-to ones prefixed), and
    // nobody's otherwise ("Phone" beside "Shipping Phone" and "Billing Phone").
    bool recipientGroups[6] = {};
    bool ordererBlock = false;
    for (const Sense& s : senses) {
        const Group g = groupOf(s.field);
        if (g == Group::None)
            continue;
        if (s.role == Role::Recipient)
            recipientGroups[static_cast<int>(g)] = true;
        ordererBlock = ordererBlock || s.role == Role::Orderer;
    }
    for (Sense& s : senses) {
        const Group g = groupOf(s.field);
        if (g == Group::None || s.role != Role::None)
            continue;
        if (!recipientGroups[static_cast<int>(g)])
            s.role = Role::Recipient;
        else if (!ordererBlock)
            s.role = Role::Orderer;
        else
            s.field = Field::None;
    }
    Assignment out;
    const bool recipientBlock = std::any_of(senses.begin(), senses.end(), [](const Sense& s) {
        const Group g = groupOf(s.field);
        return s.role == Role::Recipient &&
               (g == Group::Zip || g == Group::Address || g == Group::Name);
    });
    if (!recipientBlock && ordererBlock) {
        out.buyerIsRecipient = true;
        for (Sense& s : senses)
            if (s.role == Role::Orderer)
                s.role = Role::Recipient;
    }

    // Per role: 名 is the given name beside a family name; a whole name wins over halves.
    bool family[3] = {}, whole[3] = {}, address1[3] = {}, namedPrefecture[3] = {};
    for (const Sense& s : senses) {
        const auto r = static_cast<int>(s.role);
        namedPrefecture[r] = namedPrefecture[r] || (s.field == Field::Prefecture && s.named);
        family[r] = family[r] || s.field == Field::Family;
        whole[r] = whole[r] || s.field == Field::Name;
        address1[r] = address1[r] || (s.field == Field::Address && s.part <= 1);
    }
    for (Sense& s : senses) {
        const auto r = static_cast<int>(s.role);
        if (s.field == Field::NameOrGiven)
            s.field = family[r] && !whole[r] ? Field::Given : Field::Name;
        if (whole[r] && (s.field == Field::Family || s.field == Field::Given))
            s.field = Field::None;
        // A Latin "Street" beside "Address1" repeats the address lines.
        if (s.field == Field::Street && s.english && address1[r])
            s.field = Field::None;
        if (s.field == Field::Prefecture && namedPrefecture[r] && !s.named)
            s.field = Field::None;
    }

    std::array<bool, kColumnKinds> taken{};
    for (const Sense& s : senses) {
        Column c = kindOf(s.field, s.part);
        if (s.role == Role::Orderer)
            c = asOrderer(c);
        const auto k = static_cast<std::size_t>(c);
        if (c != Column::Ignore && taken[k]) {
            const Column r = asRecipient(c);
            // Postal code, telephone and name lines join only when numbered as parts.
            const bool parts = r == Column::Zip || r == Column::Tel || r == Column::Name;
            if (!(takesSeveralCells(c) || r == Column::Name) || (parts && s.part == 0))
                c = Column::Ignore;
        }
        taken[static_cast<std::size_t>(c)] = true;
        out.mapping.push_back(c);
    }
    return out;
}

Mapping recognise(const std::vector<std::string>& header) {
    return assign(header).mapping;
}

std::optional<Mapping> MappingMemory::recall(const std::vector<std::string>& header) const {
    const mivo::ProfileFile file(m_path);
    const std::vector<std::size_t> order = setOrder(header);
    const std::vector<std::string> sorted = sortedHeader(header);
    const std::string section = sectionOf(sorted);
    if (file.hasKey(section, "Columns")) {
        if (file.readString(section, "Headers", "") != storedHeaders(sorted))
            return std::nullopt;
        const auto stored = parseColumns(file.readString(section, "Columns", ""), header.size());
        if (!stored)
            return std::nullopt;
        Mapping mapping(header.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            mapping[order[k]] = (*stored)[k];
        return mapping;
    }
    const std::string legacy = legacySectionOf(header);
    if (file.readString(legacy, "Headers", "") != legacyHeaders(header))
        return std::nullopt;
    return parseColumns(file.readString(legacy, "Columns", ""), header.size());
}

void MappingMemory::remember(const std::vector<std::string>& header, const Mapping& mapping) const {
    const std::vector<std::string> sorted = sortedHeader(header);
    std::string columns;
    const std::vector<std::size_t> order = setOrder(header);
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
    if (auto remembered = memory.recall(header))
        return *remembered;
    return recognise(header);
}

} // namespace batch
