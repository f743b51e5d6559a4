/*
 * Maps the words a label is written with to the block it opens (recipient, orderer, other) and the
 * field it names, and reads a label key as a chain of those words. chainLabel walks the key, takes
 * the longest table word at each place from the buckets of wordsStartingWith, and folds each into
 * a Label with merge. lenientLabel uses that chain when it covers the whole key, and otherwise
 * falls back to substring lists. The table is spelled in lower-case ASCII with no spaces, so keys
 * should come from labelKey. The rest are small character tests and a cutter for required or
 * optional marks beside labels.
 */
#include "reader/vocabulary.h"

namespace transfer::reader {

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
    // gifts, ふるさと納税 and purchase orders
    {u"贈り先", Blk::Recipient, Fld::None},
    {u"お贈り先", Blk::Recipient, Fld::None},
    {u"ギフト送付先", Blk::Recipient, Fld::None},
    {u"返礼品送付先", Blk::Recipient, Fld::None},
    {u"返礼品の送付先", Blk::Recipient, Fld::None},
    {u"返礼品お届け先", Blk::Recipient, Fld::None},
    {u"受け取る人", Blk::Recipient, Fld::None},
    {u"受取る人", Blk::Recipient, Fld::None},
    {u"届ける人", Blk::Recipient, Fld::None},
    {u"納入場所", Blk::Recipient, Fld::None},
    {u"納入先", Blk::Recipient, Fld::None},
    {u"寄附者", Blk::Orderer, Fld::None},
    {u"寄付者", Blk::Orderer, Fld::None},
    {u"贈る人", Blk::Orderer, Fld::None},
    {u"贈り主", Blk::Orderer, Fld::None},
    {u"発注元", Blk::Orderer, Fld::None},
    {u"実家", Blk::Recipient, Fld::None},
    {u"ご実家", Blk::Recipient, Fld::None},
    {u"to", Blk::Recipient, Fld::None},
    {u"from", Blk::Orderer, Fld::None},
    {u"発注者", Blk::Orderer, Fld::None},
    {u"受取り人", Blk::Recipient, Fld::None},
    {u"納品先", Blk::Recipient, Fld::None},
    {u"納品場所", Blk::Recipient, Fld::None},
    // returns, exchanges, repairs and rentals go back to the shop or its centre
    {u"返送先", Blk::Recipient, Fld::None},
    {u"返却先", Blk::Recipient, Fld::None},
    {u"返品先", Blk::Recipient, Fld::None},
    {u"返品送付先", Blk::Recipient, Fld::None},
    // a move: the new place is the one to send to, the old one is someone else's now
    {u"転居先", Blk::Recipient, Fld::None},
    {u"引っ越し先", Blk::Recipient, Fld::None},
    {u"引越し先", Blk::Recipient, Fld::None},
    {u"新住所", Blk::Recipient, Fld::Address},
    {u"変更後", Blk::Recipient, Fld::None},
    {u"旧住所", Blk::Other, Fld::Address},
    {u"現住所", Blk::Other, Fld::Address},
    {u"変更前", Blk::Other, Fld::None},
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
    {u"送り元", Blk::Orderer, Fld::None},
    {u"出荷元", Blk::Orderer, Fld::None},
    {u"お客様", Blk::Orderer, Fld::None},
    {u"本社", Blk::Orderer, Fld::None},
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
    {u"lastname", Blk::None, Fld::Name},
    {u"familyname", Blk::None, Fld::Name},
    {u"surname", Blk::None, Fld::Name},
    {u"firstname", Blk::None, Fld::Given},
    {u"givenname", Blk::None, Fld::Given},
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
    {u"addr", Blk::None, Fld::Address},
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
    {u"apartment", Blk::None, Fld::Building},
    {u"suite", Blk::None, Fld::Building},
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
    {u"直通", Blk::None, Fld::Tel},
    {u"直通電話", Blk::None, Fld::Tel},
    {u"attn", Blk::None, Fld::Name},
    {u"attn.", Blk::None, Fld::Name},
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
    {u"店舗", Blk::None, Fld::Company},
    {u"店舗名", Blk::None, Fld::Company},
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
    // '/' and '・' are fillers too, so "tel/fax" or "氏名・フリガナ" chain as two words with the separator
    // skipped between them.
    constexpr V fillers = u"[]()<>{}【】［］（）＜＞「」『』〔〕《》〈〉・/_";
    return fillers.find(c) != V::npos;
}

// Joining words such as "お届け先の住所" or "お名前様". chainLabel takes them only after a table word has
// been read, so a key that starts with one does not chain at all.
constexpr std::array<V, 7> kFillerWords = {u"の", u"情報", u"欄", u"漢字", u"全角", u"半角", u"様"};

// The label key: ASCII lower case, spaces left out.
U16 labelKey(V key) {
    // isSpace treats every code unit up to U+0020 as space, so tabs and control characters are
    // dropped too. Only A–Z are lowered, so full-width letters must already be folded in the key.
    U16 out;
    for (char16_t c : key) {
        if (isSpace(c))
            continue;
        out += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    return out;
}

// The first word naming a block keeps it, and later words never change it. Words with Fld::None
// leave the field alone; otherwise the first field stays, and only a Kana word may replace it. So
// "お名前メール" stays Name, while "住所カナ" ends as Kana.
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
    // Built once, on the first call, as a function-local static. The 256 buckets are keyed by the
    // low byte, so 'お' (U+304A) and 'J' (U+004A) share bucket 0x4A. A bucket can therefore hold
    // words with other first characters, and chainLabel still checks starts_with.
    static const auto buckets = [] {
        std::array<std::vector<const Word*>, 256> b;
        for (const Word& w : kWords)
            b[w.text[0] & 0xFF].push_back(&w);
        return b;
    }();
    // The index is at most 255, so every character maps to a bucket that exists, though that
    // bucket may hold no word that fits.
    return buckets[c & 0xFF];
}

// Consumes label words and fillers from the start of a label key; returns how far it got
// (0 when no word was found).
std::size_t chainLabel(V k, Label& out) {
    // i is how far the chain has read. word records whether any table word was taken, since
    // fillers alone do not make a label.
    std::size_t i = 0;
    bool word = false;
    while (i < k.size()) {
        const Word* best = nullptr;
        // The longest match wins, so "電話番号" beats "電話" and "住所1" beats "住所". With the shorter
        // word, the leftover "番号" or "1" is no word and would end the chain early.
        for (const Word* w : wordsStartingWith(k[i]))
            if (k.substr(i).starts_with(w->text) && (!best || w->text.size() > best->text.size()))
                best = w;
        if (best) {
            merge(out, *best);
            i += best->text.size();
            word = true;
            continue;
        }
        // Brackets and separators are skipped anywhere, including before the first word, so
        // "【お届け先】" chains to its full length of 6.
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
        // Any other character ends the chain. Callers compare the returned length with the key's
        // size to learn whether the whole key was a label.
        if (!filler)
            break;
    }
    // Trailing fillers count in the length, but a key of fillers only, or an empty key, returns 0.
    return word ? i : 0;
}

// A label known to be one (it stood before a colon or in brackets): the chain, or else the
// words it contains.
Label lenientLabel(V k) {
    // First the strict chain, accepted only when it spans the whole key. "お届け先のご住所（マンション名まで）"
    // stops at "まで" and falls through. The fallback then finds お届け先 for the block and 住所 for the
    // field.
    Label l;
    if (chainLabel(k, l) == k.size() && l.any())
        return l;
    // The chain is reset here because the failed attempt may have filled in a partial block or
    // field.
    l = {};
    constexpr std::array<V, 20> recipient = {
        u"お届け先",   u"お届先", u"届け先", u"配送先", u"配達先", u"送付先",   u"送り先",
        u"発送先",     u"宛先",   u"受取人", u"納品先", u"shipto", u"shipping", u"贈り先",
        u"受け取る人", u"納入",   u"返送先", u"返却先", u"返品先", u"納品場所"};
    constexpr std::array<V, 20> orderer = {u"注文者",  u"注文主", u"購入者", u"請求先", u"依頼主",
                                           u"依頼人",  u"差出人", u"送り主", u"発送元", u"billto",
                                           u"billing", u"buyer",  u"寄附者", u"寄付者", u"贈る人",
                                           u"発注元",  u"送り元", u"お客様", u"ご登録", u"本社"};
    // The recipient list is tried first, so an unchainable key holding words from both lists, such
    // as "注文者とお届け先", counts as Recipient.
    if (containsAny(k, recipient))
        l.blk = Blk::Recipient;
    else if (containsAny(k, orderer))
        l.blk = Blk::Orderer;

    // Each rule holds up to 12 words. Unused slots are default-constructed empty views, which the
    // loop below skips.
    struct Rule {
        Fld fld;
        std::array<V, 12> words;
    };
    // Rules are tried in order, and the first word found decides, so the order carries meaning. A
    // key with 旧 and 住所 hits 旧 first and is Ignore. Keys with 郵便 or 電話 reach Zip and Tel before
    // the "番号" Ignore rule. "自宅住所" is Address before the 自宅 Tel rule. Name comes last because "名"
    // sits inside "商品名", "会社名" and "建物名", which earlier rules claim.
    static const Rule rules[] = {
        // "旧住所", "以前の住所": a value that no longer holds
        {Fld::Ignore, {u"旧", u"以前の", u"前の住所", u"old"}},
        {Fld::Ignore, {u"メール", u"mail", u"url"}},
        {Fld::Kana,
         {u"フリガナ", u"ふりがな", u"カナ", u"かな", u"よみ", u"ヨミ", u"読み", u"kana"}},
        {Fld::Zip, {u"郵便", u"〒", u"zip", u"postal"}},
        {Fld::Tel,
         {u"電話", u"tel", u"℡", u"携帯", u"連絡先", u"phone", u"mobile", u"でんわ", u"直通"}},
        {Fld::Ignore, {u"fax", u"ファックス", u"ファクス"}},
        {Fld::Address,
         {u"住所", u"おところ", u"所在地", u"address", u"都道府県", u"市区", u"町村", u"番地",
          u"町名"}},
        {Fld::Building,
         {u"建物", u"ビル名", u"マンション名", u"部屋", u"building", u"apartment", u"suite"}},
        // "自宅：0476-…", "勤務先：03-…" (after the address words: "自宅住所" is an address)
        {Fld::Tel, {u"自宅", u"勤務先"}},
        {Fld::Ignore,
         {u"商品", u"品名", u"品番", u"数量", u"個数", u"単価", u"金額", u"価格", u"合計", u"小計",
          u"送料", u"手数料"}},
        {Fld::Ignore,
         {u"支払", u"決済", u"方法", u"日時", u"希望", u"時間", u"日付", u"注文日", u"購入日",
          u"発送日", u"配達日", u"お届け日"}},
        {Fld::Ignore,
         {u"備考", u"メッセージ", u"要望", u"通信", u"のし", u"包装", u"ラッピング", u"性別",
          u"ポイント", u"クーポン", u"番号", u"id"}},
        {Fld::Ignore,
         {u"件名", u"店", u"ショップ", u"取引", u"内容", u"明細", u"サービス", u"伝票", u"税",
          u"no.", u"日"}},
        {Fld::Company, {u"会社", u"法人", u"団体", u"屋号", u"企業", u"company", u"社名"}},
        {Fld::Dept, {u"部署", u"所属", u"部門", u"department"}},
        {Fld::Name, {u"名前", u"なまえ", u"氏名", u"宛名", u"name", u"担当", u"名", u"attn"}},
    };
    // The block found above is kept with whatever field a rule gives. When no rule word is
    // present, the Label carries only the block, or nothing.
    for (const Rule& r : rules) {
        for (V w : r.words)
            if (!w.empty() && contains(k, w)) {
                l.fld = r.fld;
                return l;
            }
    }
    return l;
}

// "お届け先住所2", "電話番号1", "address1": a label numbering the parts of one field.
bool numberedLabel(V k) {
    // Steps back over trailing digits. For "address12", e goes from 9 to 7, leaving the stem
    // "address".
    std::size_t e = k.size();
    while (e > 0 && isDigit(k[e - 1]))
        --e;
    const V stem = k.substr(0, e);
    Label l;
    // Needs at least one digit (e < size), a stem that is neither empty nor holds a digit, a stem
    // the chain reads to its end, and a real field. So "備考1" (Ignore), "お届け先1" (no field) and
    // "123" (empty stem) all give false.
    return e > 0 && e < k.size() && !hasDigit(stem) && chainLabel(stem, l) == stem.size() &&
           l.fld != Fld::None && l.fld != Fld::Ignore;
}

V placeWordOf(V k) {
    // Only one leading "ご" is dropped, and the rest must equal a place word exactly: "ご自宅" gives
    // "自宅", but "自宅住所" gives an empty view.
    if (k.starts_with(u"ご"))
        k.remove_prefix(1);
    // The view returned points into kPlaceWords, not into the argument, so it stays valid after
    // the caller's key is gone.
    for (V p : kPlaceWords)
        if (k == p)
            return p;
    return {};
}

bool isTotal(V k) {
    // Compared after labelKey, so "Sub Total" becomes "subtotal" and matches. "合計金額" does not
    // match, because the whole label must be the sum word.
    const U16 l = labelKey(k);
    return l == u"合計" || l == u"小計" || l == u"総計" || l == u"計" || l == u"total" ||
           l == u"subtotal";
}

bool isOpenBracket(char16_t c) {
    // withoutFormMarks uses these to step over the bracket that opens round a mark.
    return V(u"[(<【［（＜「『〔《〈").find(c) != V::npos;
}

bool isCloseBracket(char16_t c) {
    return V(u"])>】］）＞」』〕》〉").find(c) != V::npos;
}

// Marks that decorate a line: bullets, stars, rules.
bool isDecoration(char16_t c) {
    // The range U+2500–U+257F is the same one isFrame tests, so frame lines count as decoration.
    // '-', '=' and '_' are in the set, so a rule line such as "-----" is decoration from end to
    // end.
    return V(u"■□◆◇●○◎▼▽▲△★☆※＊*#＃>＞=＝-_~～|｜…・:：◎◯♪◉▶►→⇒").find(c) != V::npos ||
           (c >= 0x2500 && c <= 0x257F);
}

// Web forms mark a field "必須" or "任意"; pasted, the mark stands beside its label:
// "お名前 ( 必須 )", "【必須】ご住所".
Text withoutFormMarks(const Text& t) {
    // Marks are matched in the key, so a full-width "＊", folded there to '*', is found as well.
    constexpr std::array<V, 5> marks = {u"必須", u"任意", u"*", u"※", u"required"};
    Text c = t;
    // Passes repeat until one removes nothing, so stacked marks both go. "【必須】お名前※" loses 必須 at
    // the front in the first pass and ※ at the end in the second, giving "お名前". An empty text ends
    // the loop.
    for (bool again = true; again && c.size() > 0;) {
        again = false;
        // e skips trailing spaces and closing brackets, and b skips leading spaces and opening
        // brackets, so a mark is found inside "( 必須 )" or "【必須】".
        std::size_t e = c.size();
        while (e > 0 && (isSpace(c.key[e - 1]) || isCloseBracket(c.key[e - 1])))
            --e;
        std::size_t b = 0;
        while (b < c.size() && (isSpace(c.key[b]) || isOpenBracket(c.key[b])))
            ++b;
        for (V m : marks) {
            // e > m.size() requires something before the mark, so a bare "必須" is left alone. After
            // the match, s steps back over spaces and an opening bracket, so "ご住所（任意）" is cut to
            // "ご住所".
            if (V(c.key).substr(0, e).ends_with(m) && e > m.size()) {
                std::size_t s = e - m.size();
                while (s > 0 && (isSpace(c.key[s - 1]) || isOpenBracket(c.key[s - 1])))
                    --s;
                c = trimmed(c.sub(0, s));
                again = true;
                break;
            }
            // At the front, a mark is cut only when more text follows it. s then steps past spaces
            // and closing brackets before the cut.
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
    // Every arrow in the set except '>' lies at U+2190 or above (→ is U+2192, ＞ is U+FF1E). The
    // first test therefore turns away ASCII and other low characters without a search.
    if (c != u'>' && c < 0x2190)
        return false;
    return V(u"→⇒➡>＞▶►").find(c) != V::npos;
}

} // namespace transfer::reader
