#include "reader/delivery.h"

#include "reader/numbers.h"
#include "reader/vocabulary.h"

#include <algorithm>

namespace transfer::reader {

namespace {

// Words that make a date or a time on the line a wish for the delivery, not an order's date.
constexpr std::array<V, 12> kWishWords = {u"希望",   u"着",       u"お届け日",   u"お届け時間",
                                          u"配達日", u"配達時間", u"到着",       u"指定",
                                          u"配送日", u"配送時間", u"お届け予定", u"時間帯"};

// A number of one or two digits at i; its end in end.
int number(V k, std::size_t i, std::size_t& end) {
    end = i;
    int n = 0;
    while (end < k.size() && end - i < 2 && isDigit(k[end]))
        n = n * 10 + (k[end++] - u'0');
    if (end == i || (end < k.size() && isDigit(k[end])))
        return -1;
    return n;
}

// "12月20日", "12/20": month and day; the year before them may be there.
bool findDate(V k, int& month, int& day) {
    for (std::size_t i = 0; i < k.size(); ++i) {
        if (!isDigit(k[i]) || (i > 0 && isDigit(k[i - 1])))
            continue;
        // "2026/12/20", "2026年12月20日": the year is skipped
        std::size_t j = i;
        while (j < k.size() && isDigit(k[j]))
            ++j;
        if (j - i == 4 && j + 1 < k.size() && V(u"/年.-").find(k[j]) != V::npos) {
            i = j;
            continue;
        }
        std::size_t e = 0;
        const int m = number(k, i, e);
        if (m < 1 || m > 12 || e >= k.size() || (k[e] != u'/' && k[e] != u'月'))
            continue;
        std::size_t f = 0;
        const int d = number(k, e + 1, f);
        if (d < 1 || d > 31 || (k[e] == u'/' && f < k.size() && k[f] == u'/'))
            continue;
        month = m;
        day = d;
        return true;
    }
    return false;
}

// "午前中", "14-16時", "14時～16時", "14:00-16:00", "19時から21時".
bool findSlot(V k, int& from, int& to) {
    if (contains(k, u"午前中") || contains(k, u"午前着")) {
        from = 8;
        to = 12;
        return true;
    }
    for (std::size_t i = 0; i < k.size(); ++i) {
        // not the minutes of a clock: "10:12"
        if (!isDigit(k[i]) || (i > 0 && isDigit(k[i - 1])) ||
            (i > 1 && k[i - 1] == u':' && isDigit(k[i - 2])))
            continue;
        std::size_t e = 0;
        const int a = number(k, i, e);
        if (a < 8 || a > 21)
            continue;
        if (k.substr(e).starts_with(u":00"))
            e += 3;
        if (e < k.size() && k[e] == u'時')
            ++e;
        std::size_t s = e;
        for (V sep : {V(u"-"), V(u"~"), V(u"〜"), V(u"～"), V(u"→"), V(u"から"), V(u"to")})
            if (k.substr(e).starts_with(sep)) {
                s = e + sep.size();
                break;
            }
        if (s == e || s >= k.size() || !isDigit(k[s]))
            continue;
        std::size_t f = 0;
        const int b = number(k, s, f);
        if (b <= a || b > 21)
            continue;
        const bool hours = k.substr(f).starts_with(u"時") || k.substr(f).starts_with(u":00") ||
                           contains(k, u"時間");
        if (!hours)
            continue;
        from = a;
        to = b;
        return true;
    }
    return false;
}

// The goods lines take 24 bytes each: the words that fit, else the first word's characters
// that fit; a label after the value ("数量：20") ends it.
std::string goodsLine(const Text& value) {
    const V k = value.key;
    std::size_t end = k.size();
    if (const std::size_t colon = k.find(u':'); colon != npos) {
        end = colon;
        while (end > 0 && !isSpace(k[end - 1]))
            --end;
    }
    std::string out;
    std::size_t last = 0;
    for (const auto& [b, e] : tokens(k.substr(0, end))) {
        const std::string word = toSjisText(V(value.raw).substr(last, e - last));
        if (out.size() + word.size() > 24) {
            if (!out.empty())
                return out;
            for (std::size_t i = b; i < e; ++i) {
                const std::string one = toSjisText(V(value.raw).substr(i, 1));
                if (out.size() + one.size() > 24)
                    break;
                out += one;
            }
            return out;
        }
        out += word;
        last = e;
    }
    return out;
}

// "お届け通知：必要", "配達完了通知を希望", "到着通知 不要": the notice the slip offers. A shop's
// own mails ("発送通知", "出荷通知メール") are no such wish, so only the delivery's labels count.
constexpr std::array<V, 5> kNoticeLabels = {u"お届け通知", u"配達通知", u"到着通知",
                                            u"お届け完了通知", u"配達完了通知"};

DeliveryWish::Notice findNotice(V k) {
    std::size_t at = npos;
    for (V label : kNoticeLabels)
        if (const std::size_t i = k.find(label); i != npos) {
            at = i + label.size();
            break;
        }
    if (at == npos)
        return DeliveryWish::Notice::NotNamed;
    // "お届け通知の有無：無", "配達通知（要否）不要": the value after the label's own words
    V value = k.substr(at);
    const auto skip = [&] {
        while (!value.empty() &&
               (isSpace(value[0]) || V(u":()（）[]【】「」・=").find(value[0]) != V::npos))
            value.remove_prefix(1);
    };
    skip();
    for (V asked : {V(u"の有無"), V(u"の要否"), V(u"有無"), V(u"要否")})
        if (value.starts_with(asked)) {
            value.remove_prefix(asked.size());
            skip();
            break;
        }
    // the refusals first: "不要" holds "要", "不必要" holds "必要", "希望しない" holds "希望"
    constexpr std::array<V, 11> no = {u"不要",     u"不必要",     u"なし",      u"無し",
                                      u"しない",   u"しません",   u"いらない",  u"いりません",
                                      u"要らない", u"要りません", u"ありません"};
    constexpr std::array<V, 6> yes = {u"必要", u"要", u"希望", u"あり", u"有", u"する"};
    if (value.starts_with(u"無"))
        return DeliveryWish::Notice::NotWanted;
    if (containsAny(value, no))
        return DeliveryWish::Notice::NotWanted;
    if (containsAny(value, yes))
        return DeliveryWish::Notice::Wanted;
    return DeliveryWish::Notice::NotNamed;
}

} // namespace

void readDeliveryWish(const std::vector<U16>& lines, OrderReading& reading) {
    DeliveryWish& w = reading.wish;
    for (const U16& line : lines) {
        const bool digits = std::any_of(line.begin(), line.end(), [](char16_t c) {
            return isDigit(c) || (c >= u'０' && c <= u'９');
        });
        if (!digits && line.find_first_of(u"品内午通") == U16::npos)
            continue;
        const Text t = trimmed(makeText(line));
        const V k = t.key;
        if (w.notice == DeliveryWish::Notice::NotNamed)
            w.notice = findNotice(k);
        if (k.empty() || contains(k, u"指定なし") || contains(k, u"希望なし"))
            continue;
        const bool wish = containsAny(k, kWishWords);
        if (wish && w.month == 0)
            findDate(k, w.month, w.day);
        if ((wish || contains(k, u"午前中")) && w.slotFrom == 0)
            findSlot(k, w.slotFrom, w.slotTo);
        // "品名：りんごジュース 1L×6本", "商品名 ラ・フランス 3kg", "[内容] 干し柿"
        std::size_t b = 0;
        while (b < k.size() && (isDecoration(k[b]) || isOpenBracket(k[b])))
            ++b;
        for (V label : {V(u"品名"), V(u"商品名"), V(u"内容品"), V(u"品物"), V(u"お品物")}) {
            if (!k.substr(b).starts_with(label))
                continue;
            std::size_t v = b + label.size();
            while (v < k.size() && (isSpace(k[v]) || isCloseBracket(k[v]) || k[v] == u':'))
                ++v;
            if (v == b + label.size() || v >= k.size() || reading.goods.size() >= 3)
                break;
            const std::string g = goodsLine(t.sub(v));
            if (!g.empty())
                reading.goods.push_back(g);
            break;
        }
    }
}

} // namespace transfer::reader
