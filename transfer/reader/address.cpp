#include "reader/address.h"
#include "platform/codepage.h"
#include "reader/numbers.h"
#include "reader/vocabulary.h"

namespace transfer::reader {

bool startsWithPrefecture(V k) {
    return std::any_of(kPrefectures.begin(), kPrefectures.end(),
                       [&](V p) { return k.starts_with(p); });
}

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
    // "14:22": the time of a message
    for (std::size_t c = t.find(u':'); c != V::npos; c = t.find(u':', c + 1))
        if (clockAt(t, c))
            return false;
    const std::size_t b = buildingWordAt(t);
    return b == npos || n < b;
}

bool continuesStreet(V prev, V next) {
    return endsWithAny(prev, {u"丁目", u"番地", u"番", u"の", u"-"}) && !next.empty() &&
           (isDigit(next[0]) || isKanjiNumeral(next[0])) && buildingWordAt(next) == npos;
}

// The longest run of katakana in a word.
std::size_t katakanaRun(V t) {
    std::size_t best = 0, run = 0;
    for (char16_t c : t) {
        run = (c >= 0x30A1 && c <= 0x30FC) || (c >= 0xFF66 && c <= 0xFF9F) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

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
        // "…大手町3-8-23（杉本様方）": a bracket glued to the number opens what follows
        if (!isCloseBracket(k[toks[j].second - 1]))
            return s;
        const std::size_t from = toks[j].first + streetNumberAt(k.substr(toks[j].first));
        for (std::size_t c = from; c < toks[j].second; ++c)
            if (isOpenBracket(k[c])) {
                s.headEnd = c;
                s.tailStart = c;
                break;
            }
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

// "梅田郵便局留め", "札幌中央営業所止め": a parcel held for collection; the place is part of
// the address, not a name or a company.
bool isHoldLine(V k) {
    while (!k.empty() && isSpace(k.back()))
        k.remove_suffix(1);
    if (!endsWithAny(k, {u"留め", u"留", u"止め", u"止", u"どめ", u"留置", u"留置き"}))
        return false;
    constexpr std::array<V, 6> places = {u"局", u"営業所", u"センター", u"支店", u"郵便", u"窓口"};
    return containsAny(k, places);
}

std::size_t addressEnd(V k) {
    // the postal code in front is no street number: "〒036-1302 青森県…25-4じゃがいも10kg"
    std::size_t from = 0;
    if (const auto z = findZip(k, false); z && z->begin == 0)
        from = z->end;
    if (from > 0)
        return from + addressEnd(k.substr(from));
    const StreetSplit s = splitStreet(k);
    if (!s.street)
        return k.size();
    // glued to the street number: "…25-4じゃがいも10kg", "…3-911■お届け希望日"
    std::size_t n = s.streetStart + streetNumberAt(k.substr(s.streetStart));
    while (n < k.size() && (isDigit(k[n]) || V(u"-丁目番地号の").find(k[n]) != V::npos))
        ++n;
    std::size_t wordEnd = n;
    while (wordEnd < k.size() && !isSpace(k[wordEnd]))
        ++wordEnd;
    const V glued = k.substr(n, wordEnd - n);
    if (!glued.empty() &&
        (isNoiseWord(glued) || (isOpenBracket(glued[0]) && isNoiseWord(glued.substr(1)))))
        return n;
    for (const auto& [b, e] : tokens(k)) {
        if (b <= s.streetStart)
            continue;
        const V t = k.substr(b, e - b);
        if (isNoiseWord(t) || (isOpenBracket(t[0]) && isNoiseWord(t.substr(1))))
            return b;
    }
    return k.size();
}

void TownAnchor::codeSeen(V code) {
    if (!m_dictionary || std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end())
        return;
    m_codes.emplace_back(code);
    std::string sjis;
    for (char16_t c : code)
        sjis += static_cast<char>(c); // digits and a hyphen
    for (const std::string& t : m_dictionary->townsOf(sjis)) {
        const U16 town = makeText(cp932::toUtf16Lossy(t)).key;
        if (std::find(m_towns.begin(), m_towns.end(), town) == m_towns.end())
            m_towns.push_back(town);
    }
}

bool TownAnchor::startsTown(V k) const {
    if (!m_dictionary || k.size() < 2)
        return false;
    // without a town for the text's code, a street number is wanted too: many family names
    // are towns' names as well
    if (m_towns.empty())
        return hasDigit(k) && m_dictionary->beginsWithTown(toSjisText(k));
    for (const U16& t : m_towns) {
        V town = t;
        if (!startsWithPrefecture(k))
            for (V p : kPrefectures)
                if (town.starts_with(p)) {
                    town.remove_prefix(p.size());
                    break;
                }
        if (!town.empty() && k.starts_with(town))
            return true;
    }
    return false;
}

bool TownAnchor::partOfTown(V k) const {
    if (k.size() < 2 || !endsWithAny(k, {u"市", u"区", u"町", u"村", u"郡"}))
        return false;
    return std::any_of(m_towns.begin(), m_towns.end(),
                       [&](const U16& t) { return t.find(k) != U16::npos; });
}

} // namespace transfer::reader
