// Which field of the slip a column of an order export holds, read from what its heading says:
// whose it is, which field and which part.
#include "batch/headings.h"

#include "batch/csv.h"

#include "platform/codepage.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace batch {

namespace {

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
    ItemId,
    Quantity,
    RecipientNumber,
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
    int part = 0;          // 1, 2, 3 for a numbered part; 0 for none
    bool english = false;  // written in Latin letters only
    bool named = false;    // says "name": "Province Name" beside a "Province" that holds a code
    bool mobile = false;   // a telephone heading that says 携帯 or mobile
    bool bareName = false; // the heading is "Name" and nothing else
    int rank = 0;          // an item id: 3 the order's line, 2 the product, 1 a stock code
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
        char32_t c = utf8::next(text, i);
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
        utf8::append(depth > 0 ? h.qualifier : h.main, c);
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
    s.bareName = h.words.size() == 1 && s.named && h.latinOnly;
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
                  "注文no", "受注no", "売上id", "売上番号", "売上no"}) ||
        (h.word("order") && h.anyWord({"id", "number", "no", "num"}) && !h.word("item")))
        return set(Field::OrderNumber);
    // Which of an order's recipients: 送り先番号, 配送先ID.
    if (s.role == Role::Recipient &&
        (rest == "番号" || rest == "no" || rest == "id" || rest == "連番" || rest == "number"))
        return set(Field::RecipientNumber);
    // An item row's quantity and id, which the shop's upload of tracking numbers asks for.
    if (!h.hasAny({"単価", "金額", "価格", "合計", "小計"}) &&
        !h.anyWord({"price", "amount", "total", "tax", "weight"}) &&
        (h.hasAny({"数量", "個数", "注文数", "購入数"}) || h.anyWord({"quantity", "qty"})))
        return set(Field::Quantity);
    const bool itemWord = h.hasAny({"商品", "品"}) || h.anyWord({"item", "product", "lineitem"});
    if (h.hasAny({"明細id", "明細番号", "明細no"}) ||
        (h.word("order") && h.word("item") && h.word("id")) ||
        ((h.word("lineitem") || (h.word("line") && h.word("item"))) && h.word("id")))
        return s.rank = 3, set(Field::ItemId);
    if (h.hasAny({"商品id", "商品番号", "商品管理番号", "商品no"}) ||
        (itemWord && h.anyWord({"id", "number", "no"})))
        return s.rank = 2, set(Field::ItemId);
    if (h.hasAny({"sku", "商品コード", "品番", "型番", "janコード"}) ||
        h.anyWord({"sku", "asin"}) || (itemWord && h.word("code")))
        return s.rank = 1, set(Field::ItemId);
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
    // An item's option or variation (のし, colour) is no part of its name on the slip.
    if (h.hasAny({"オプション", "バリエーション", "選択肢"}) ||
        h.anyWord({"option", "options", "variant", "variation"}))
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
        h.anyWord({"tel", "phone", "telephone", "mobile", "cell"})) {
        s.mobile = h.hasAny({"携帯", "モバイル"}) || h.anyWord({"mobile", "cell", "cellphone"});
        return set(Field::Tel);
    }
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
    if (h.hasAny({"姓", "名字", "苗字"}) || rest.ends_with("氏") ||
        h.anyWord({"last", "lastname", "family", "surname", "sei"}))
        return set(Field::Family);
    if (h.anyWord({"first", "firstname", "given", "mei"}))
        return set(Field::Given);
    if (h.has("名前") || rest.ends_with("名") || h.word("name"))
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
    case Field::ItemId:
        return Column::ItemId;
    case Field::Quantity:
        return Column::Quantity;
    case Field::RecipientNumber:
        return Column::RecipientNumber;
    case Field::None:
        break;
    }
    return Column::Ignore;
}

} // namespace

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
            s.field = s.bareName ? Field::OrderNumber : Field::None;
    }
    // A bare "Name" beside a recipient's and an orderer's name is the order's name (#1001), the
    // order number of a file that has no other.
    const auto orderNumbers = std::count_if(
        senses.begin(), senses.end(), [](const Sense& s) { return s.field == Field::OrderNumber; });
    for (Sense& s : senses)
        if (s.field == Field::OrderNumber && s.bareName && orderNumbers > 1)
            s.field = Field::None;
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

    // Telephones: a mobile beside a plain number is the other number, and so is a second
    // number unless both are numbered parts (電話番号1-3 of one number).
    bool plainTel[3] = {};
    int firstTelPart[3] = {-1, -1, -1};
    for (const Sense& s : senses)
        if (s.field == Field::Tel && !s.mobile)
            plainTel[static_cast<int>(s.role)] = true;
    // Of several item id columns the one naming the order's line is kept: the upload asks for it.
    int bestItemRank = 0;
    for (const Sense& s : senses)
        if (s.field == Field::ItemId)
            bestItemRank = std::max(bestItemRank, s.rank);

    std::array<bool, kColumnKinds> taken{};
    for (const Sense& s : senses) {
        Column c = kindOf(s.field, s.part);
        if (s.field == Field::ItemId && s.rank < bestItemRank)
            c = Column::Ignore;
        if (s.field == Field::Tel) {
            int& first = firstTelPart[static_cast<int>(s.role)];
            if ((s.mobile && plainTel[static_cast<int>(s.role)]) ||
                (first >= 0 && (first == 0 || s.part == 0)))
                c = Column::TelOther;
            else if (first < 0)
                first = s.part;
        }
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

bool namesKnownFields(const std::vector<std::string>& cells) {
    std::size_t known = 0;
    for (const std::string& cell : cells) {
        std::size_t run = 0;
        for (std::size_t i = 0; i < cell.size();) {
            const char32_t c = utf8::next(cell, i);
            run = isAsciiDigit(c) || (c >= U'０' && c <= U'９') ? run + 1 : 0;
            if (run >= 5)
                return false;
        }
        if (analyse(cell).field != Field::None)
            ++known;
    }
    return known >= 2;
}

Table readExport(std::string_view bytes) {
    return readTable(bytes, namesKnownFields);
}

Mapping recognise(const std::vector<std::string>& header) {
    return assign(header).mapping;
}

} // namespace batch
