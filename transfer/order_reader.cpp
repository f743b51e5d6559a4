#include "transfer/order_reader.h"

#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace transfer {
namespace {

using U16 = std::u16string;
using V = std::u16string_view;
constexpr std::size_t npos = U16::npos;

// ---------------------------------------------------------------------------------------------
// Text with a folded key of the same length: full-width ASCII and spaces made half-width, dash
// look-alikes and a long mark between digits made '-'. Patterns look at the key; values are cut
// from the raw text, so they keep the writer's characters.

struct Text {
    U16 raw;
    U16 key;
    std::size_t size() const { return raw.size(); }
    Text sub(std::size_t pos, std::size_t n = npos) const {
        return {raw.substr(pos, n), key.substr(pos, n)};
    }
};

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isSpace(char16_t c) {
    return c <= u' ';
}
bool isKanji(char16_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xF900 && c <= 0xFAFF) || c == u'々' || c == u'〆' || c == u'ヶ' || c == u'ヵ';
}
bool isKana(char16_t c) {
    return (c >= 0x3041 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF) ||
           (c >= 0xFF66 && c <= 0xFF9F);
}
bool isLatin(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t fold(char16_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E)
        return static_cast<char16_t>(c - 0xFEE0);
    switch (c) {
    case 0x3000:
    case u'\t':
        return u' ';
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
    case 0xFE63:
    case 0x2043:
        return u'-';
    default:
        return c;
    }
}

Text makeText(V raw) {
    Text t{U16(raw), U16(raw)};
    for (char16_t& c : t.key)
        c = fold(c);
    for (std::size_t i = 1; i + 1 < t.key.size(); ++i)
        if ((t.key[i] == u'ー' || t.key[i] == u'ｰ') && isDigit(t.key[i - 1]) &&
            isDigit(t.key[i + 1]))
            t.key[i] = u'-';
    return t;
}

Text trimmed(const Text& t) {
    std::size_t b = 0, e = t.size();
    while (b < e && isSpace(t.key[b]))
        ++b;
    while (e > b && isSpace(t.key[e - 1]))
        --e;
    return t.sub(b, e - b);
}

bool contains(V s, V w) {
    return s.find(w) != V::npos;
}
template <std::size_t N> bool containsAny(V s, const std::array<V, N>& words) {
    for (V w : words)
        if (contains(s, w))
            return true;
    return false;
}
bool hasDigit(V s) {
    return std::any_of(s.begin(), s.end(), isDigit);
}
bool hasLetter(V s) {
    return std::any_of(s.begin(), s.end(),
                       [](char16_t c) { return isKanji(c) || isKana(c) || isLatin(c); });
}

// Spaces inside a value, as [begin, end) runs of non-space characters.
std::vector<std::pair<std::size_t, std::size_t>> tokens(V key) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t i = 0;
    while (i < key.size()) {
        while (i < key.size() && isSpace(key[i]))
            ++i;
        const std::size_t b = i;
        while (i < key.size() && !isSpace(key[i]))
            ++i;
        if (i > b)
            out.emplace_back(b, i);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Labels

enum class Blk : std::uint8_t { None, Recipient, Orderer, Other };
enum class Fld : std::uint8_t {
    None,
    Name,
    Kana,
    Zip,
    Address,
    Building,
    Tel,
    Company,
    Dept,
    Ignore
};

struct Label {
    Blk blk = Blk::None;
    Fld fld = Fld::None;
    bool any() const { return blk != Blk::None || fld != Fld::None; }
};

struct Word {
    V text;
    Blk blk;
    Fld fld;
};

// Words a label is made of, in the key's spelling (ASCII lower case). A label is a chain of
// them, with brackets and fillers between.
constexpr Word kWords[] = {
    // the recipient
    {u"お届け先", Blk::Recipient, Fld::None},
    {u"お届先", Blk::Recipient, Fld::None},
    {u"届け先", Blk::Recipient, Fld::None},
    {u"届先", Blk::Recipient, Fld::None},
    {u"配送先", Blk::Recipient, Fld::None},
    {u"配達先", Blk::Recipient, Fld::None},
    {u"送付先", Blk::Recipient, Fld::None},
    {u"ご送付先", Blk::Recipient, Fld::None},
    {u"送り先", Blk::Recipient, Fld::None},
    {u"お送り先", Blk::Recipient, Fld::None},
    {u"送り届け先", Blk::Recipient, Fld::None},
    {u"発送先", Blk::Recipient, Fld::None},
    {u"宛先", Blk::Recipient, Fld::None},
    {u"あて先", Blk::Recipient, Fld::None},
    {u"受取人", Blk::Recipient, Fld::None},
    {u"お受取人", Blk::Recipient, Fld::None},
    {u"受け取り人", Blk::Recipient, Fld::None},
    {u"受取り人", Blk::Recipient, Fld::None},
    {u"納品先", Blk::Recipient, Fld::None},
    {u"配送情報", Blk::Recipient, Fld::None},
    {u"shipto", Blk::Recipient, Fld::None},
    {u"shipping", Blk::Recipient, Fld::None},
    {u"deliverto", Blk::Recipient, Fld::None},
    {u"delivery", Blk::Recipient, Fld::None},
    {u"recipient", Blk::Recipient, Fld::None},
    {u"ship", Blk::Recipient, Fld::None},
    {u"ｵﾄﾄﾞｹｻｷ", Blk::Recipient, Fld::None},
    {u"ﾄﾄﾞｹｻｷ", Blk::Recipient, Fld::None},
    {u"ﾊｲｿｳｻｷ", Blk::Recipient, Fld::None},
    // the orderer
    {u"ご注文者", Blk::Orderer, Fld::None},
    {u"注文者", Blk::Orderer, Fld::None},
    {u"ご注文主", Blk::Orderer, Fld::None},
    {u"注文主", Blk::Orderer, Fld::None},
    {u"ご購入者", Blk::Orderer, Fld::None},
    {u"購入者", Blk::Orderer, Fld::None},
    {u"ご請求先", Blk::Orderer, Fld::None},
    {u"請求先", Blk::Orderer, Fld::None},
    {u"ご依頼主", Blk::Orderer, Fld::None},
    {u"依頼主", Blk::Orderer, Fld::None},
    {u"ご依頼人", Blk::Orderer, Fld::None},
    {u"依頼人", Blk::Orderer, Fld::None},
    {u"差出人", Blk::Orderer, Fld::None},
    {u"送り主", Blk::Orderer, Fld::None},
    {u"送主", Blk::Orderer, Fld::None},
    {u"発送元", Blk::Orderer, Fld::None},
    {u"出荷元", Blk::Orderer, Fld::None},
    {u"お客様", Blk::Orderer, Fld::None},
    {u"会員", Blk::Orderer, Fld::None},
    {u"billto", Blk::Orderer, Fld::None},
    {u"billing", Blk::Orderer, Fld::None},
    {u"buyer", Blk::Orderer, Fld::None},
    {u"orderer", Blk::Orderer, Fld::None},
    {u"sender", Blk::Orderer, Fld::None},
    {u"ｺﾞﾁｭｳﾓﾝｼｬ", Blk::Orderer, Fld::None},
    {u"ﾁｭｳﾓﾝｼｬ", Blk::Orderer, Fld::None},
    {u"ｺﾞｲﾗｲﾇｼ", Blk::Orderer, Fld::None},
    // fields
    {u"お名前", Blk::None, Fld::Name},
    {u"御名前", Blk::None, Fld::Name},
    {u"名前", Blk::None, Fld::Name},
    {u"おなまえ", Blk::None, Fld::Name},
    {u"氏名", Blk::None, Fld::Name},
    {u"ご氏名", Blk::None, Fld::Name},
    {u"御氏名", Blk::None, Fld::Name},
    {u"宛名", Blk::None, Fld::Name},
    {u"名", Blk::None, Fld::Name},
    {u"name", Blk::None, Fld::Name},
    {u"fullname", Blk::None, Fld::Name},
    {u"担当者", Blk::None, Fld::Name},
    {u"ご担当者", Blk::None, Fld::Name},
    {u"担当", Blk::None, Fld::Name},
    {u"ご担当", Blk::None, Fld::Name},
    {u"ｵﾅﾏｴ", Blk::None, Fld::Name},
    {u"ｼﾒｲ", Blk::None, Fld::Name},
    {u"フリガナ", Blk::None, Fld::Kana},
    {u"ふりがな", Blk::None, Fld::Kana},
    {u"カナ", Blk::None, Fld::Kana},
    {u"かな", Blk::None, Fld::Kana},
    {u"ヨミガナ", Blk::None, Fld::Kana},
    {u"よみがな", Blk::None, Fld::Kana},
    {u"読み", Blk::None, Fld::Kana},
    {u"よみ", Blk::None, Fld::Kana},
    {u"kana", Blk::None, Fld::Kana},
    {u"furigana", Blk::None, Fld::Kana},
    {u"ﾌﾘｶﾞﾅ", Blk::None, Fld::Kana},
    {u"ｶﾅ", Blk::None, Fld::Kana},
    {u"郵便番号", Blk::None, Fld::Zip},
    {u"〒", Blk::None, Fld::Zip},
    {u"ゆうびんばんごう", Blk::None, Fld::Zip},
    {u"郵便", Blk::None, Fld::Zip},
    {u"zip", Blk::None, Fld::Zip},
    {u"zipcode", Blk::None, Fld::Zip},
    {u"postalcode", Blk::None, Fld::Zip},
    {u"postcode", Blk::None, Fld::Zip},
    {u"ﾕｳﾋﾞﾝﾊﾞﾝｺﾞｳ", Blk::None, Fld::Zip},
    {u"住所", Blk::None, Fld::Address},
    {u"ご住所", Blk::None, Fld::Address},
    {u"お住所", Blk::None, Fld::Address},
    {u"住所1", Blk::None, Fld::Address},
    {u"住所2", Blk::None, Fld::Address},
    {u"おところ", Blk::None, Fld::Address},
    {u"おところ1", Blk::None, Fld::Address},
    {u"おところ2", Blk::None, Fld::Address},
    {u"所在地", Blk::None, Fld::Address},
    {u"address", Blk::None, Fld::Address},
    {u"address1", Blk::None, Fld::Address},
    {u"address2", Blk::None, Fld::Address},
    {u"都道府県", Blk::None, Fld::Address},
    {u"市区町村", Blk::None, Fld::Address},
    {u"市区郡町村", Blk::None, Fld::Address},
    {u"市町村", Blk::None, Fld::Address},
    {u"番地", Blk::None, Fld::Address},
    {u"町名", Blk::None, Fld::Address},
    {u"町名番地", Blk::None, Fld::Address},
    {u"町域", Blk::None, Fld::Address},
    {u"以降の住所", Blk::None, Fld::Address},
    {u"ｼﾞｭｳｼｮ", Blk::None, Fld::Address},
    // forms made for abroad name the parts of the address in English
    {u"street", Blk::None, Fld::Address},
    {u"city", Blk::None, Fld::Address},
    {u"town", Blk::None, Fld::Address},
    {u"prefecture", Blk::None, Fld::Address},
    {u"state", Blk::None, Fld::Address},
    {u"province", Blk::None, Fld::Address},
    {u"region", Blk::None, Fld::Address},
    {u"建物名", Blk::None, Fld::Building},
    {u"建物", Blk::None, Fld::Building},
    {u"ビル名", Blk::None, Fld::Building},
    {u"マンション名", Blk::None, Fld::Building},
    {u"部屋番号", Blk::None, Fld::Building},
    {u"building", Blk::None, Fld::Building},
    {u"電話番号", Blk::None, Fld::Tel},
    {u"電話", Blk::None, Fld::Tel},
    {u"お電話", Blk::None, Fld::Tel},
    {u"お電話番号", Blk::None, Fld::Tel},
    {u"でんわ", Blk::None, Fld::Tel},
    {u"ご連絡先", Blk::None, Fld::Tel},
    {u"連絡先", Blk::None, Fld::Tel},
    {u"携帯", Blk::None, Fld::Tel},
    {u"携帯電話", Blk::None, Fld::Tel},
    {u"携帯番号", Blk::None, Fld::Tel},
    {u"携帯電話番号", Blk::None, Fld::Tel},
    {u"tel", Blk::None, Fld::Tel},
    {u"tel.", Blk::None, Fld::Tel},
    {u"℡", Blk::None, Fld::Tel},
    {u"phone", Blk::None, Fld::Tel},
    {u"mobile", Blk::None, Fld::Tel},
    {u"ﾃﾞﾝﾜ", Blk::None, Fld::Tel},
    {u"ﾃﾞﾝﾜﾊﾞﾝｺﾞｳ", Blk::None, Fld::Tel},
    {u"会社名", Blk::None, Fld::Company},
    {u"会社", Blk::None, Fld::Company},
    {u"法人名", Blk::None, Fld::Company},
    {u"団体名", Blk::None, Fld::Company},
    {u"屋号", Blk::None, Fld::Company},
    {u"企業名", Blk::None, Fld::Company},
    {u"貴社名", Blk::None, Fld::Company},
    {u"company", Blk::None, Fld::Company},
    {u"部署名", Blk::None, Fld::Dept},
    {u"部署", Blk::None, Fld::Dept},
    {u"所属", Blk::None, Fld::Dept},
    {u"department", Blk::None, Fld::Dept},
    // labels of what the slip does not take
    {u"メールアドレス", Blk::None, Fld::Ignore},
    {u"メール", Blk::None, Fld::Ignore},
    {u"email", Blk::None, Fld::Ignore},
    {u"e-mail", Blk::None, Fld::Ignore},
    {u"fax", Blk::None, Fld::Ignore},
    {u"fax番号", Blk::None, Fld::Ignore},
    {u"注文番号", Blk::None, Fld::Ignore},
    {u"ご注文番号", Blk::None, Fld::Ignore},
    {u"受注番号", Blk::None, Fld::Ignore},
    {u"注文日", Blk::None, Fld::Ignore},
    {u"ご注文日", Blk::None, Fld::Ignore},
    {u"注文日時", Blk::None, Fld::Ignore},
    {u"ご注文日時", Blk::None, Fld::Ignore},
    {u"ご注文内容", Blk::None, Fld::Ignore},
    {u"注文内容", Blk::None, Fld::Ignore},
    {u"購入日", Blk::None, Fld::Ignore},
    {u"商品", Blk::None, Fld::Ignore},
    {u"商品名", Blk::None, Fld::Ignore},
    {u"数量", Blk::None, Fld::Ignore},
    {u"単価", Blk::None, Fld::Ignore},
    {u"金額", Blk::None, Fld::Ignore},
    {u"合計", Blk::None, Fld::Ignore},
    {u"小計", Blk::None, Fld::Ignore},
    {u"送料", Blk::None, Fld::Ignore},
    {u"備考", Blk::None, Fld::Ignore},
    {u"お支払い方法", Blk::None, Fld::Ignore},
    {u"お支払方法", Blk::None, Fld::Ignore},
    {u"支払方法", Blk::None, Fld::Ignore},
    {u"配送方法", Blk::None, Fld::Ignore},
    {u"お届け日", Blk::None, Fld::Ignore},
    {u"お届け日時", Blk::None, Fld::Ignore},
    {u"お届け時間", Blk::None, Fld::Ignore},
    {u"配達希望日", Blk::None, Fld::Ignore},
    {u"配送希望日", Blk::None, Fld::Ignore},
    {u"配送希望日時", Blk::None, Fld::Ignore},
    {u"配達時間", Blk::None, Fld::Ignore},
    {u"時間帯", Blk::None, Fld::Ignore},
    {u"日時", Blk::None, Fld::Ignore},
    {u"日付", Blk::None, Fld::Ignore},
    {u"order", Blk::None, Fld::Ignore},
    {u"id", Blk::None, Fld::Ignore},
    {u"item", Blk::None, Fld::Ignore},
    {u"product", Blk::None, Fld::Ignore},
    {u"sku", Blk::None, Fld::Ignore},
    {u"qty", Blk::None, Fld::Ignore},
    {u"quantity", Blk::None, Fld::Ignore},
    {u"price", Blk::None, Fld::Ignore},
    {u"total", Blk::None, Fld::Ignore},
    {u"note", Blk::None, Fld::Ignore},
};

// Characters that stand between label words or around a label: brackets and the like.
bool isLabelFiller(char16_t c) {
    constexpr V fillers = u"[]()<>{}【】［］（）＜＞「」『』〔〕《》〈〉・/_";
    return fillers.find(c) != V::npos;
}

constexpr std::array<V, 7> kFillerWords = {u"の", u"情報", u"欄", u"漢字", u"全角", u"半角", u"様"};

// The label key: ASCII lower case, spaces left out.
U16 labelKey(V key) {
    U16 out;
    for (char16_t c : key) {
        if (isSpace(c))
            continue;
        out += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    return out;
}

void merge(Label& l, const Word& w) {
    if (w.blk != Blk::None && l.blk == Blk::None)
        l.blk = w.blk;
    if (w.fld == Fld::None)
        return;
    // "お名前（フリガナ）" is the reading; "TEL/FAX" is still the telephone.
    if (l.fld == Fld::None || w.fld == Fld::Kana)
        l.fld = w.fld;
}

// The label words by their first character (bucketed by its low byte), so that a line that
// holds no label costs one look per character.
const std::vector<const Word*>& wordsStartingWith(char16_t c) {
    static const auto buckets = [] {
        std::array<std::vector<const Word*>, 256> b;
        for (const Word& w : kWords)
            b[w.text[0] & 0xFF].push_back(&w);
        return b;
    }();
    return buckets[c & 0xFF];
}

// Consumes label words and fillers from the start of a label key; returns how far it got
// (0 when no word was found).
std::size_t chainLabel(V k, Label& out) {
    std::size_t i = 0;
    bool word = false;
    while (i < k.size()) {
        const Word* best = nullptr;
        for (const Word* w : wordsStartingWith(k[i]))
            if (k.substr(i).starts_with(w->text) && (!best || w->text.size() > best->text.size()))
                best = w;
        if (best) {
            merge(out, *best);
            i += best->text.size();
            word = true;
            continue;
        }
        if (isLabelFiller(k[i])) {
            ++i;
            continue;
        }
        bool filler = false;
        for (V f : kFillerWords)
            if (word && k.substr(i).starts_with(f)) {
                i += f.size();
                filler = true;
                break;
            }
        if (!filler)
            break;
    }
    return word ? i : 0;
}

// A label known to be one (it stood before a colon or in brackets): the chain, or else the
// words it contains.
Label lenientLabel(V k) {
    Label l;
    if (chainLabel(k, l) == k.size() && l.any())
        return l;
    l = {};
    constexpr std::array<V, 13> recipient = {
        u"お届け先", u"お届先", u"届け先", u"配送先", u"配達先", u"送付先",  u"送り先",
        u"発送先",   u"宛先",   u"受取人", u"納品先", u"shipto", u"shipping"};
    constexpr std::array<V, 12> orderer = {u"注文者", u"注文主", u"購入者",  u"請求先",
                                           u"依頼主", u"依頼人", u"差出人",  u"送り主",
                                           u"発送元", u"billto", u"billing", u"buyer"};
    if (containsAny(k, recipient))
        l.blk = Blk::Recipient;
    else if (containsAny(k, orderer))
        l.blk = Blk::Orderer;

    struct Rule {
        Fld fld;
        std::array<V, 12> words;
    };
    static const Rule rules[] = {
        {Fld::Ignore, {u"メール", u"mail", u"url"}},
        {Fld::Kana,
         {u"フリガナ", u"ふりがな", u"カナ", u"かな", u"よみ", u"ヨミ", u"読み", u"kana"}},
        {Fld::Zip, {u"郵便", u"〒", u"zip", u"postal"}},
        {Fld::Tel, {u"電話", u"tel", u"℡", u"携帯", u"連絡先", u"phone", u"mobile", u"でんわ"}},
        {Fld::Ignore, {u"fax", u"ファックス", u"ファクス"}},
        {Fld::Address,
         {u"住所", u"おところ", u"所在地", u"address", u"都道府県", u"市区", u"町村", u"番地",
          u"町名"}},
        {Fld::Building, {u"建物", u"ビル名", u"マンション名", u"部屋", u"building"}},
        // "自宅：0476-…", "勤務先：03-…" (after the address words: "自宅住所" is an address)
        {Fld::Tel, {u"自宅", u"勤務先"}},
        {Fld::Ignore,
         {u"商品", u"品名", u"品番", u"数量", u"個数", u"単価", u"金額", u"価格", u"合計", u"小計",
          u"送料", u"手数料"}},
        {Fld::Ignore,
         {u"支払", u"決済", u"方法", u"日時", u"希望", u"時間", u"日付", u"注文日", u"購入日",
          u"発送日", u"配達日", u"お届け日"}},
        {Fld::Ignore,
         {u"備考", u"メッセージ", u"要望", u"通信", u"のし", u"ギフト", u"ラッピング", u"性別",
          u"ポイント", u"クーポン", u"番号", u"id"}},
        {Fld::Ignore,
         {u"件名", u"店", u"ショップ", u"取引", u"内容", u"明細", u"サービス", u"伝票", u"税",
          u"no.", u"日"}},
        {Fld::Company, {u"会社", u"法人", u"団体", u"屋号", u"企業", u"company", u"社名"}},
        {Fld::Dept, {u"部署", u"所属", u"部門", u"department"}},
        {Fld::Name, {u"名前", u"なまえ", u"氏名", u"宛名", u"name", u"担当", u"名"}},
    };
    for (const Rule& r : rules) {
        for (V w : r.words)
            if (!w.empty() && contains(k, w)) {
                l.fld = r.fld;
                return l;
            }
    }
    return l;
}

bool isOpenBracket(char16_t c) {
    return V(u"[(<【［（＜「『〔《〈").find(c) != V::npos;
}
bool isCloseBracket(char16_t c) {
    return V(u"])>】］）＞」』〕》〉").find(c) != V::npos;
}
// Marks that decorate a line: bullets, stars, rules.
bool isDecoration(char16_t c) {
    return V(u"■□◆◇●○◎▼▽▲△★☆※＊*#＃>＞=＝-_~～|｜…・:：◎◯♪◉▶►→⇒").find(c) != V::npos ||
           (c >= 0x2500 && c <= 0x257F);
}

// Web forms mark a field "必須" or "任意"; pasted, the mark stands beside its label:
// "お名前 ( 必須 )", "【必須】ご住所".
Text withoutFormMarks(const Text& t) {
    constexpr std::array<V, 5> marks = {u"必須", u"任意", u"*", u"※", u"required"};
    Text c = t;
    for (bool again = true; again && c.size() > 0;) {
        again = false;
        std::size_t e = c.size();
        while (e > 0 && (isSpace(c.key[e - 1]) || isCloseBracket(c.key[e - 1])))
            --e;
        std::size_t b = 0;
        while (b < c.size() && (isSpace(c.key[b]) || isOpenBracket(c.key[b])))
            ++b;
        for (V m : marks) {
            if (V(c.key).substr(0, e).ends_with(m) && e > m.size()) {
                std::size_t s = e - m.size();
                while (s > 0 && (isSpace(c.key[s - 1]) || isOpenBracket(c.key[s - 1])))
                    --s;
                c = trimmed(c.sub(0, s));
                again = true;
                break;
            }
            if (V(c.key).substr(b).starts_with(m) && b + m.size() < c.size()) {
                std::size_t s = b + m.size();
                while (s < c.size() && (isSpace(c.key[s]) || isCloseBracket(c.key[s])))
                    ++s;
                c = trimmed(c.sub(s));
                again = true;
                break;
            }
        }
    }
    return c;
}

// "送り先→大阪府…", "TEL>03-…": an arrow typed between a label and its value.
bool isArrow(char16_t c) {
    return V(u"→⇒➡>＞▶►").find(c) != V::npos;
}

// ---------------------------------------------------------------------------------------------
// Patterns

struct Found {
    std::size_t begin = 0;
    std::size_t end = 0;
    U16 value;
};

constexpr std::array<V, 47> kPrefectures = {
    u"北海道", u"青森県", u"岩手県", u"宮城県", u"秋田県", u"山形県",   u"福島県", u"茨城県",
    u"栃木県", u"群馬県", u"埼玉県", u"千葉県", u"東京都", u"神奈川県", u"新潟県", u"富山県",
    u"石川県", u"福井県", u"山梨県", u"長野県", u"岐阜県", u"静岡県",   u"愛知県", u"三重県",
    u"滋賀県", u"京都府", u"大阪府", u"兵庫県", u"奈良県", u"和歌山県", u"鳥取県", u"島根県",
    u"岡山県", u"広島県", u"山口県", u"徳島県", u"香川県", u"愛媛県",   u"高知県", u"福岡県",
    u"佐賀県", u"長崎県", u"熊本県", u"大分県", u"宮崎県", u"鹿児島県", u"沖縄県"};

bool startsWithPrefecture(V k) {
    return std::any_of(kPrefectures.begin(), kPrefectures.end(),
                       [&](V p) { return k.starts_with(p); });
}

// A postal code at pos: three digits, an optional hyphen or space, four digits.
std::optional<Found> zipAt(V k, std::size_t pos) {
    std::size_t j = pos;
    auto digits = [&](int n) {
        for (int d = 0; d < n; ++d, ++j)
            if (j >= k.size() || !isDigit(k[j]))
                return false;
        return true;
    };
    if (!digits(3))
        return std::nullopt;
    // "123-4567", "123 4567", and forms typed with spaces round the hyphen: "123 - 4567"
    std::size_t sep = j;
    while (sep < k.size() && sep - j < 3 && (k[sep] == u'-' || k[sep] == u' '))
        ++sep;
    const bool hyphen = std::count(k.begin() + j, k.begin() + sep, u'-') == 1;
    if (hyphen || sep - j <= 1)
        j = sep;
    if (!digits(4))
        return std::nullopt;
    // "090 1234 5678": a telephone number grouped by spaces
    if (!hyphen && j + 1 < k.size() && k[j] == u' ' && isDigit(k[j + 1]))
        return std::nullopt;
    if (j < k.size() && (isDigit(k[j]) || (k[j] == u'-' && j + 1 < k.size() && isDigit(k[j + 1]))))
        return std::nullopt;
    Found f{pos, j, U16(k.substr(pos, 3))};
    f.value += u'-';
    f.value += k.substr(j - 4, 4);
    return f;
}

// A postal code after "〒" anywhere, or at the start of the value (anywhere when the label
// said it is one).
std::optional<Found> findZip(V k, bool anywhere) {
    for (std::size_t i = 0; i < k.size(); ++i) {
        if (k[i] == u'〒') {
            std::size_t j = i + 1;
            while (j < k.size() && (isSpace(k[j]) || k[j] == u':'))
                ++j;
            if (auto f = zipAt(k, j)) {
                f->begin = i;
                return f;
            }
            continue;
        }
        if (!isDigit(k[i]) || (i > 0 && (isDigit(k[i - 1]) || k[i - 1] == u'-')))
            continue;
        if (i == 0 || anywhere)
            if (auto f = zipAt(k, i))
                return f;
    }
    return std::nullopt;
}

// "… 愛知県 460-0003": a code with its hyphen standing as a word of its own, where an address
// written in the order used abroad puts it, after the prefecture.
std::optional<Found> findZipToken(V k) {
    for (const auto& [b, e] : tokens(k)) {
        const V t = k.substr(b, e - b);
        if (t.size() == 8 && t[3] == u'-')
            if (auto f = zipAt(k, b); f && f->end == e)
                return f;
    }
    return std::nullopt;
}

// "14:04", "午後2:04": the time before a message in a chat history.
bool isClock(V k) {
    if (k.starts_with(u"午前") || k.starts_with(u"午後"))
        k.remove_prefix(2);
    const std::size_t c = k.find(u':');
    return (c == 1 || c == 2) && k.size() == c + 3 &&
           std::all_of(k.begin(), k.end(), [](char16_t x) { return isDigit(x) || x == u':'; });
}

// "2026/12/10(木)", "2026年12月10日": a line that starts with a date.
bool startsWithDate(V k) {
    return k.size() > 5 && (k[0] == u'1' || k[0] == u'2') &&
           std::all_of(k.begin(), k.begin() + 4, isDigit) && V(u"/年.-").find(k[4]) != V::npos &&
           isDigit(k[5]);
}

// "3,300": a comma that groups thousands, not one that separates fields.
bool isThousandsComma(V k, std::size_t i) {
    if (i == 0 || !isDigit(k[i - 1]) || i + 3 >= k.size())
        return false;
    for (std::size_t j = i + 1; j <= i + 3; ++j)
        if (j >= k.size() || !isDigit(k[j]))
            return false;
    // "…1-10-1,058-262-0000": a block number and a telephone number side by side
    std::size_t b = i;
    while (b > 0 && isDigit(k[b - 1]))
        --b;
    if (i - b > 3 || (b > 0 && k[b - 1] == u'-'))
        return false;
    return i + 4 >= k.size() || (!isDigit(k[i + 4]) && k[i + 4] != u'-');
}

bool isPhoneSeparator(char16_t c) {
    return c == u'-' || c == u' ' || c == u'.' || c == u'(' || c == u')' || c == u'/';
}

// A telephone number starting at i: 10 or 11 digits from a leading 0 (or "+81" for it),
// grouped by hyphens, spaces, dots or brackets. The value keeps the grouping with hyphens.
std::optional<Found> phoneAt(V k, std::size_t i) {
    std::size_t j = i;
    U16 out;
    int digits = 0;
    if (k[i] == u'+') {
        if (k.substr(i + 1, 2) != u"81")
            return std::nullopt;
        j = i + 3;
        while (j < k.size() && (k[j] == u' ' || k[j] == u'-'))
            ++j;
        if (k.substr(j, 3) == u"(0)")
            j += 3;
        if (j < k.size() && k[j] == u'0')
            ++j;
        out = u"0";
        digits = 1;
    } else if (k[i] == u'(') {
        j = i + 1;
    }
    if (j >= k.size() || !isDigit(k[j]) || (digits == 0 && k[j] != u'0'))
        return std::nullopt;
    std::size_t end = j;
    while (j < k.size()) {
        if (isDigit(k[j])) {
            out += k[j++];
            end = j;
            if (++digits > 11)
                return std::nullopt;
            continue;
        }
        if (!isPhoneSeparator(k[j]) || digits >= 10)
            break;
        std::size_t s = j;
        while (s < k.size() && isPhoneSeparator(k[s]) && s - j < 3)
            ++s;
        if (s >= k.size() || !isDigit(k[s]))
            break;
        if (out.back() != u'-')
            out += u'-';
        j = s;
    }
    if (end < k.size() && isDigit(k[end]))
        return std::nullopt;
    if (digits < 10)
        return std::nullopt;
    return Found{i, end, out};
}

std::optional<Found> findPhone(V k) {
    for (std::size_t i = 0; i < k.size(); ++i) {
        const char16_t c = k[i];
        if (c != u'0' && c != u'+' && c != u'(')
            continue;
        if (i > 0 && (isDigit(k[i - 1]) || k[i - 1] == u'-'))
            continue;
        if (auto f = phoneAt(k, i))
            return f;
    }
    return std::nullopt;
}

// Words of a telephone label that may stand before a number inside a line.
constexpr std::array<V, 14> kTelWords = {u"携帯電話", u"電話番号", u"携帯",   u"電話",    u"TEL",
                                         u"Tel",      u"tel",      u"℡",      u"☎",       u"連絡先",
                                         u"Phone",    u"PHONE",    u"Mobile", u"ケータイ"};

// Widens a number's span over its label and brackets: "（携帯 080-…）", "TEL:03-…".
void widenPhone(V k, Found& f) {
    std::size_t b = f.begin;
    bool again = true;
    while (again && b > 0) {
        again = false;
        if (isSpace(k[b - 1]) || k[b - 1] == u':' || k[b - 1] == u'.') {
            --b;
            again = true;
            continue;
        }
        for (V w : kTelWords)
            if (b >= w.size() && k.substr(b - w.size(), w.size()) == w) {
                b -= w.size();
                again = true;
                break;
            }
    }
    std::size_t e = f.end;
    if (b > 0 && isOpenBracket(k[b - 1])) {
        std::size_t c = e;
        while (c < k.size() && k[c] != u')' && k[c] != u'）' && c - e < 12)
            ++c;
        if (c < k.size() && isCloseBracket(k[c])) {
            --b;
            e = c + 1;
        }
    }
    f.begin = b;
    f.end = e;
}

bool endsWithAny(V s, std::initializer_list<V> words) {
    for (V w : words)
        if (s.ends_with(w))
            return true;
    return false;
}

// Sentences: greetings, requests, notes. Addresses and names never end like this.
bool isSentence(V k) {
    constexpr std::array<V, 12> inside = {u"。",     u"ありがとう", u"お願い",     u"よろしく",
                                          u"宜しく", u"いたします", u"ございます", u"申し上げ",
                                          u"お世話", u"拝啓",       u"敬具",       u"致します"};
    if (containsAny(k, inside))
        return true;
    U16 t(k);
    while (!t.empty() && (t.back() == u'!' || t.back() == u'?' || t.back() == u'…' ||
                          t.back() == u'。' || isSpace(t.back())))
        t.pop_back();
    return endsWithAny(t, {u"ます", u"です", u"ました", u"ください", u"下さい", u"ません",
                           u"でした", u"します", u"ませ"});
}

// Lines a person skips: prices, dates and times, quantities, order data, the country.
bool isNoise(V k) {
    if (!hasLetter(k) && !hasDigit(k))
        return true;
    if (k == u"日本" || k == u"日本国" || k == u"Japan" || k == u"JAPAN" || k == u"japan")
        return true;
    if (isSentence(k))
        return true;
    constexpr std::array<V, 24> words = {
        u"注文",     u"商品",       u"数量",   u"金額",     u"合計",     u"小計",
        u"送料",     u"手数料",     u"税込",   u"税抜",     u"消費税",   u"支払",
        u"決済",     u"振込",       u"代引",   u"代金引換", u"ポイント", u"クーポン",
        u"配送方法", u"問い合わせ", u"問合せ", u"指定なし", u"時間帯",   u"午前中"};
    if (containsAny(k, words))
        return true;
    for (std::size_t i = 0; i < k.size(); ++i) {
        const char16_t c = k[i];
        const bool digitBefore = i > 0 && isDigit(k[i - 1]);
        const bool digitAfter = i + 1 < k.size() && isDigit(k[i + 1]);
        if ((c == u'¥' || c == u'￥' || c == u'\\') && digitAfter)
            return true;
        if (digitBefore && (c == u'円' || c == u'個' || c == u'点' || c == u'枚' || c == u'時'))
            return true;
        if (c == u'×' && (digitAfter || (i + 2 < k.size() && isDigit(k[i + 2]))))
            return true;
        if (digitBefore && digitAfter && c == u':')
            return true;
        if (c == u',' && isThousandsComma(k, i))
            return true;
        if (c == u'曜' && i > 0 && V(u"月火水木金土日").find(k[i - 1]) != V::npos)
            return true;
        if (digitBefore && c == u'月' && digitAfter)
            return true;
    }
    // 2024/05/30, 2024-06-01, 2024年
    for (std::size_t i = 0; i + 4 < k.size(); ++i)
        if (isDigit(k[i]) && isDigit(k[i + 1]) && isDigit(k[i + 2]) && isDigit(k[i + 3]) &&
            (k[i + 4] == u'/' || k[i + 4] == u'年' || k[i + 4] == u'.') &&
            (i == 0 || !isDigit(k[i - 1])))
            return true;
    if (contains(k, u"番号") && !contains(k, u"部屋番号"))
        return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Addresses

constexpr std::array<V, 44> kBuildingWords = {u"ビル",       u"ﾋﾞﾙ",
                                              u"マンション", u"ﾏﾝｼｮﾝ",
                                              u"ハイツ",     u"ﾊｲﾂ",
                                              u"コーポ",     u"ｺｰﾎﾟ",
                                              u"アパート",   u"レジデンス",
                                              u"タワー",     u"ハウス",
                                              u"メゾン",     u"ﾒｿﾞﾝ",
                                              u"カーサ",     u"パレス",
                                              u"ヒルズ",     u"プラザ",
                                              u"コート",     u"テラス",
                                              u"ガーデン",   u"ヴィラ",
                                              u"ビラ",       u"荘",
                                              u"寮",         u"会館",
                                              u"団地",       u"棟",
                                              u"センター",   u"スクエア",
                                              u"ハイム",     u"シャトー",
                                              u"ドミール",   u"フラット",
                                              u"住宅",       u"ヴィレッジ",
                                              u"ビレッジ",   u"レジデンシャル",
                                              u"キャッスル", u"グラン",
                                              u"ペンション", u"ホテル",
                                              u"旅館",       u"ロッジ"};

// Position of the first building word, or npos.
std::size_t buildingWordAt(V k) {
    std::size_t best = npos;
    for (V w : kBuildingWords) {
        const std::size_t p = k.find(w);
        if (p != V::npos && p < best)
            best = p;
    }
    return best;
}

bool isKanjiNumeral(char16_t c) {
    return V(u"一二三四五六七八九十〇").find(c) != V::npos;
}

// A room or floor on its own: "1203", "#305", "18F", "30階", "1505号室", "3-201", "A-101".
bool isUnit(V t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == u'#' || isLatin(t[i])))
        ++i;
    if (i < t.size() && t[i] == u'-')
        ++i;
    const std::size_t d = i;
    while (i < t.size() && (isDigit(t[i]) || t[i] == u'-'))
        ++i;
    if (i == d)
        return false;
    const V rest = t.substr(i);
    return rest.empty() || rest == u"F" || rest == u"f" || rest == u"階" || rest == u"号室" ||
           rest == u"号" || rest == u"室";
}

// Where a street number is in a token: a digit, or a kanji numeral before 丁目/番.
std::size_t streetNumberAt(V t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (isDigit(t[i]))
            return i;
        if (isKanjiNumeral(t[i])) {
            std::size_t j = i;
            while (j < t.size() && isKanjiNumeral(t[j]))
                ++j;
            const V after = t.substr(j);
            // 一番町, 二番丁: names of towns, not numbers
            if (after.starts_with(u"丁目") ||
                (after.starts_with(u"番") && !after.starts_with(u"番町") &&
                 !after.starts_with(u"番丁")))
                return i;
        }
    }
    return npos;
}

// A floor or room with its mark: "18F", "30階", "1505号室", "#305", "A-101".
bool isRoom(V t) {
    return isUnit(t) && !t.empty() && (!isDigit(t[0]) || !isDigit(t.back()));
}

// A token that holds the street number (and not only a building's floor or room).
bool isStreetToken(V t) {
    const std::size_t n = streetNumberAt(t);
    if (n == npos || isRoom(t))
        return false;
    const std::size_t b = buildingWordAt(t);
    return b == npos || n < b;
}

bool continuesStreet(V prev, V next) {
    return endsWithAny(prev, {u"丁目", u"番地", u"番", u"の", u"-"}) && !next.empty() &&
           (isDigit(next[0]) || isKanjiNumeral(next[0])) && buildingWordAt(next) == npos;
}

bool hasAddressWord(V k);

// The longest run of katakana in a word.
std::size_t katakanaRun(V t) {
    std::size_t best = 0, run = 0;
    for (char16_t c : t) {
        run = (c >= 0x30A1 && c <= 0x30FC) || (c >= 0xFF66 && c <= 0xFF9F) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

struct StreetSplit {
    bool street = false;
    std::size_t headEnd = 0;      // end of the street number
    std::size_t tailStart = npos; // start of what follows it after a space
    std::size_t streetStart = 0;  // start of the word holding the street number
};

// Splits an address line after its street number: "…芝公園4-2-8 芝公園レジデンス1203".
StreetSplit splitStreet(V k) {
    const auto toks = tokens(k);
    StreetSplit s;
    for (std::size_t j = 0; j < toks.size(); ++j) {
        const V t = k.substr(toks[j].first, toks[j].second - toks[j].first);
        if (!isStreetToken(t))
            continue;
        // "ハイツ博多 203", "パークサイド栄 1201": the room of a building written first, as
        // abroad; town names are seldom katakana words or end in Latin letters, buildings' are.
        if (j > 0 && isUnit(t)) {
            const V before = k.substr(toks[j - 1].first, toks[j - 1].second - toks[j - 1].first);
            if (buildingWordAt(before) != npos || isLatin(before.back()) ||
                (katakanaRun(before) >= 3 && !hasAddressWord(before)))
                continue;
        }
        s.streetStart = toks[j].first;
        while (j + 1 < toks.size() &&
               continuesStreet(k.substr(toks[j].first, toks[j].second - toks[j].first),
                               k.substr(toks[j + 1].first, toks[j + 1].second - toks[j + 1].first)))
            ++j;
        s.street = true;
        s.headEnd = toks[j].second;
        if (j + 1 < toks.size())
            s.tailStart = toks[j + 1].first;
        return s;
    }
    return s;
}

bool isBuildingLine(V k) {
    if (splitStreet(k).street)
        return false;
    if (buildingWordAt(k) != npos)
        return true;
    const auto toks = tokens(k);
    return !toks.empty() && std::all_of(toks.begin(), toks.end(), [&](auto t) {
        const V tok = k.substr(t.first, t.second - t.first);
        return isUnit(tok) || (!hasDigit(tok) && hasLetter(tok));
    }) && std::any_of(toks.begin(), toks.end(), [&](auto t) {
        return isUnit(k.substr(t.first, t.second - t.first));
    });
}

// Words of the municipality and below; a line holding one continues an address.
bool hasAddressWord(V k) {
    constexpr std::array<V, 10> words = {u"市",   u"区",   u"町", u"村", u"郡",
                                         u"丁目", u"番地", u"字", u"通", u"条"};
    return containsAny(k, words);
}

// Names of places above the street, in any order: "名古屋市中区 愛知県", "博多区".
bool isRegion(V k) {
    const auto toks = tokens(k);
    return !toks.empty() && !hasDigit(k) && std::all_of(toks.begin(), toks.end(), [&](auto t) {
        const V tok = k.substr(t.first, t.second - t.first);
        return tok.size() >= 2 &&
               (startsWithPrefecture(tok) || endsWithAny(tok, {u"市", u"区", u"郡"}) ||
                (endsWithAny(tok, {u"町", u"村"}) &&
                 hasAddressWord(tok.substr(0, tok.size() - 1))));
    });
}

// An address that already names its town's municipality or prefecture.
bool namesPlace(V k) {
    return startsWithPrefecture(k) || k.find_first_of(u"市区郡") != V::npos;
}

bool isAddressLike(V k) {
    if (startsWithPrefecture(k))
        return true;
    if (splitStreet(k).street && std::any_of(k.begin(), k.end(), isKanji))
        return true;
    const std::size_t shi = k.find_first_of(u"市区郡");
    return shi != V::npos && shi > 0 && shi + 1 < k.size() && hasAddressWord(k.substr(shi + 1));
}

// ---------------------------------------------------------------------------------------------
// Names

// "ｻﾏ": exports in half-width kana write the honorific so too.
constexpr std::array<V, 8> kHonorifics = {u"御中", u"様",   u"さま", u"殿",
                                          u"さん", u"宛て", u"宛",   u"ｻﾏ"};

std::size_t honorificLength(V t) {
    for (V h : kHonorifics)
        if (t.ends_with(h) && !t.ends_with(u"様方"))
            return h.size();
    return 0;
}

bool isKanaOnly(V k) {
    bool any = false;
    for (char16_t c : k) {
        if (isKana(c))
            any = true;
        else if (!isSpace(c))
            return false;
    }
    return any;
}

bool isCompanyLike(V k) {
    constexpr std::array<V, 22> words = {
        u"株式会社", u"有限会社", u"合同会社", u"合資会社",   u"合名会社", u"(株)",
        u"(有)",     u"㈱",       u"㈲",       u"法人",       u"事務所",   u"商店",
        u"商会",     u"工房",     u"病院",     u"クリニック", u"医院",     u"協会",
        u"組合",     u"支店",     u"営業所",   u"研究所"};
    if (containsAny(k, words))
        return true;
    return endsWithAny(k, {u"部", u"課", u"室", u"係", u"店", u"支社", u"本社"}) &&
           k.size() <= 12 && !hasDigit(k);
}

bool isNameChar(char16_t c) {
    return isKanji(c) || isKana(c) || isLatin(c) || isSpace(c) || c == u'.' || c == u'&' ||
           c == u'・' || isOpenBracket(c) || isCloseBracket(c);
}

bool isNameLike(V k) {
    if (k.empty() || k.size() > 30 || !hasLetter(k) || startsWithPrefecture(k))
        return false;
    if (!std::all_of(k.begin(), k.end(), isNameChar))
        return false;
    return !contains(k, u"丁目") && !contains(k, u"番地");
}

// A token that may stand in a name before 様: no number, no ward or county.
bool isNameToken(V t) {
    return !hasDigit(t) && !startsWithPrefecture(t) && t.find_first_of(u"区郡") == V::npos &&
           !contains(t, u"丁目") && !contains(t, u"番地") && !contains(t, u"〒");
}

// Without the honorific, a reading in brackets and the spaces around.
U16 cleanName(const Text& t) {
    U16 raw = t.raw;
    U16 key = t.key;
    // drop bracketed readings
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (!isOpenBracket(key[i]))
            continue;
        std::size_t j = i + 1;
        while (j < key.size() && !isCloseBracket(key[j]))
            ++j;
        if (j >= key.size())
            break;
        if (isKanaOnly(V(key).substr(i + 1, j - i - 1))) {
            raw.erase(i, j - i + 1);
            key.erase(i, j - i + 1);
            --i;
        }
    }
    // "株式会社… 製造部 ご担当 小西": the word that says who the person is, not a name.
    const auto toks = tokens(key);
    for (std::size_t j = toks.size(); j-- > 1;) {
        U16 w = key.substr(toks[j - 1].first, toks[j - 1].second - toks[j - 1].first);
        while (!w.empty() && w.back() == u':')
            w.pop_back();
        if (w == u"担当" || w == u"ご担当" || w == u"担当者" || w == u"ご担当者") {
            raw.erase(toks[j - 1].first, toks[j].first - toks[j - 1].first);
            key.erase(toks[j - 1].first, toks[j].first - toks[j - 1].first);
        }
    }
    Text c = trimmed(Text{raw, key});
    for (;;) {
        const std::size_t h = honorificLength(c.key);
        if (h == 0 || h == c.size())
            break;
        c = trimmed(c.sub(0, c.size() - h));
    }
    return c.raw;
}

// ---------------------------------------------------------------------------------------------
// The reader

enum class Kind : std::uint8_t { Zip, Tel, Name, Address, Company, SameAs };

struct Item {
    Kind kind;
    Text text;
    int score = 0;
    int para = 0;
    int line = 0;
    bool building = false; // an address piece that goes to the second line
    bool onchu = false;    // a name with 御中: a company or office
};

struct Block {
    std::vector<Item> items;
    bool addrStarted = false;
    bool addrComplete = false;
    int lastAddrLine = -10;
    int lastAddrPiece = -10;
    bool closed = false;      // its record is complete; what follows is another party's
    int placePara = -1;       // the paragraph of its last postal code or address
    bool placeNamed = false;  // its address names a municipality or prefecture
    bool streetFirst = false; // the street number came before any of them, as abroad

    bool has(Kind k) const {
        return std::any_of(items.begin(), items.end(), [&](const Item& i) { return i.kind == k; });
    }
};

constexpr int kLabelled = 100;
constexpr int kHonorific = 90;
constexpr int kBlockLabelled = 80;
constexpr int kUnlabelled = 40;
constexpr int kKana = 10;
constexpr int kAside = 50; // a name with 様 away from the address

class Reader {
public:
    void feed(V line);
    OrderReading finish();

private:
    Block& block(Blk b) { return m_blocks[static_cast<std::size_t>(b)]; }
    void add(Blk b, Item item);
    void push(Blk b, Item item);
    Blk route(Blk b, Kind kind, const Text& t, bool building);
    void addAddress(Blk b, const Text& t, bool building);
    void feedCells(const std::vector<Text>& cells);
    bool blockColumns(const std::vector<Text>& all, const std::vector<Text>& cells);
    void feedCore(const Text& line);
    void labelled(Blk b, Fld f, const Text& value, bool fromHeader);
    void unlabelled(Blk b, const Text& value, int nameScore);
    void piece(Blk b, const Text& p, int nameScore);
    bool takeZip(Blk b, Text& p);
    bool header(const Text& core);
    void sentence(const Text& line);
    Block chosen() const;

    std::array<Block, 4> m_blocks;
    Blk m_current = Blk::None;
    int m_para = 0;
    int m_line = 0;
    int m_piece = 0; // pieces of values looked at, to tell what stood right before
    Fld m_pending = Fld::None;
    bool m_pendingSoft = false; // the label stood alone: its value may follow a blank line
    Blk m_pendingBlk = Blk::None;
    std::vector<Label> m_columns;    // header row of a spreadsheet copy
    std::vector<Blk> m_blockColumns; // blocks side by side, one column each
};

// One record per block: a postal code or an address in a new paragraph after a complete one
// (code, street number and name) belongs to someone else: the writer's signature under a
// hand-typed mail, the second of several recipients (the first is the one to print).
Blk Reader::route(Blk b, Kind kind, const Text& t, bool building) {
    Block& bl = block(b);
    if (b == Blk::Other)
        return b;
    if (!bl.closed && bl.addrComplete && bl.has(Kind::Zip) && bl.has(Kind::Name) &&
        m_para != bl.placePara &&
        (kind == Kind::Zip || (kind == Kind::Address && !building && isAddressLike(t.key))))
        bl.closed = true;
    return bl.closed ? Blk::Other : b;
}

void Reader::add(Blk b, Item item) {
    push(route(b, item.kind, item.text, item.building), std::move(item));
}

void Reader::push(Blk b, Item item) {
    if (item.kind == Kind::Zip || item.kind == Kind::Address)
        block(b).placePara = m_para;
    item.para = m_para;
    item.line = m_line;
    block(b).items.push_back(std::move(item));
}

void Reader::addAddress(Blk b, const Text& t, bool building) {
    b = route(b, Kind::Address, t, building);
    Block& bl = block(b);
    const bool street = splitStreet(t.key).street;
    // below an address, even one without a number: "…穂高有明" / "ペンションあずみ野"
    if (!building && !street && bl.addrStarted && isBuildingLine(t.key) &&
        (bl.addrComplete || !isAddressLike(t.key)))
        building = true;
    bl.addrStarted = true;
    bl.streetFirst |= street && !building && !bl.placeNamed && !namesPlace(t.key);
    bl.addrComplete |= street && !building;
    bl.placeNamed |= !building && namesPlace(t.key);
    bl.lastAddrLine = m_line;
    bl.lastAddrPiece = m_piece;
    push(b, Item{Kind::Address, t, 0, 0, 0, building});
}

// A value whose label said what it is.
void Reader::labelled(Blk b, Fld f, const Text& v, bool fromHeader) {
    switch (f) {
    case Fld::Zip:
        if (auto z = findZip(v.key, true)) {
            add(b, Item{Kind::Zip, makeText(z->value)});
            const Text rest = trimmed(v.sub(z->end));
            if (rest.size() > 0)
                unlabelled(b, rest, kUnlabelled);
        }
        return;
    case Fld::Tel:
        if (auto p = findPhone(v.key))
            add(b, Item{Kind::Tel, makeText(p->value)});
        return;
    case Fld::Name: {
        Text n = v;
        if (auto p = findPhone(n.key)) {
            widenPhone(n.key, *p);
            add(b, Item{Kind::Tel, makeText(p->value)});
            n = trimmed(Text{n.raw.substr(0, p->begin) + n.raw.substr(p->end),
                             n.key.substr(0, p->begin) + n.key.substr(p->end)});
        }
        if (fromHeader && !isNameLike(n.key) && honorificLength(n.key) == 0) {
            unlabelled(b, n, kUnlabelled);
            return;
        }
        if (n.size() > 0 && hasLetter(n.key))
            add(b, Item{Kind::Name, n, kLabelled});
        return;
    }
    case Fld::Address:
    case Fld::Building: {
        // "302号室 コスモ本郷, 本郷3-33-5, 文京区, 東京都": parts listed with commas, as abroad
        bool listed = false;
        for (std::size_t c = 0; c < v.size(); ++c)
            listed |= v.key[c] == u',' && !isThousandsComma(v.key, c);
        if (listed || (fromHeader && !isAddressLike(v.key) && !isBuildingLine(v.key))) {
            unlabelled(b, v, kUnlabelled);
            return;
        }
        Text a = v;
        if (auto z = findZip(a.key, false)) {
            add(b, Item{Kind::Zip, makeText(z->value)});
            a = trimmed(a.sub(z->end));
        }
        if (auto p = findPhone(a.key)) {
            widenPhone(a.key, *p);
            add(b, Item{Kind::Tel, makeText(p->value)});
            a = trimmed(a.sub(0, p->begin));
        }
        if (a.size() > 0 && !isNoise(a.key))
            addAddress(b, a, f == Fld::Building && !startsWithPrefecture(a.key));
        return;
    }
    case Fld::Company:
    case Fld::Dept:
        if (v.size() > 0 && hasLetter(v.key))
            add(b, Item{Kind::Company, v, kLabelled});
        return;
    case Fld::Kana:
    case Fld::Ignore:
        return;
    case Fld::None:
        unlabelled(b, v, kBlockLabelled);
        return;
    }
}

// A value without a label: what it is shows in its form.
// The text with [begin, end) replaced by one space.
Text cut(const Text& t, std::size_t begin, std::size_t end) {
    return trimmed(Text{t.raw.substr(0, begin) + u" " + t.raw.substr(end),
                        t.key.substr(0, begin) + u" " + t.key.substr(end)});
}

// A postal code at the start of a piece, after 〒 or standing as a word of its own: taken into
// the block and cut out of the piece.
bool Reader::takeZip(Blk b, Text& p) {
    auto z = findZip(p.key, false);
    if (!z)
        z = findZipToken(p.key);
    if (!z)
        return false;
    add(b, Item{Kind::Zip, makeText(z->value)});
    p = cut(p, z->begin, z->end);
    return true;
}

// A value without a label: what it is shows in its form.
void Reader::unlabelled(Blk b, const Text& value, int nameScore) {
    Text v = trimmed(value);
    if (v.size() == 0 || startsWithDate(v.key))
        return;
    if ((contains(v.key, u"同じ") || contains(v.key, u"同上")) && v.size() <= 20) {
        add(b, Item{Kind::SameAs, v});
        // "関 悟（ご注文者と同じ住所）": another name at the orderer's address
        const std::size_t open = v.key.find_first_of(u"([（");
        if (open != npos && open > 0 && isNameLike(trimmed(v.sub(0, open)).key))
            add(b, Item{Kind::Name, trimmed(v.sub(0, open)), kBlockLabelled});
        return;
    }
    // "090/1111/0000": a telephone number grouped by slashes, before the slashes split records
    for (std::size_t from = 0; auto p = findPhone(V(v.key).substr(from));) {
        p->begin += from;
        p->end += from;
        if (V(v.key).substr(p->begin, p->end - p->begin).find(u'/') == V::npos) {
            from = p->end;
            continue;
        }
        widenPhone(v.key, *p);
        add(b, Item{Kind::Tel, makeText(p->value)});
        v = cut(v, p->begin, p->end);
    }
    // One-line records separated by slashes, bars or commas.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= v.size(); ++i) {
        if (i < v.size() && V(u"/|｜、,").find(v.key[i]) == V::npos)
            continue;
        if (i < v.size() && v.key[i] == u',' && isThousandsComma(v.key, i))
            continue;
        Text p = trimmed(v.sub(start, i - start));
        start = i + 1;
        takeZip(b, p);
        while (auto ph = findPhone(p.key)) {
            widenPhone(p.key, *ph);
            add(b, Item{Kind::Tel, makeText(ph->value)});
            p = cut(p, ph->begin, ph->end);
        }
        piece(b, p, nameScore);
    }
}

void Reader::piece(Blk b, const Text& pc, int nameScore) {
    ++m_piece;
    Text p = pc;
    // leftovers of a removed number: "（）", "()"; "(株)" stays
    for (std::size_t i = 0; i < p.size(); ++i) {
        std::size_t j = i + 1;
        while (j < p.size() && isSpace(p.key[j]))
            ++j;
        if (isOpenBracket(p.key[i]) && j < p.size() && isCloseBracket(p.key[j]))
            p = trimmed(cut(p, i, j + 1));
    }
    const auto closes = [](V k) { return std::any_of(k.begin(), k.end(), isCloseBracket); };
    const auto opens = [](V k) { return std::any_of(k.begin(), k.end(), isOpenBracket); };
    while (p.size() > 0 && ((isOpenBracket(p.key[0]) && !closes(V(p.key).substr(1))) ||
                            isCloseBracket(p.key[0]) || p.key[0] == u':'))
        p = trimmed(p.sub(1));
    while (p.size() > 0 &&
           ((isCloseBracket(p.key.back()) && !opens(V(p.key).substr(0, p.size() - 1))) ||
            isOpenBracket(p.key.back()) || p.key.back() == u':'))
        p = trimmed(p.sub(0, p.size() - 1));
    if (p.size() == 0 || isNoise(p.key))
        return;
    Block& bl = block(b);
    const auto toks = tokens(p.key);
    auto tok = [&](std::size_t j) {
        return V(p.key).substr(toks[j].first, toks[j].second - toks[j].first);
    };

    // A name ends with an honorific: "…4-2-8 山田 太郎 様".
    for (std::size_t h = toks.size(); h-- > 0;) {
        if (honorificLength(tok(h)) == 0)
            continue;
        std::size_t j = h;
        if (!isNameToken(tok(h)))
            break;
        while (j > 0 && isNameToken(tok(j - 1)))
            --j;
        // "鈴木方 田村 翔 様": in care of someone, part of the address. A family name may end
        // with 方 too (緒方), so a bare 方 needs a whole name after it.
        std::optional<std::size_t> careOf;
        const std::size_t names = h - j + (honorificLength(tok(h)) == tok(h).size() ? 0 : 1);
        if (j < h && (endsWithAny(tok(j), {u"様方", u"気付"}) ||
                      (tok(j).ends_with(u"方") && names >= 3 && tok(j).size() >= 2)))
            careOf = j++;
        const Text name = p.sub(toks[j].first, toks[h].second - toks[j].first);
        const std::size_t before = careOf ? toks[*careOf].first : toks[j].first;
        if (before > 0)
            piece(b, trimmed(p.sub(0, before)), nameScore);
        if (careOf)
            addAddress(b, p.sub(toks[*careOf].first, toks[*careOf].second - toks[*careOf].first),
                       true);
        add(b, Item{Kind::Name, name, std::max(kHonorific, nameScore), 0, 0, false,
                    tok(h).ends_with(u"御中")});
        if (toks[h].second < p.size())
            piece(b, trimmed(p.sub(toks[h].second)), nameScore);
        return;
    }

    // "田中様方", "山田気付": in care of someone, part of the address.
    if (endsWithAny(p.key, {u"様方", u"気付", u"方"}) && bl.addrStarted && isNameLike(p.key)) {
        addAddress(b, p, true);
        return;
    }
    if (isAddressLike(p.key)) {
        // A name may stand before or after the address on the same line.
        std::size_t first = 0, last = toks.size();
        while (first < toks.size() && isNameLike(tok(first)) && !isAddressLike(tok(first)) &&
               !hasAddressWord(tok(first)) && buildingWordAt(tok(first)) == npos)
            ++first;
        if (first > 0 && first < toks.size() && startsWithPrefecture(tok(first))) {
            add(b, Item{Kind::Name, trimmed(p.sub(0, toks[first].first)), nameScore + 15});
            p = p.sub(toks[first].first);
            return piece(b, p, nameScore);
        }
        const StreetSplit s = splitStreet(p.key);
        if (s.street && s.tailStart != npos) {
            while (last > 0 && toks[last - 1].first >= s.tailStart && isNameLike(tok(last - 1)) &&
                   buildingWordAt(tok(last - 1)) == npos && !hasAddressWord(tok(last - 1)))
                --last;
            if (last < toks.size()) {
                add(b, Item{Kind::Name, trimmed(p.sub(toks[last].first)), nameScore + 15});
                p = trimmed(p.sub(0, toks[last].first));
            }
        }
        addAddress(b, p, false);
        return;
    }
    // "博多駅前3-2-1, 博多区, 福岡市": the places above a street told first, as abroad.
    if (bl.streetFirst && bl.lastAddrPiece == m_piece - 1 && isRegion(p.key)) {
        addAddress(b, p, false);
        return;
    }
    if (isUnit(p.key)) {
        // A bare number or room right after the address continues it ("4-2-8", "1203").
        if (bl.addrStarted && bl.lastAddrPiece == m_piece - 1)
            addAddress(b, p, false);
        return;
    }
    if (isBuildingLine(p.key) || (bl.addrStarted && hasDigit(p.key) && hasLetter(p.key))) {
        addAddress(b, p, false);
        return;
    }
    if (isCompanyLike(p.key) && isNameLike(p.key)) {
        add(b, Item{Kind::Company, p, 0});
        return;
    }
    if (isKanaOnly(p.key)) {
        add(b, Item{Kind::Name, p, kKana});
        return;
    }
    if (isNameLike(p.key)) {
        if (bl.addrStarted && !bl.addrComplete && bl.lastAddrLine >= m_line - 1 &&
            hasAddressWord(p.key)) {
            addAddress(b, p, false);
            return;
        }
        int score = nameScore;
        const bool spaced = tokens(p.key).size() >= 2;
        if (spaced && p.size() <= 12)
            score += 5;
        if (!spaced && p.size() > 8)
            score -= 15;
        add(b, Item{Kind::Name, p, score});
    }
}

// A line that is only a label: a block's heading, or a field whose value follows below.
bool Reader::header(const Text& core) {
    const U16 k = labelKey(core.key);
    Label l;
    const std::size_t n = k.empty() ? 0 : chainLabel(k, l);
    if (n == 0 || !l.any())
        return false;
    if (n != k.size()) {
        // "お届け先２" (one of several), "送り先は" (a message going on with the address).
        const V rest = V(k).substr(n);
        const bool numbered = std::all_of(rest.begin(), rest.end(), [](char16_t c) {
            return isDigit(c) || (c >= u'①' && c <= u'⑳') || isOpenBracket(c) || isCloseBracket(c);
        });
        const bool particle = rest == u"は" || rest == u"へ" || rest == u"に" || rest == u"まで";
        if (l.blk == Blk::None || l.fld != Fld::None || !(numbered || particle))
            return false;
    }
    if (l.blk != Blk::None && l.fld != Fld::Ignore)
        m_current = l.blk;
    else if (l.fld == Fld::Ignore)
        m_current = Blk::Other;
    ++m_para;
    if (l.fld != Fld::None && l.fld != Fld::Ignore) {
        m_pending = l.fld;
        m_pendingBlk = l.blk != Blk::None ? l.blk : m_current;
    }
    return true;
}

// A row split into its cells, trimmed, without the quotes round a cell; a separator inside
// quotes is part of the cell. Commas that group thousands do not split.
std::vector<Text> splitCells(const Text& line, char16_t sep) {
    std::vector<Text> cells;
    std::size_t s = 0;
    bool quoted = false;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size()) {
            const char16_t c = sep == u'\t' ? line.raw[i] : line.key[i];
            if (line.key[i] == u'"')
                quoted = !quoted;
            if (quoted || c != sep || (sep == u',' && isThousandsComma(line.key, i)))
                continue;
        }
        Text c = trimmed(line.sub(s, i - s));
        if (c.size() >= 2 && c.key.front() == u'"' && c.key.back() == u'"')
            c = trimmed(c.sub(1, c.size() - 2));
        while (c.size() > 0 && (c.key[0] == u':' || c.key[0] == u'='))
            c = trimmed(c.sub(1));
        cells.push_back(c);
        s = i + 1;
    }
    return cells;
}

// Blocks side by side in a sheet: a row naming them ("<tab>ご注文者<tab>お届け先"), then rows
// of a field's label and each block's value in its column.
bool Reader::blockColumns(const std::vector<Text>& all, const std::vector<Text>& cells) {
    std::vector<Blk> blocks;
    for (const Text& c : cells) {
        const U16 k = labelKey(c.key);
        Label l;
        if (k.empty() || chainLabel(k, l) != k.size() || l.blk == Blk::None || l.fld != Fld::None)
            break;
        blocks.push_back(l.blk);
    }
    if (blocks.size() >= 2 && blocks.size() == cells.size()) {
        m_blockColumns = std::move(blocks);
        return true;
    }
    const std::size_t n = m_blockColumns.size();
    if (n == 0 || cells.empty())
        return false;
    const std::vector<Text>& row = all.size() == n + 1 ? all : cells;
    const U16 k = labelKey(row[0].key);
    Label l;
    if (row.size() != n + 1 || k.empty() || chainLabel(k, l) != k.size() || l.fld == Fld::None)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        labelled(m_blockColumns[i], l.fld, row[i + 1], false);
    return true;
}

void Reader::feedCells(const std::vector<Text>& cells) {
    std::vector<Label> labels;
    int known = 0;
    for (const Text& c : cells) {
        const U16 k = labelKey(c.key);
        Label l;
        if (!k.empty() && chainLabel(k, l) == k.size() && l.any())
            ++known;
        labels.push_back(l);
    }
    if (known * 2 >= static_cast<int>(cells.size()) && known >= 2) {
        // "お届け先名 〒 住所": a column without a block belongs to the one before it.
        for (std::size_t i = 1; i < labels.size(); ++i)
            if (labels[i].blk == Blk::None)
                labels[i].blk = labels[i - 1].blk;
        m_columns = std::move(labels);
        return;
    }
    const bool byHeader = m_columns.size() == cells.size();
    ++m_para; // each row is a record of its own
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Label l = byHeader ? m_columns[i] : Label{};
        const Blk b = l.blk != Blk::None ? l.blk : m_current;
        if (l.fld != Fld::None)
            labelled(b, l.fld, cells[i], false);
        else
            unlabelled(b, cells[i], kUnlabelled);
    }
}

void Reader::feed(V rawLine) {
    // "| お名前 | 平野 真央 |": a table copied from a page or a wiki; its bars are cells' edges.
    const Text bars =
        rawLine.find_first_of(u"|｜") != V::npos ? trimmed(makeText(rawLine)) : Text{};
    if (bars.size() >= 3 && bars.key.front() == u'|' && bars.key.back() == u'|') {
        U16 cells(V(bars.raw).substr(1, bars.size() - 2));
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (bars.key[i + 1] == u'|')
                cells[i] = u'\t';
        if (cells.find(u'\t') != U16::npos)
            return feed(cells);
    }
    ++m_line;
    const Text line = trimmed(makeText(rawLine));
    if (line.size() == 0) {
        ++m_para;
        // A web form pasted with blank lines between a label and its value.
        if (!m_pendingSoft)
            m_pending = Fld::None;
        m_pendingSoft = false;
        return;
    }
    if (contains(line.key, u"@") || contains(line.key, u"http") || contains(line.key, u"www."))
        return;

    // Spreadsheet rows and tab-aligned "項目<tab>値".
    if (rawLine.find(u'\t') != V::npos) {
        const std::vector<Text> all = splitCells(makeText(rawLine), u'\t');
        std::vector<Text> cells;
        for (const Text& c : all)
            if (c.size() > 0)
                cells.push_back(c);
        if (blockColumns(all, cells))
            return;
        // A chat history saved as text: "14:04<tab>sender<tab>message"; the message is the line.
        if (cells.size() >= 3 && isClock(cells[0].key)) {
            feedCore(trimmed(
                makeText(V(rawLine).substr(rawLine.find(u'\t', rawLine.find(u'\t') + 1) + 1))));
            return;
        }
        if (!m_columns.empty() && all.size() == m_columns.size()) {
            feedCells(all); // an empty cell keeps the columns in place
            return;
        }
        if (cells.size() >= 3 || (cells.size() == 2 && !m_columns.empty())) {
            feedCells(cells);
            return;
        }
        if (cells.size() == 2) {
            const U16 k = labelKey(cells[0].key);
            Label l;
            if (chainLabel(k, l) == k.size() && l.any()) {
                if (l.blk != Blk::None && l.fld != Fld::Ignore)
                    m_current = l.blk;
                labelled(l.blk != Blk::None ? l.blk : m_current, l.fld, cells[1], false);
                return;
            }
        }
    }

    // Comma-separated rows: "久保 美紀,1050011,東京都…", quoted or not; not a labelled value
    // that lists its parts with commas ("Address: 302号室 コスモ本郷, 本郷3-33-5, 文京区").
    if (const std::size_t colon = line.key.find(u':');
        colon == npos || colon > line.key.find(u',') ||
        !lenientLabel(labelKey(V(line.key).substr(0, colon))).any()) {
        const std::vector<Text> cells = splitCells(line, u',');
        const auto filled =
            std::count_if(cells.begin(), cells.end(), [](const Text& c) { return c.size() > 0; });
        const bool quoted = line.key.front() == u'"';
        if (cells.size() >= 3 &&
            (filled == static_cast<std::ptrdiff_t>(cells.size()) || (quoted && filled >= 3) ||
             (!m_columns.empty() && cells.size() == m_columns.size()))) {
            feedCells(cells);
            return;
        }
    }
    feedCore(line);
}

void Reader::feedCore(const Text& line) {
    // Decoration at the start ("■", "◎", "・"), and at the end for a heading.
    std::size_t b = 0;
    while (b < line.size() && (isDecoration(line.key[b]) || isSpace(line.key[b])))
        ++b;
    Text core = line.sub(b);
    std::size_t e = core.size();
    while (e > 0 && (isDecoration(core.key[e - 1]) || isSpace(core.key[e - 1])))
        --e;
    if (e == 0) {
        ++m_para;
        return;
    }
    const Text heading = core.sub(0, e);
    if (header(heading) ||
        (heading.key.find_first_of(u"必任*※r") != npos && header(withoutFormMarks(heading)))) {
        m_pendingSoft = true;
        return;
    }

    // "項目：値", "[項目] 値", "項目 値".
    Label l;
    std::size_t valueAt = npos;
    bool sure = false;
    if (isOpenBracket(core.key[0])) {
        std::size_t c = 1;
        while (c < core.size() && !isCloseBracket(core.key[c]) && c < 20)
            ++c;
        if (c < core.size() && isCloseBracket(core.key[c]) &&
            !hasDigit(V(core.key).substr(1, c - 1))) {
            l = lenientLabel(labelKey(V(core.key).substr(1, c - 1)));
            if (l.any()) {
                valueAt = c + 1;
                sure = true;
            } else {
                l = {};
            }
        }
    }
    if (valueAt == npos) {
        const std::size_t colon = core.key.find_first_of(u":");
        if (colon != npos && colon > 0 && colon <= 24) {
            const U16 k = labelKey(V(core.key).substr(0, colon));
            const bool digitsInLabel = std::any_of(k.begin(), k.end(), isDigit) &&
                                       !k.starts_with(u"住所") && !k.starts_with(u"address");
            if (!digitsInLabel) {
                l = lenientLabel(k);
                if (!l.any() && k.size() <= 12)
                    return; // a label the slip has no use for
                valueAt = colon + 1;
                sure = true;
            }
        }
    }
    if (valueAt == npos) {
        const U16 k = labelKey(core.key);
        // The chain over the key without spaces would run into the value; walk the key itself.
        U16 lower;
        for (char16_t c : core.key)
            lower += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
        Label cl;
        const std::size_t n = chainLabel(lower, cl);
        if (n > 0 && n < lower.size()) {
            const char16_t next = lower[n];
            const bool separated =
                isSpace(next) || next == u'=' || isArrow(next) || isCloseBracket(lower[n - 1]);
            const bool number = (cl.fld == Fld::Zip || cl.fld == Fld::Tel) &&
                                (isDigit(next) || next == u'+' || next == u'(' || next == u'〒');
            const bool zipMark = lower[n - 1] == u'〒';
            if ((separated || number || zipMark) && cl.any()) {
                l = cl;
                valueAt = zipMark ? n - 1 : n;
            }
        }
        (void)k;
    }

    if (valueAt != npos) {
        Text value = trimmed(core.sub(valueAt));
        while (value.size() > 0 &&
               (value.key[0] == u':' || value.key[0] == u'=' || isArrow(value.key[0])))
            value = trimmed(value.sub(1));
        if (l.blk != Blk::None && l.fld != Fld::Ignore)
            m_current = l.blk;
        const Blk blk = l.blk != Blk::None ? l.blk : m_current;
        if (value.size() == 0) {
            // "郵便番号：" with the value on the next line
            ++m_para;
            if (l.fld != Fld::None && l.fld != Fld::Ignore) {
                m_pending = l.fld;
                m_pendingSoft = false;
                m_pendingBlk = blk;
            } else if (l.fld == Fld::Ignore && l.blk == Blk::None && !sure) {
                m_current = Blk::Other;
            }
            return;
        }
        m_pending = Fld::None;
        // Several labels on one line: "お名前：服部 直子 ご住所：〒460-0002 …"
        for (std::size_t q = value.key.find(u':'); q != npos; q = value.key.find(u':', q + 1)) {
            std::size_t t = q;
            while (t > 0 && !isSpace(value.key[t - 1]))
                --t;
            const U16 k = labelKey(V(value.key).substr(t, q - t));
            Label next;
            if (t > 0 && !k.empty() && chainLabel(k, next) == k.size() && next.any()) {
                labelled(blk, l.fld, trimmed(value.sub(0, t)), false);
                feedCore(trimmed(value.sub(t)));
                return;
            }
        }
        labelled(blk, l.fld, value, false);
        return;
    }

    if (isSentence(line.key)) {
        constexpr std::array<V, 6> words = {u"お届け先", u"送付先", u"配送先",
                                            u"送り先",   u"発送先", u"届け先"};
        // "下記にお送りください": what follows is where to send, whatever stood before it
        const bool below =
            containsAny(line.key, std::array<V, 4>{u"下記", u"以下", u"こちら", u"次の"}) &&
            containsAny(line.key, std::array<V, 4>{u"送", u"届", u"発送", u"配送"});
        if (containsAny(line.key, words) || below)
            m_current = Blk::Recipient;
        sentence(line);
        ++m_para;
        return;
    }

    if (m_pending != Fld::None) {
        const Fld f = m_pending;
        m_pending = Fld::None;
        labelled(m_pendingBlk, f, line, true);
        return;
    }
    unlabelled(m_current, line, kUnlabelled);
}

// "お届け先は 〒573-0027 大阪府枚方市…2-1-20 の 岡田 美咲 さん宛でお願いします。電話は…です。":
// a hand-typed sentence that tells where to send. Only one that gives a postal code or an
// address is read (a shop's "お問い合わせは 03-… まで" is not); the words round the fields stay.
void Reader::sentence(const Text& line) {
    std::vector<Text> phones;
    bool located = false;
    for (std::size_t s = 0, i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line.key[i] != u'。')
            continue;
        Text c = trimmed(line.sub(s, i - s));
        s = i + 1;
        located |= takeZip(m_current, c);
        while (auto p = findPhone(c.key)) {
            phones.push_back(makeText(p->value));
            widenPhone(c.key, *p);
            c = cut(c, p->begin, p->end);
        }
        const auto toks = tokens(c.key);
        for (auto [tb, te] : toks) {
            if (!isAddressLike(V(c.key).substr(tb, te - tb)) ||
                !namesPlace(V(c.key).substr(tb, te - tb)))
                continue;
            // "お届け先は大阪府…": the address starts at its prefecture
            for (V pref : kPrefectures)
                if (const std::size_t at = V(c.key).substr(tb, te - tb).find(pref); at != V::npos) {
                    tb += at;
                    break;
                }
            Text rest = c.sub(tb);
            const StreetSplit st = splitStreet(rest.key);
            if (!st.street)
                break;
            // the street number may have the sentence glued to it: "…2-1-20の岡田…"
            std::size_t end = st.headEnd;
            if (const std::size_t d = rest.key.find_last_of(u"0123456789", end - 1); d != npos)
                end = d + 1;
            for (V unit : {u"丁目", u"番地", u"番", u"号"})
                if (V(rest.key).substr(end).starts_with(unit))
                    end += unit.size();
            addAddress(m_current, rest.sub(0, end), false);
            located = true;
            // "の 岡田 美咲 さん宛": the name up to its honorific
            Text after = trimmed(rest.sub(end));
            while (after.size() > 0 && V(u"の、,").find(after.key[0]) != V::npos)
                after = trimmed(after.sub(1));
            std::size_t h = npos;
            for (V w : kHonorifics)
                h = std::min(h, after.key.find(w));
            if (h != npos && h > 0) {
                const Text n = trimmed(after.sub(0, h));
                if (isNameLike(n.key) && n.size() <= 12)
                    add(m_current, Item{Kind::Name, n, kHonorific});
            }
            break;
        }
    }
    if (located)
        for (const Text& p : phones)
            add(m_current, Item{Kind::Tel, p});
}

Block Reader::chosen() const {
    const Block& recipient = m_blocks[static_cast<std::size_t>(Blk::Recipient)];
    const Block& none = m_blocks[static_cast<std::size_t>(Blk::None)];
    const Block& orderer = m_blocks[static_cast<std::size_t>(Blk::Orderer)];
    const Block& other = m_blocks[static_cast<std::size_t>(Blk::Other)];
    auto located = [](const Block& b) { return b.has(Kind::Zip) || b.has(Kind::Address); };
    if (recipient.has(Kind::SameAs) && !located(recipient)) {
        if (!recipient.has(Kind::Name))
            return orderer;
        Block merged;
        for (const Item& i : orderer.items)
            if (i.kind != Kind::Name && i.kind != Kind::Company)
                merged.items.push_back(i);
        for (const Item& i : recipient.items)
            if (i.kind == Kind::Name)
                merged.items.push_back(i);
        return merged;
    }
    if (recipient.has(Kind::Name) && !located(recipient) && located(none)) {
        // "お届け先名：…" after an address without a heading: one recipient, told in two parts.
        Block merged = none;
        for (Item i : recipient.items) {
            if (i.kind == Kind::Name)
                i.score += kLabelled;
            merged.items.push_back(std::move(i));
        }
        return merged;
    }
    if (located(recipient) || recipient.has(Kind::Name))
        return recipient;
    if (located(none))
        return none;
    if (!orderer.items.empty())
        return orderer;
    if (!none.items.empty())
        return none;
    return other;
}

std::string toSjis(V text) {
    std::string utf8;
    for (char16_t c : text)
        cp932::appendUtf8(utf8, c);
    return cp932::fromUtf8Lossy(utf8, nullptr);
}

OrderReading Reader::finish() {
    Block b = chosen();
    // "…4-1" / "新さっぽろアークシティ" / "デュオ2": a line between two lines of the address, the
    // lower one not starting a new address, is a building's name, not a person's.
    for (std::size_t k = 1; k + 1 < b.items.size(); ++k) {
        Item& i = b.items[k];
        const Item& prev = b.items[k - 1];
        const Item& next = b.items[k + 1];
        if (i.kind == Kind::Name && i.score < kHonorific && !i.onchu &&
            prev.kind == Kind::Address && prev.line == i.line - 1 && next.kind == Kind::Address &&
            next.line == i.line + 1 && !isAddressLike(next.text.key)) {
            i.kind = Kind::Address;
            i.building = true;
        }
    }
    U16 zip, tel, add1, name, prefecture;
    std::vector<U16> add2;
    // places above the street told after it: "錦2-14-7" / "名古屋市中区 愛知県"
    std::vector<U16> regions;
    bool complete = false;
    for (const Item& i : b.items) {
        if (i.kind == Kind::Zip && zip.empty())
            zip = i.text.raw;
        if (i.kind == Kind::Tel && tel.empty())
            tel = i.text.raw;
        if (i.kind != Kind::Address)
            continue;
        // A prefecture on a line of its own goes in front, wherever it stood.
        if (std::find(kPrefectures.begin(), kPrefectures.end(), V(i.text.key)) !=
            kPrefectures.end()) {
            if (prefecture.empty())
                prefecture = i.text.raw;
            continue;
        }
        if (complete && isRegion(i.text.key) && !namesPlace(makeText(add1).key)) {
            for (const auto& [tb, te] : tokens(i.text.raw))
                regions.push_back(i.text.raw.substr(tb, te - tb));
            continue;
        }
        if (complete || i.building) {
            add2.push_back(i.text.raw);
            continue;
        }
        const StreetSplit s = splitStreet(i.text.key);
        if (!s.street) {
            // A building named before its street, as abroad, is still the second line.
            if (add1.empty() && isBuildingLine(i.text.key) && !isAddressLike(i.text.key))
                add2.push_back(i.text.raw);
            else
                add1 += i.text.raw;
            continue;
        }
        // "ハイム中町 201 中町1-2-3 厚木市 神奈川県": one line told as abroad.
        Text head = i.text.sub(0, s.headEnd);
        const Text before = trimmed(i.text.sub(0, s.streetStart));
        if (add1.empty() && before.size() > 0 && isBuildingLine(before.key) &&
            !isAddressLike(before.key)) {
            add2.push_back(before.raw);
            head = i.text.sub(s.streetStart, s.headEnd - s.streetStart);
        }
        add1 += trimmed(head).raw;
        complete = true;
        if (s.tailStart == npos)
            continue;
        const Text tail = trimmed(i.text.sub(s.tailStart));
        if (isRegion(tail.key) && !namesPlace(makeText(add1).key))
            for (const auto& [tb, te] : tokens(tail.raw))
                regions.push_back(tail.raw.substr(tb, te - tb));
        else
            add2.push_back(tail.raw);
    }

    // Told from the smallest place up; written from the prefecture down.
    for (const U16& r : regions)
        add1.insert(0, r);
    if (!prefecture.empty() && !startsWithPrefecture(makeText(add1).key))
        add1 = prefecture + add1;

    // The name: a label's first, then one with 様, then the line standing by the address.
    std::vector<int> clusterParas;
    for (const Item& i : b.items)
        if (i.kind == Kind::Zip || i.kind == Kind::Address || i.kind == Kind::Tel)
            clusterParas.push_back(i.para);
    const Item* best = nullptr;
    int bestScore = 0;
    for (const Item& i : b.items) {
        if (i.kind != Kind::Name)
            continue;
        int score = i.score;
        const bool byTheAddress =
            std::find(clusterParas.begin(), clusterParas.end(), i.para) != clusterParas.end();
        // by the address a line is likelier the name, still not above one with 様
        if (score < kHonorific && byTheAddress)
            score = std::min(score + 20, kHonorific - 1);
        // "佐藤様" heading a mail greets its reader; the name by the address is the recipient.
        if (score >= kHonorific && score < kLabelled && !byTheAddress && !clusterParas.empty())
            score = kAside;
        if (score > bestScore) {
            best = &i;
            bestScore = score;
        }
    }
    // A company or office with no person named is the recipient itself.
    if (!best)
        for (const Item& i : b.items)
            if (i.kind == Kind::Company && name.empty())
                name = cleanName(i.text);
    if (best) {
        name = cleanName(best->text);
        // A family name alone on the line above a given name: "山田" / "太郎 様" is one name.
        const auto shortKanji = [](V k) {
            return !k.empty() && k.size() <= 4 && std::all_of(k.begin(), k.end(), isKanji);
        };
        // a given name may be written in hiragana: "佐々木" / "ひろみ"
        const auto shortHiragana = [](V k) {
            return !k.empty() && k.size() <= 5 && std::all_of(k.begin(), k.end(), [](char16_t c) {
                return c >= 0x3041 && c <= 0x3096;
            });
        };
        for (const Item& i : b.items) {
            if (i.kind != Kind::Name || i.para != best->para || !shortKanji(name))
                continue;
            const U16 other = cleanName(i.text);
            if (i.line == best->line - 1 && shortKanji(other))
                name = other + u' ' + name;
            else if (i.line == best->line + 1 && honorificLength(best->text.key) == 0 &&
                     (shortKanji(other) || shortHiragana(other)))
                name += u' ' + other;
        }
        U16 prefix;
        for (const Item& i : b.items) {
            const bool company = i.kind == Kind::Company || (i.kind == Kind::Name && i.onchu);
            if (!company || &i == best)
                continue;
            const bool near = (i.kind == Kind::Company && i.score >= kLabelled) ||
                              (i.para == best->para &&
                               (i.line < best->line || (i.line == best->line && &i < best)));
            if (!near || contains(name, i.text.raw))
                continue;
            prefix += cleanName(i.text);
            prefix += u' ';
        }
        name = prefix + name;
    }

    U16 add2Text;
    for (const U16& a : add2) {
        if (!add2Text.empty())
            add2Text += u' ';
        add2Text += a;
    }

    OrderReading r;
    r.fields.zip = toSjis(zip);
    r.fields.add1 = toSjis(add1);
    r.fields.add2 = toSjis(add2Text);
    r.fields.name = toSjis(name);
    r.fields.tel = toSjis(tel);
    if (zip.empty())
        r.missing.push_back(MissingField::Zip);
    if (add1.empty() && add2Text.empty())
        r.missing.push_back(MissingField::Address);
    if (name.empty())
        r.missing.push_back(MissingField::Name);
    if (tel.empty())
        r.missing.push_back(MissingField::Tel);
    return r;
}

} // namespace

OrderReading ReadOrderText(const std::vector<std::string>& lines) {
    Reader reader;
    for (const std::string& line : lines)
        reader.feed(cp932::toUtf16Lossy(line));
    return reader.finish();
}

std::string SmartGuidance(const OrderReading& reading) {
    if (reading.missing.empty())
        return cp932::fromUtf8("おまかせ転送しました。内容を確かめて下さい");
    std::string text;
    for (MissingField m : reading.missing) {
        if (!text.empty())
            text += "・";
        switch (m) {
        case MissingField::Zip:
            text += "郵便番号";
            break;
        case MissingField::Address:
            text += "おところ";
            break;
        case MissingField::Name:
            text += "おなまえ";
            break;
        case MissingField::Tel:
            text += "でんわ";
            break;
        }
    }
    return cp932::fromUtf8("おまかせ転送: " + text + "が見つかりませんでした。入力して下さい");
}

} // namespace transfer
