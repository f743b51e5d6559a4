#include "reader/address.h"
#include "reader/names.h"
#include "reader/numbers.h"
#include "reader/reader.h"

#include <algorithm>

namespace transfer::reader {

// One record per block: a postal code or an address in a new paragraph after a complete one
// (code, street number and name) belongs to someone else: the writer's signature under a
// hand-typed mail, the second of several recipients (the first is the one to print).
Blk Reader::route(Blk b, Kind kind, const Text& t, bool building) {
    Block& bl = block(b);
    if (b == Blk::Other || m_correcting)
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
    item.corrected = m_correcting;
    if (item.kind == Kind::Zip)
        m_towns.codeSeen(item.text.key);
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
        } else if (const auto digits = zipHalf(v.key); digits.size() == 3) {
            // "郵便番号（前）：520" / "郵便番号（後）：0061": the code in two fields
            m_zipHead = digits;
        } else if (digits.size() == 4 && !m_zipHead.empty()) {
            add(b, Item{Kind::Zip, makeText(m_zipHead + u"-" + digits)});
            m_zipHead.clear();
        }
        return;
    case Fld::Tel: {
        // "03-5322-1000（代表） / 03-5322-1187（直通）": the person's own line reaches them
        std::optional<Found> first;
        bool main = true;
        for (std::size_t from = 0; auto p = findPhone(V(v.key).substr(from));) {
            const std::size_t end = from + p->end;
            if (!first)
                first = p;
            const V after = V(v.key).substr(end, 8);
            if (!contains(after, u"代") && !contains(after, u"main")) {
                first = p;
                main = false;
                break;
            }
            from = end;
        }
        if (first)
            add(b, Item{Kind::Tel, makeText(first->value), main ? -1 : 0});
        return;
    }
    case Fld::Given:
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
        if (n.size() > 0 && hasLetter(n.key)) {
            Item name{Kind::Name, n, kLabelled};
            name.given = f == Fld::Given;
            add(b, std::move(name));
        }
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
        a = trimmed(a.sub(0, addressEnd(a.key)));
        if (a.size() > 0 && !isNoise(a.key))
            addAddress(b, a, f == Fld::Building && !startsWithPrefecture(a.key));
        return;
    }
    case Fld::Company:
    case Fld::Dept:
        // "店舗：ありがとうございます。": a message, not a shop's name
        if (v.size() > 0 && hasLetter(v.key) && !isSentence(v.key))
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
    // "郵便番号892 0842": the code right after its word, in a sentence
    for (std::size_t at = p.key.find(u"郵便番号"); !z && at != npos;
         at = p.key.find(u"郵便番号", at + 1)) {
        std::size_t from = at + 4;
        while (from < p.size() &&
               (isSpace(p.key[from]) || V(u"はが:").find(p.key[from]) != V::npos))
            ++from;
        if (from < p.size())
            z = zipAt(p.key, from);
        if (z)
            z->begin = at;
    }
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
    v = trimmed(v.sub(0, addressEnd(v.key)));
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
        if (i < v.size() && v.key[i] == u'/' && isDateSlash(v.key, i))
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
    // "注文#20394 〒691-0015 島根県…": an order's number before the address on its line
    if (p.size() > 0 && isNoise(p.key))
        for (const auto& [tb, te] : tokens(p.key))
            if (tb > 0 && startsWithPrefecture(V(p.key).substr(tb)) &&
                isNoise(V(p.key).substr(0, tb))) {
                p = trimmed(p.sub(tb));
                p = trimmed(p.sub(0, addressEnd(p.key)));
                break;
            }
    // "西川 陽介です": the writer's family and given name
    for (V end : {V(u"です"), V(u"と申します")})
        if (V(p.key).ends_with(end) && p.size() > end.size()) {
            const Text n = trimmed(p.sub(0, p.size() - end.size()));
            if (n.size() <= 12 && isNameLike(n.key) && tokens(n.key).size() == 2) {
                add(b, Item{Kind::Name, n, nameScore});
                return;
            }
        }
    if (p.size() == 0 || isNoise(p.key) || isGoods(p.key))
        return;
    Block& bl = block(b);
    if (isHoldLine(p.key) && !isAddressLike(p.key)) {
        addAddress(b, p, true);
        return;
    }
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

    // "田中様方", "山田気付", "カフェ アルプス 内": in care of someone, part of the address.
    if ((endsWithAny(p.key, {u"様方", u"気付", u"方"}) || isCareOfInside(p.key)) &&
        bl.addrStarted && isNameLike(p.key)) {
        addAddress(b, p, true);
        return;
    }
    if (isAddressLike(p.key) || m_towns.startsTown(p.key)) {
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
                   !isHoldLine(tok(last - 1)) && buildingWordAt(tok(last - 1)) == npos &&
                   !contains(tok(last - 1), u"様方") && !contains(tok(last - 1), u"気付") &&
                   !isRegion(tok(last - 1)) && !m_towns.partOfTown(tok(last - 1)))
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
    if (bl.streetFirst && bl.lastAddrPiece == m_piece - 1 &&
        (isRegion(p.key) || m_towns.partOfTown(p.key))) {
        addAddress(b, p, false);
        return;
    }
    if (isUnit(p.key)) {
        // A bare number or room right after the address continues it ("4-2-8", "1203").
        if (bl.addrStarted && bl.lastAddrPiece == m_piece - 1)
            addAddress(b, p, false);
        return;
    }
    // "株式会社ヒカリ電機 修理サービスセンター", "レンタルきもの華 返却センター": below a whole
    // address, a company or its desk without a floor or room is who receives, not a building
    if (bl.addrComplete && !hasDigit(p.key) && isNameLike(p.key) &&
        (isCompanyLike(p.key) || isDesk(p.key))) {
        add(b, Item{Kind::Company, p, 0});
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

} // namespace transfer::reader
