#include "reader/address.h"
#include "reader/names.h"
#include "reader/numbers.h"
#include "reader/reader.h"

#include "platform/codepage.h"

#include <algorithm>

namespace transfer::reader {

Block Reader::chosen(bool& fromOrderer) const {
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
    fromOrderer = !orderer.items.empty();
    if (fromOrderer)
        return orderer;
    if (!none.items.empty())
        return none;
    return other;
}

Candidate Reader::assemble(Block b) const {
    // A value told as a correction replaces the ones of its kind told before it; a building
    // alone replaces the building only.
    const auto corrected = [&](auto pred) {
        return std::any_of(b.items.begin(), b.items.end(),
                           [&](const Item& i) { return i.corrected && pred(i); });
    };
    bool oldTails = true;
    for (Kind kind : {Kind::Zip, Kind::Tel, Kind::Name, Kind::Address}) {
        const auto street = [&](const Item& i) {
            return i.kind == kind && (kind != Kind::Address || !i.building);
        };
        const auto building = [&](const Item& i) { return i.kind == kind && i.building; };
        if (corrected(street))
            std::erase_if(b.items, [&](const Item& i) { return i.kind == kind && !i.corrected; });
        else if (kind == Kind::Address && corrected(building)) {
            std::erase_if(b.items, [&](const Item& i) { return building(i) && !i.corrected; });
            oldTails = false;
        }
    }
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
    bool telMain = false; // the company's main number: a direct line told later wins
    std::vector<U16> add2;
    // places above the street told after it: "錦2-14-7" / "名古屋市中区 愛知県"
    std::vector<U16> regions;
    bool complete = false;
    for (const Item& i : b.items) {
        if (i.kind == Kind::Zip && zip.empty())
            zip = i.text.raw;
        if (i.kind == Kind::Tel && (tel.empty() || (telMain && i.score >= 0))) {
            tel = i.text.raw;
            telMain = i.score < 0;
        }
        if (i.kind != Kind::Address)
            continue;
        // A prefecture on a line of its own goes in front, wherever it stood.
        if (std::find(kPrefectures.begin(), kPrefectures.end(), V(i.text.key)) !=
            kPrefectures.end()) {
            if (prefecture.empty())
                prefecture = i.text.raw;
            continue;
        }
        if (complete && (isRegion(i.text.key) || m_towns.partOfTown(i.text.key)) &&
            !namesPlace(makeText(add1).key)) {
            for (const auto& [tb, te] : tokens(i.text.raw))
                regions.push_back(i.text.raw.substr(tb, te - tb));
            continue;
        }
        if ((complete || i.building) && !oldTails && !i.corrected)
            continue;
        // "福井市下馬2丁目" / "1508": the block number told in a field of its own
        if (complete && !i.building && add2.empty() &&
            continuesStreet(makeText(add1).key, i.text.key) && isUnit(i.text.key) &&
            isDigit(i.text.key.back())) {
            add1 += i.text.raw;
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
        if ((isRegion(tail.key) || m_towns.partOfTown(tail.key)) && !namesPlace(makeText(add1).key))
            for (const auto& [tb, te] : tokens(tail.raw))
                regions.push_back(tail.raw.substr(tb, te - tb));
        else if (oldTails || i.corrected)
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
            // "First name: 真由" / "Last name: 藤原": the family name goes first
            if ((i.line == best->line - 1 || (best->given && &i != best)) && shortKanji(other))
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
    // "201じゃなくて202": the part corrected, in the first field that holds it
    for (const auto& [was, is] : m_replace) {
        std::vector<U16*> fields;
        for (U16& a : add2)
            fields.push_back(&a);
        fields.push_back(&add1);
        fields.push_back(&tel);
        for (U16* f : fields)
            if (const std::size_t at = f->rfind(was); at != npos) {
                f->replace(at, was.size(), is);
                break;
            }
    }
    for (const U16& a : add2) {
        if (!add2Text.empty())
            add2Text += u' ';
        add2Text += a;
    }

    Candidate c;
    c.fields.zip = toSjisText(zip);
    c.fields.add1 = toSjisText(add1);
    c.fields.add2 = toSjisText(add2Text);
    c.fields.name = toSjisText(name);
    c.fields.tel = toSjisText(tel);
    for (const Item& i : b.items) {
        if (i.line < 1 || static_cast<std::size_t>(i.line) >= m_origin.size())
            continue;
        for (int n = m_origin[static_cast<std::size_t>(i.line) - 1];
             n < m_origin[static_cast<std::size_t>(i.line)]; ++n)
            c.lines.push_back(n);
    }
    std::sort(c.lines.begin(), c.lines.end());
    c.lines.erase(std::unique(c.lines.begin(), c.lines.end()), c.lines.end());
    c.reason = toSjisText(b.heading);
    return c;
}

OrderReading Reader::finish() {
    bool fromOrderer = false;
    Block b = chosen(fromOrderer);
    // a second address in the block is another record: a candidate of its own
    if (std::vector<Block> recs = records(b); recs.size() > 1)
        b = std::move(recs[0]);
    OrderReading r;
    Candidate c = assemble(b);
    const RecipientFields& f = c.fields;
    if (!f.zip.empty() || !f.add1.empty() || !f.add2.empty() || !f.name.empty() || !f.tel.empty())
        r.candidates.push_back(c);
    rank(r, b);
    // the first candidate fills the fields: the reader's choice unless the writer said another
    const bool same = !r.candidates.empty() && r.candidates[0].lines == c.lines &&
                      r.candidates[0].fields.add1 == f.add1;
    r.fromOrderer = fromOrderer && (r.candidates.empty() || same);
    r.fields = r.candidates.empty() ? c.fields : r.candidates[0].fields;
    if (r.fields.zip.empty())
        r.missing.push_back(MissingField::Zip);
    if (r.fields.add1.empty() && r.fields.add2.empty())
        r.missing.push_back(MissingField::Address);
    if (r.fields.name.empty())
        r.missing.push_back(MissingField::Name);
    if (r.fields.tel.empty())
        r.missing.push_back(MissingField::Tel);
    return r;
}

void Reader::enter(Blk b, const Text& words) {
    m_current = b;
    Block& bl = block(b);
    if (bl.heading.empty()) {
        std::size_t e = words.size();
        while (e > 0 && (isSpace(words.raw[e - 1]) || V(u":：").find(words.raw[e - 1]) != V::npos))
            --e;
        bl.heading = trimmed(words.sub(0, std::min<std::size_t>(e, 16))).raw;
    }
}

} // namespace transfer::reader
