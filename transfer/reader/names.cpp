#include "reader/names.h"
#include "reader/address.h"
#include "reader/numbers.h"
#include "reader/vocabulary.h"

namespace transfer::reader {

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

bool isDesk(V k) {
    const auto toks = tokens(k);
    if (toks.size() < 2)
        return false;
    const V last = k.substr(toks.back().first, toks.back().second - toks.back().first);
    return endsWithAny(last,
                       {u"センター", u"係", u"窓口", u"受付", u"事務局", u"店", u"課", u"部"});
}

bool isCareOfInside(V k) {
    if (!k.ends_with(u"内") || k.size() < 3)
        return false;
    const V before = k.substr(0, k.size() - 1);
    return isSpace(before.back()) || isCompanyLike(before) || katakanaRun(before) >= 3;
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
    // drop bracketed readings, and what a bracket after the name says of the person:
    // "（母）", "(Taro Yamada)", "様（実家）"; "(株)" stays
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (!isOpenBracket(key[i]))
            continue;
        std::size_t j = i + 1;
        while (j < key.size() && !isCloseBracket(key[j]))
            ++j;
        if (j >= key.size())
            break;
        const V inside = V(key).substr(i + 1, j - i - 1);
        const bool mark = inside.size() == 1 && V(u"株有合社財医").find(inside[0]) != V::npos;
        const bool after = i > 0 && std::any_of(key.begin(), key.begin() + static_cast<long>(i),
                                                [](char16_t c) { return !isSpace(c); });
        if (isKanaOnly(inside) || (after && !mark && !inside.empty())) {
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
    // "김민준 (キム ミンジュン)" with the letters code page 932 has not: the reading is the name
    if (std::all_of(key.begin(), key.end(), [](char16_t c) { return isSpace(c); }) &&
        !t.key.empty()) {
        raw = t.raw;
        key = t.key;
        for (std::size_t i = 0; i < key.size(); ++i)
            if (isOpenBracket(key[i]) || isCloseBracket(key[i]))
                raw[i] = key[i] = u' ';
    }
    Text c = trimmed(Text{raw, key});
    for (;;) {
        const std::size_t h = honorificLength(c.key);
        if (h == 0 || h == c.size())
            break;
        c = trimmed(c.sub(0, c.size() - h));
    }
    // "小 林  正 人": a name spaced out letter by letter, as a scan gives it
    if (const auto toks = tokens(c.key);
        toks.size() >= 3 &&
        std::all_of(toks.begin(), toks.end(), [](auto t) { return t.second - t.first == 1; })) {
        U16 closed;
        for (std::size_t j = 0; j < toks.size(); ++j) {
            const bool wide = j > 0 && (toks[j].first - toks[j - 1].second >= 2 ||
                                        c.raw[toks[j].first - 1] == u'\u3000');
            if (wide)
                closed += u' ';
            closed += c.raw.substr(toks[j].first, 1);
        }
        c = makeText(closed);
    }
    return c.raw;
}

} // namespace transfer::reader
