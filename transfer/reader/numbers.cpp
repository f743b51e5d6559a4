#include "reader/numbers.h"
#include "reader/vocabulary.h"

namespace transfer::reader {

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

bool clockAt(V k, std::size_t i) {
    std::size_t b = i;
    while (b > 0 && isDigit(k[b - 1]))
        --b;
    const bool hours = i - b >= 1 && i - b <= 2 && (b == 0 || !hasLetter(k.substr(b - 1, 1)));
    const bool minutes = i + 2 < k.size() && isDigit(k[i + 1]) && isDigit(k[i + 2]) &&
                         (i + 3 == k.size() || !isDigit(k[i + 3]));
    return hours && minutes;
}

// "2026/12/10(木)", "2026年12月10日": a line that starts with a date.
bool startsWithDate(V k) {
    // a year of this era and a month after it; "1183-6" is a block number
    if (k.size() < 7 || !(k.starts_with(u"19") || k.starts_with(u"20")) ||
        !std::all_of(k.begin(), k.begin() + 4, isDigit) || V(u"/年.-").find(k[4]) == V::npos)
        return false;
    std::size_t i = 5;
    while (i < k.size() && i < 7 && isDigit(k[i]))
        ++i;
    return i > 5 && i < k.size() && V(u"/月.-").find(k[i]) != V::npos;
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

bool isDateSlash(V k, std::size_t i) {
    std::size_t b = i;
    while (b > 0 && isDigit(k[b - 1]))
        --b;
    std::size_t e = i + 1;
    while (e < k.size() && isDigit(k[e]))
        ++e;
    const bool left = i - b >= 1 && i - b <= 4 && (b == 0 || k[b - 1] != u'-');
    const bool right = e - i - 1 >= 1 && e - i - 1 <= 2 && (e == k.size() || k[e] != u'-');
    return left && right;
}

U16 zipHalf(V k) {
    U16 d;
    for (char16_t c : k) {
        if (isDigit(c))
            d += c;
        else if (!isSpace(c))
            return {};
    }
    return d;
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
                           u"でした", u"します", u"ませ", u"ますか", u"ですか", u"ませんか"});
}

namespace {

// "12月第2週", "1月上旬", "12月": a month of one or two digits standing as a word.
bool isMonth(V k, std::size_t i) {
    std::size_t b = i;
    while (b > 0 && isDigit(k[b - 1]))
        --b;
    if (i - b > 2 || (b > 0 && (k[b - 1] == u'-' || isKanji(k[b - 1]))))
        return false;
    const V after = k.substr(i + 1);
    return after.empty() || isSpace(after[0]) || after.starts_with(u"第") ||
           after.starts_with(u"上旬") || after.starts_with(u"中旬") || after.starts_with(u"下旬") ||
           after.starts_with(u"末") || after.starts_with(u"分");
}

} // namespace

// Lines a person skips: prices, dates and times, quantities, order data, the country.
bool isNoise(V k) {
    if (!hasLetter(k) && !hasDigit(k))
        return true;
    if (k == u"日本" || k == u"日本国" || k == u"Japan" || k == u"JAPAN" || k == u"japan")
        return true;
    if (isSentence(k))
        return true;
    // a form's answer: "希望する", "なし", "不要"
    constexpr std::array<V, 14> answers = {
        u"希望する", u"希望しない", u"する", u"しない", u"あり",   u"なし",     u"有り",
        u"無し",     u"要",         u"不要", u"はい",   u"いいえ", u"同意する", u"同意しない"};
    if (std::find(answers.begin(), answers.end(), k) != answers.end())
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
        if (digitBefore && c == u'月' && (digitAfter || isMonth(k, i)))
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

bool isGoods(V k) {
    constexpr std::array<V, 16> units = {u"kg", u"KG", u"g",  u"個", u"本", u"袋", u"箱", u"セット",
                                         u"枚", u"缶", u"瓶", u"L",  u"ml", u"玉", u"株", u"人前"};
    for (std::size_t i = 1; i < k.size(); ++i) {
        if (!isDigit(k[i - 1]) || isDigit(k[i]))
            continue;
        const V rest = k.substr(i);
        for (V u : units)
            // "10kg", "6本"; not a block's name that goes on ("2本松")
            if (rest.starts_with(u) && (rest.size() == u.size() || !isKanji(rest[u.size()])))
                return true;
    }
    return false;
}

bool isNoiseWord(V t) {
    if (t.empty())
        return false;
    // "12/20午前着", "12月22日"
    std::size_t d = 0;
    while (d < t.size() && isDigit(t[d]))
        ++d;
    if (d >= 1 && d <= 2 && d + 1 < t.size() && (t[d] == u'/' || t[d] == u'月') &&
        isDigit(t[d + 1]))
        return true;
    constexpr std::array<V, 14> words = {u"着",           u"希望", u"指定", u"午前", u"午後",
                                         u"合計",         u"税込", u"不在", u"置き", u"ボックス",
                                         u"インターホン", u"メモ", u"備考", u"時間"};
    if (containsAny(t, words) || t.find(u':') != V::npos)
        return true;
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        if ((t[i] == u'¥' || t[i] == u'￥') && isDigit(t[i + 1]))
            return true;
    for (std::size_t i = 1; i < t.size(); ++i)
        if (isDigit(t[i - 1]) && (t[i] == u'時' || t[i] == u'円'))
            return true;
    return V(u"■□◆◇●★☆※").find(t[0]) != V::npos || isGoods(t);
}

} // namespace transfer::reader
