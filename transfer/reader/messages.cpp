// What a writer says round the values: a sentence that tells where to send, a correction of
// an earlier value, and the speakers and quotes of a chat or a reply.
#include "reader/address.h"
#include "reader/names.h"
#include "reader/numbers.h"
#include "reader/reader.h"

#include <algorithm>
#include <bitset>

namespace transfer::reader {

// "部屋番号間違えました", "正しくは 〒…", "電話番号訂正です、0994-…", "201じゃなくて202でした":
// what the writer says next replaces what was said before. True when the line was used up.
bool Reader::correction(const Text& line) {
    constexpr std::array<V, 14> words = {u"訂正",     u"間違え",       u"間違って",   u"まちがえ",
                                         u"正しくは", u"変更をお願い", u"変更お願い", u"に変更",
                                         u"引っ越",   u"新しい住所",   u"抜けて",     u"忘れて",
                                         u"漏れて",   u"もれて"};
    // "すみません電話番号は携帯の方で…": an apology for a field is a correction of it too
    constexpr std::array<V, 5> sorry = {u"すみません", u"すいません", u"ごめん", u"失礼しました",
                                        u"申し訳"};
    constexpr std::array<V, 6> fields = {u"電話", u"住所", u"郵便番号", u"名前", u"部屋", u"建物"};
    const V k = line.key;
    // most lines hold none of these words: one look per letter tells
    static const auto firstLetters = [&] {
        std::bitset<0x10000> b;
        for (V w : words)
            b.set(w[0]);
        for (V w : sorry)
            b.set(w[0]);
        b.set(u'じ');
        b.set(u'で');
        return b;
    }();
    if (std::none_of(k.begin(), k.end(), [](char16_t c) { return firstLetters[c]; }))
        return false;
    if (contains(k, u"かもしれ"))
        return false;
    // one part of a value: "201じゃなくて202", "305ではなく503"
    for (V w : {V(u"じゃなくて"), V(u"ではなく")}) {
        const std::size_t at = k.find(w);
        if (at == npos)
            continue;
        const auto part = [](char16_t c) { return isDigit(c) || isLatin(c) || c == u'-'; };
        std::size_t b = at;
        while (b > 0 && part(k[b - 1]))
            --b;
        std::size_t e = at + w.size();
        while (e < k.size() && isSpace(k[e]))
            ++e;
        const std::size_t from = e;
        while (e < k.size() && part(k[e]))
            ++e;
        if (b < at && e > from) {
            m_correcting = true;
            m_replace.emplace_back(line.raw.substr(b, at - b), line.raw.substr(from, e - from));
            return true;
        }
    }
    if (!containsAny(k, words) && !(containsAny(k, sorry) && containsAny(k, fields)))
        return false;
    m_correcting = true;
    // the new value follows the last pause before its first number
    std::size_t first = k.find_first_of(u"0123456789〒");
    for (V pref : kPrefectures)
        first = std::min(first, k.find(pref));
    if (first == npos)
        return false;
    std::size_t from = 0;
    for (std::size_t i = 0; i < first; ++i)
        if (V(u"、,。:!").find(k[i]) != V::npos ||
            (k[i] == u' ' && i > 0 && k[i - 1] >= 0x3041 && k[i - 1] <= 0x3096))
            from = i + 1;
    Text value = trimmed(line.sub(from));
    for (bool again = true; again;) {
        again = false;
        for (V end : {V(u"。"), V(u"です"), V(u"でした"), V(u"でお願いします"), V(u"に変更")})
            if (V(value.key).ends_with(end)) {
                value = trimmed(value.sub(0, value.size() - end.size()));
                again = true;
            }
    }
    unlabelled(m_current, value, kUnlabelled);
    return true;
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
        if (listedRecord(c)) {
            located = true;
            continue;
        }
        // a transcript of speech has no commas: its phrases stand between spaces
        const bool spoken = c.key.find_first_of(u"、,") == npos && tokens(c.key).size() >= 3;
        bool told = false;
        for (const Text& clause : spoken ? words(c) : clauses(c))
            told |= toldField(clause);
        located |= told;
        located |= takeZip(m_current, c);
        while (auto p = findPhone(c.key)) {
            phones.push_back(makeText(p->value));
            widenPhone(c.key, *p);
            c = cut(c, p->begin, p->end);
        }
        const auto toks = tokens(c.key);
        for (auto [tb, te] : told ? decltype(toks){} : toks) {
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
            } else if (const Text n = withoutEnding(after); n.size() > 0 && n.size() <= 12 &&
                                                            isNameLike(n.key) &&
                                                            tokens(n.key).size() <= 3) {
                // "…2-4-11 加藤 健 です": the name after the address, without an honorific
                add(m_current, Item{Kind::Name, n, kUnlabelled + 15});
            }
            break;
        }
    }
    if (located)
        for (const Text& p : phones)
            add(m_current, Item{Kind::Tel, p});
}

// "…でお願いします", "…です": what a sentence says after the value it gives.
Text withoutEnding(const Text& t) {
    Text v = trimmed(t);
    for (bool again = true; again;) {
        again = false;
        for (V end :
             {V(u"でお願いします"), V(u"でお願いいたします"), V(u"になります"), V(u"となります"),
              V(u"でした"), V(u"です"), V(u"だよ"), V(u"で"), V(u"!"), V(u"。")})
            if (V(v.key).ends_with(end) && v.size() > end.size()) {
                v = trimmed(v.sub(0, v.size() - end.size()));
                again = true;
            }
    }
    return v;
}

// The clauses of a sentence, split at its commas.
std::vector<Text> clauses(const Text& t) {
    std::vector<Text> out;
    for (std::size_t s = 0, i = 0; i <= t.size(); ++i) {
        if (i < t.size() && t.key[i] != u'、' && t.key[i] != u',')
            continue;
        if (const Text c = trimmed(t.sub(s, i - s)); c.size() > 0)
            out.push_back(c);
        s = i + 1;
    }
    return out;
}

// The phrases of a sentence without commas, as speech is written down: a new one starts at
// a word that names a field ("名前は…", "郵便番号が…").
std::vector<Text> words(const Text& t) {
    std::vector<Text> out;
    std::size_t start = 0;
    for (const auto& [b, e] : tokens(t.key)) {
        const V w = V(t.key).substr(b, e - b);
        const std::size_t wa = std::min(w.find(u'は'), w.find(u'が'));
        Label l;
        const U16 k = wa == V::npos ? U16() : labelKey(w.substr(0, wa));
        if (b > start && !k.empty() && chainLabel(k, l) == k.size() && l.fld != Fld::None) {
            out.push_back(trimmed(t.sub(start, b - start)));
            start = b;
        }
    }
    out.push_back(trimmed(t.sub(start)));
    return out;
}

// "電話は029-836-5412で", "名前は石田 瞳です", "郵便番号が七九〇の…": a field's label, は or が,
// and its value. True when it gave an address or a postal code.
bool Reader::toldField(const Text& clause) {
    std::size_t wa = clause.key.find(u'は');
    wa = std::min(wa, clause.key.find(u'が'));
    if (wa == npos || wa == 0 || wa > 12)
        return false;
    const U16 k = labelKey(V(clause.key).substr(0, wa));
    Label l;
    if (chainLabel(k, l) != k.size())
        return false;
    const Text v = withoutEnding(clause.sub(wa + 1));
    if (v.size() == 0)
        return false;
    switch (l.fld) {
    case Fld::Tel:
        if (const auto p = phoneAt(v.key, 0); p && (p->end == v.size() || isSpace(v.key[p->end])))
            add(m_current, Item{Kind::Tel, makeText(p->value)});
        return false;
    case Fld::Name:
        if (isNameLike(v.key) && v.size() <= 12)
            add(m_current, Item{Kind::Name, v, kLabelled});
        return false;
    case Fld::Zip:
    case Fld::Address:
        if (findZip(v.key, true) || isAddressLike(v.key)) {
            labelled(m_current, l.fld, v, false);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// "お届け先は、〒460-0008、愛知県…2-9-26、ポーラ名古屋ビル5階、後藤 雅人、052-… でお願いします":
// a record listed with commas inside a sentence is read as one.
bool Reader::listedRecord(const Text& c) {
    std::vector<Text> parts = clauses(c);
    if (parts.size() < 3)
        return false;
    int values = 0;
    for (const Text& p : parts)
        values += findZip(p.key, false) || findPhone(p.key) ||
                  (isAddressLike(p.key) && namesPlace(p.key)) || isBuildingLine(p.key);
    if (values < 3)
        return false;
    // the words that lead to it: "お届け先は"
    std::size_t from = 0;
    if (!hasDigit(parts[0].key) && V(parts[0].key).ends_with(u"は")) {
        const U16 k = labelKey(V(parts[0].key).substr(0, parts[0].size() - 1));
        Label l;
        if (chainLabel(k, l) == k.size() && l.blk != Blk::None)
            enter(l.blk, parts[0]);
        from = parts[0].size();
        while (from < c.size() && (c.key[from] == u'、' || c.key[from] == u','))
            ++from;
    }
    unlabelled(m_current, c.sub(from), kBlockLabelled);
    return true;
}

namespace {

// "12/08 19:20 ", "[12:01] ", "19:02 ": the time a chat message was sent.
std::size_t chatStampEnd(V k) {
    std::size_t i = 0;
    if (i < k.size() && (k[i] == u'[' || k[i] == u'('))
        ++i;
    const std::size_t from = i;
    while (i < k.size() && (isDigit(k[i]) || k[i] == u'/' || k[i] == u':' || k[i] == u' '))
        ++i;
    if (i < k.size() && (k[i] == u']' || k[i] == u')'))
        ++i;
    const V stamp = k.substr(from, i - from);
    return stamp.find(u':') != V::npos ? i : 0;
}

// The speaker before a chat message: "山本 由香: …", "（店）…"; npos when there is none.
std::size_t speakerEnd(V k, std::size_t from) {
    const std::size_t colon = k.find(u':', from);
    if (colon == npos || colon == from || colon - from > 16)
        return npos;
    const V who = k.substr(from, colon - from);
    return hasDigit(who) || who.find(u'〒') != V::npos ? npos : colon;
}

bool isShop(V who) {
    constexpr std::array<V, 6> words = {u"店",   u"ショップ", u"スタッフ",
                                        u"shop", u"担当者",   u"事務局"};
    return containsAny(who, words);
}

} // namespace

void dropChatSpeakers(std::vector<U16>& lines) {
    std::vector<std::pair<U16, std::size_t>> counts;
    std::vector<std::pair<std::size_t, std::size_t>> at(lines.size(), {0, npos});
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].find_first_of(u":：") == U16::npos)
            continue;
        const Text t = makeText(lines[n]);
        const std::size_t s = chatStampEnd(t.key);
        const std::size_t e = speakerEnd(t.key, s);
        if (e == npos)
            continue;
        at[n] = {s, e};
        const U16 who = labelKey(V(t.key).substr(s, e - s));
        auto it =
            std::find_if(counts.begin(), counts.end(), [&](auto& c) { return c.first == who; });
        if (it == counts.end())
            counts.emplace_back(who, 1);
        else
            ++it->second;
    }
    // A speaker names several messages; a field's label ("お名前：") names one value. A word that
    // names a block may speak too ("お客様："), one naming a field does not.
    auto speaks = [&](const U16& who) {
        auto it =
            std::find_if(counts.begin(), counts.end(), [&](auto& c) { return c.first == who; });
        if (it == counts.end() || it->second < 2)
            return false;
        Label l = lenientLabel(who);
        return l.fld == Fld::None || l.fld == Fld::Ignore ? it->second >= (l.any() ? 3U : 2U)
                                                          : false;
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const auto [s, e] = at[n];
        if (e == npos)
            continue;
        const Text t = makeText(lines[n]);
        const U16 who = labelKey(V(t.key).substr(s, e - s));
        if (!speaks(who))
            continue;
        lines[n] = isShop(who) ? U16() : lines[n].substr(e + 1);
    }
    // "（店）ありがとうございます": the shop's own message
    for (U16& l : lines)
        if (l.starts_with(u"（店）") || l.starts_with(u"(店)"))
            l.clear();
}

void dropQuotedReply(std::vector<U16>& lines) {
    auto quoted = [](const U16& l) { return !l.empty() && (l[0] == u'>' || l[0] == u'＞'); };
    if (std::none_of(lines.begin(), lines.end(), quoted))
        return;
    const bool ownCode = std::any_of(lines.begin(), lines.end(), [&](const U16& l) {
        return !quoted(l) && findZip(makeText(l).key, false).has_value();
    });
    if (ownCode)
        for (U16& l : lines)
            if (quoted(l))
                l.clear();
}

} // namespace transfer::reader
