// Every recipient a text names. A block's items are split into records where the text anchors
// a second address; each record is a candidate. Their order: the block the reader chose first,
// then the others by their role, and above both what the writer says of one of them ("今回のみ",
// "発送済み", "旧住所", "変更後").
#include "reader/address.h"
#include "reader/names.h"
#include "reader/numbers.h"
#include "reader/reader.h"

#include "platform/codepage.h"

#include <algorithm>

namespace transfer::reader {

namespace {

// A whole address: a postal code, or a place named down to its street number.
bool anchors(const Item& i) {
    return i.kind == Kind::Zip ||
           (i.kind == Kind::Address && !i.building && namesPlace(i.text.key) &&
            splitStreet(i.text.key).street && isAddressLike(i.text.key));
}

bool streetOf(const Item& i) {
    return i.kind == Kind::Address && !i.building && splitStreet(i.text.key).street;
}

// Words that send to the record they stand by, and words that tell it is not the one to send
// to now. "今回" and "本日" count only with what they ask for: "今回のみ", "本日は…分を発送".
constexpr std::array<V, 12> kToNow = {u"今回のみ",     u"変更後",     u"新住所",   u"新しい住所",
                                      u"新しいお届け", u"引っ越し先", u"引越し先", u"転居先",
                                      u"こちらに",     u"こちらへ",   u"こちら宛", u"こちらまで"};
constexpr std::array<V, 18> kNotNow = {
    u"発送済", u"送付済",   u"出荷済", u"配送済",     u"お届け済",   u"旧住所",
    u"以前",   u"前回",     u"変更前", u"元の住所",   u"もとの住所", u"送らない",
    u"送らず", u"前の住所", u"対象外", u"届きました", u"届いた",     u"受け取りました"};

} // namespace

// +1: the line sends to the record it speaks of; -1: that record is not to be sent to now.
int instruction(V k) {
    // "【旧】", "新：", "旧 お届け先": a heading that says which one
    std::size_t b = 0;
    while (b < k.size() && (isDecoration(k[b]) || isOpenBracket(k[b]) || isSpace(k[b])))
        ++b;
    const V head = k.substr(b);
    const auto marks = [&](char16_t c) {
        if (head.empty() || head[0] != c)
            return false;
        const V after = head.substr(1);
        return after.empty() || isCloseBracket(after[0]) || isSpace(after[0]) || after[0] == u':' ||
               after.starts_with(u"お届け") || after.starts_with(u"送") ||
               after.starts_with(u"住所") || after.starts_with(u"の");
    };
    if (containsAny(k, kNotNow) || marks(u'旧'))
        return -1;
    if (containsAny(k, kToNow) || marks(u'新'))
        return 1;
    // "（まだです）": not sent yet
    if (contains(k, u"まだ"))
        return 1;
    const bool when = contains(k, u"今回") || contains(k, u"本日") || contains(k, u"今日");
    return when && containsAny(k, std::array<V, 6>{u"のみ", u"分", u"送", u"届", u"発送", u"出荷"})
               ? 1
               : 0;
}

// "2件目のみ", "No.3の方だけ", "「2」のみ", "Bのみ": the record a line counts to, from 1; 0 when
// it counts none. A letter counts A as 1.
int ordinal(V k) {
    for (V w : {V(u"件目"), V(u"番目"), V(u"人目"), V(u"つ目"), V(u"か所目"), V(u"ヶ所目")})
        if (const std::size_t at = k.find(w); at != V::npos && at > 0) {
            const char16_t c = k[at - 1];
            if (isDigit(c))
                return c - u'0';
            if (const std::size_t n = V(u"一二三四五六七八九").find(c); n != V::npos)
                return static_cast<int>(n) + 1;
        }
    const auto only = [](V after) {
        for (V w : {V(u"のみ"), V(u"だけ"), V(u"の方"), V(u"分"), V(u"を"), V(u"は")})
            if (after.starts_with(w))
                return true;
        return false;
    };
    for (std::size_t i = 0; i < k.size(); ++i) {
        // one digit or capital letter standing alone: "No.3", "「2」", "B"
        const bool digit = isDigit(k[i]), letter = k[i] >= u'A' && k[i] <= u'H';
        if (!digit && !letter)
            continue;
        const bool alone = (i == 0 || !isLatin(k[i - 1]) || k.substr(0, i).ends_with(u"No") ||
                            k.substr(0, i).ends_with(u"no")) &&
                           (i + 1 == k.size() || (!isDigit(k[i + 1]) && !isLatin(k[i + 1])));
        if (!alone || (digit && i > 0 && isDigit(k[i - 1])))
            continue;
        std::size_t e = i + 1;
        if (e < k.size() && isCloseBracket(k[e]))
            ++e;
        const bool marked = k.substr(0, i).ends_with(u"No.") || k.substr(0, i).ends_with(u"No") ||
                            (i > 0 && isOpenBracket(k[i - 1]));
        if (only(k.substr(e)) && (marked || letter))
            return digit ? k[i] - u'0' : k[i] - u'A' + 1;
    }
    return 0;
}

std::vector<Block> records(const Block& b) {
    std::vector<Block> out;
    Block r;
    int lastAnchorLine = -10;
    bool hasZip = false, complete = false;
    bool corrected = false; // the record's place was told as a correction
    for (const Item& i : b.items) {
        // a correction's place replaces the one before it: no record of its own
        const bool split = anchors(i) && (i.kind == Kind::Zip ? hasZip : complete && hasZip) &&
                           i.line > lastAnchorLine && i.corrected == corrected;
        if (split) {
            // the lines of the new record's paragraph told before its anchor go with it, when
            // the records are told name first
            const bool nameFirst = !r.items.empty() && r.items.front().kind != Kind::Zip &&
                                   r.items.front().kind != Kind::Address;
            Block next;
            while (nameFirst && !r.items.empty() && r.items.back().para == i.para &&
                   r.items.back().line > lastAnchorLine && !anchors(r.items.back())) {
                next.items.insert(next.items.begin(), r.items.back());
                r.items.pop_back();
            }
            out.push_back(std::move(r));
            r = std::move(next);
            hasZip = complete = false;
        }
        if (anchors(i) || streetOf(i)) {
            if (!hasZip && !complete)
                corrected = i.corrected;
            lastAnchorLine = i.line;
        }
        hasZip |= i.kind == Kind::Zip;
        complete |= streetOf(i);
        r.items.push_back(i);
    }
    if (!r.items.empty())
        out.push_back(std::move(r));
    for (Block& rec : out)
        rec.heading = b.heading;
    return out;
}

void Reader::rank(OrderReading& reading, const Block& chosenBlock) const {
    struct Ranked {
        Candidate c;
        int prior;    // the block's role: the chosen block first, the orderer's last
        int said = 0; // what the writer says of it
        int first = 0;
        int last = 0;
    };
    std::vector<Ranked> all;
    const auto span = [](const Block& b, int& first, int& last) {
        first = 1 << 20;
        last = 0;
        for (const Item& i : b.items) {
            first = std::min(first, i.line);
            last = std::max(last, i.line);
        }
    };
    const auto located = [](const Block& b) {
        return std::any_of(b.items.begin(), b.items.end(), [](const Item& i) {
            return i.kind == Kind::Zip || (i.kind == Kind::Address && !i.building);
        });
    };
    if (!reading.candidates.empty()) {
        Ranked r{reading.candidates[0], 4};
        span(chosenBlock, r.first, r.last);
        all.push_back(std::move(r));
    }
    constexpr std::pair<Blk, int> order[] = {
        {Blk::Recipient, 3}, {Blk::None, 2}, {Blk::Other, 1}, {Blk::Orderer, 0}};
    for (const auto& [blk, prior] : order)
        for (const Block& rec : records(m_blocks[static_cast<std::size_t>(blk)])) {
            if (!located(rec))
                continue;
            Ranked r{assemble(rec), prior};
            const RecipientFields& f = r.c.fields;
            if (std::any_of(all.begin(), all.end(), [&](const Ranked& o) {
                    const RecipientFields& g = o.c.fields;
                    return g.zip == f.zip && g.add1 == f.add1 && g.add2 == f.add2 &&
                           (g.name == f.name || f.name.empty());
                }))
                continue;
            span(rec, r.first, r.last);
            all.push_back(std::move(r));
        }
    if (all.size() < 2) {
        reading.candidates.clear();
        for (Ranked& r : all)
            reading.candidates.push_back(std::move(r.c));
        return;
    }

    // What the writer says of a record: on its own lines, on the heading lines right above it,
    // or on a note right below it; a line naming a record's family name speaks of that one.
    std::vector<int> owner(m_keys.size() + 2, -1);
    for (std::size_t n = 0; n < all.size(); ++n)
        for (int l = all[n].first; l <= all[n].last; ++l)
            if (owner[static_cast<std::size_t>(l)] < 0)
                owner[static_cast<std::size_t>(l)] = static_cast<int>(n);
    for (std::size_t l = 1; l <= m_keys.size(); ++l) {
        const V k = m_keys[l - 1];
        const int say = k.empty() ? 0 : instruction(k);
        if (say == 0)
            continue;
        int target = -1;
        // a line naming a record's family name speaks of it, the record it stands in first
        std::vector<int> named;
        for (std::size_t n = 0; n < all.size(); ++n) {
            const U16 name = makeText(cp932::toUtf16Lossy(all[n].c.fields.name)).key;
            const auto toks = tokens(name);
            if (!toks.empty() && toks[0].second - toks[0].first >= 2 &&
                contains(k, V(name).substr(toks[0].first, toks[0].second - toks[0].first)))
                named.push_back(static_cast<int>(n));
        }
        if (!named.empty())
            target = std::find(named.begin(), named.end(), owner[l]) != named.end() ? owner[l]
                                                                                    : named[0];
        // "2件目のみ": counted in the text's order, the orderer's not counted
        if (const int nth = ordinal(k); target < 0 && nth > 0) {
            std::vector<std::pair<int, int>> listed;
            for (std::size_t n = 0; n < all.size(); ++n)
                if (all[n].prior > 0)
                    listed.emplace_back(all[n].first, static_cast<int>(n));
            std::sort(listed.begin(), listed.end());
            if (static_cast<std::size_t>(nth) <= listed.size())
                target = listed[static_cast<std::size_t>(nth) - 1].second;
        }
        // "今回は…送って": a sentence about when names the one it means; it is no heading
        const bool aboutWhen =
            !containsAny(k, kToNow) && !containsAny(k, kNotNow) && say > 0 &&
            (contains(k, u"今回") || contains(k, u"本日") || contains(k, u"今日"));
        if (aboutWhen && target < 0)
            continue;
        if (target < 0)
            target = owner[l];
        // a note right below a record, or a heading right above one (blank lines between
        // count for nothing); between two, "※…" and sentences are notes, the rest headings
        const int above = l > 1 && !m_keys[l - 2].empty() ? owner[l - 1] : -1;
        int below = -1;
        bool tight = false;
        for (std::size_t n = l + 1; n <= m_keys.size() && n <= l + 3; ++n) {
            if (owner[n] >= 0) {
                below = owner[n];
                tight = n == l + 1;
                break;
            }
            if (!m_keys[n - 1].empty())
                break;
        }
        const bool note = k.starts_with(u"※") || contains(k, u"。") || isSentence(k);
        if (target < 0)
            target = above >= 0 && (below < 0 || !tight || note) ? above : below;
        if (target >= 0)
            all[static_cast<std::size_t>(target)].said += say;
    }
    std::stable_sort(all.begin(), all.end(), [](const Ranked& a, const Ranked& b) {
        const int sa = std::clamp(a.said, -1, 1), sb = std::clamp(b.said, -1, 1);
        if (sa != sb)
            return sa > sb;
        return a.prior > b.prior;
    });
    reading.candidates.clear();
    for (Ranked& r : all)
        reading.candidates.push_back(std::move(r.c));
}

} // namespace transfer::reader
