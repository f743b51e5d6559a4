#include "reader/address.h"
#include "reader/names.h"
#include "reader/numbers.h"
#include "reader/reader.h"

#include <algorithm>

namespace transfer::reader {

// A line that is only a label: a block's heading, or a field whose value follows below.
bool Reader::header(const Text& core) {
    const U16 k = labelKey(core.key);
    Label l;
    const std::size_t n = k.empty() ? 0 : chainLabel(k, l);
    if (n == 0 || !l.any())
        return false;
    if (n != k.size()) {
        // "お届け先２" (one of several), "送り先は" (a message going on with the address).
        // "お届け先1（全1件）", "お届け先②[ギフト]": what a bracket holds counts for nothing
        U16 rest;
        std::size_t from = n;
        while (from > 0 && isOpenBracket(k[from - 1]))
            --from;
        for (std::size_t i = from, depth = 0; i < k.size(); ++i) {
            depth += isOpenBracket(k[i]);
            if (depth == 0)
                rest += k[i];
            depth -= depth > 0 && isCloseBracket(k[i]);
        }
        const bool numbered = std::all_of(rest.begin(), rest.end(), [](char16_t c) {
            return isDigit(c) || (c >= u'①' && c <= u'⑳') || isOpenBracket(c) || isCloseBracket(c);
        });
        const bool particle = rest == u"は" || rest == u"へ" || rest == u"に" || rest == u"まで";
        const bool blockOnly = l.blk != Blk::None && l.fld == Fld::None;
        if (!(numbered && blockOnly) && !(particle && (blockOnly || l.fld != Fld::Ignore)))
            return false;
    }
    if (l.blk != Blk::None && l.fld != Fld::Ignore)
        enter(l.blk, core);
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
        // a column whose heading names what the slip does not take ("個数") is not read
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (!labels[i].any() && cells[i].size() > 0)
                labels[i].fld = lenientLabel(labelKey(cells[i].key)).fld;
        // "お届け先名 〒 住所": a column without a block belongs to the one before it.
        for (std::size_t i = 1; i < labels.size(); ++i)
            if (labels[i].blk == Blk::None)
                labels[i].blk = labels[i - 1].blk;
        m_columns = std::move(labels);
        return;
    }
    const bool byHeader = m_columns.size() == cells.size();
    // "合計<tab><tab>2": the sum under the rows, no record
    if (byHeader && !cells.empty() && isTotal(cells[0].key))
        return;
    ++m_para; // each row is a record of its own
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Label l = byHeader ? m_columns[i] : Label{};
        const Blk b = l.blk != Blk::None ? l.blk : m_current;
        if (l.fld != Fld::None)
            labelled(b, l.fld, cells[i], false);
        else if (!byHeader || l.fld != Fld::Ignore)
            unlabelled(b, cells[i], kUnlabelled);
    }
}

void Reader::feed(V rawLine) {
    // "| お名前 | 平野 真央 |", "│会社名　│…│": a table copied from a page, a wiki or a form
    // drawn with a frame; its bars are cells' edges.
    const auto bar = [](char16_t c) { return c == u'|' || c == u'│' || c == u'┃'; };
    Text bars = rawLine.find_first_of(u"|｜│┃") != V::npos ? trimmed(makeText(rawLine)) : Text{};
    for (char16_t& c : bars.key)
        c = bar(c) ? u'|' : c;
    if (bars.size() >= 3 && bars.key.front() == u'|' && bars.key.back() == u'|') {
        U16 cells(V(bars.raw).substr(1, bars.size() - 2));
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (bars.key[i + 1] == u'|')
                cells[i] = u'\t';
        if (cells.find(u'\t') != U16::npos)
            return feed(cells);
    }
    ++m_line;
    Text line = trimmed(makeText(rawLine));
    m_keys.push_back(line.key);
    if (line.size() > 0 && (isFrame(line.key.front()) || isFrame(line.key.back())))
        line = withoutFrame(line);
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
        // "お届け先: 〒874-0920 …<tab>柚子胡椒 80g<tab>2": a labelled value, then the columns of
        // something else pasted beside it
        if (const std::size_t colon = all.empty() ? npos : all[0].key.find(u':');
            m_columns.empty() && all.size() >= 2 && colon != npos && colon > 0 && colon <= 12 &&
            colon + 1 < all[0].size() &&
            lenientLabel(labelKey(V(all[0].key).substr(0, colon))).any()) {
            feedCore(all[0]);
            return;
        }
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
                    enter(l.blk, cells[0]);
                labelled(l.blk != Blk::None ? l.blk : m_current, l.fld, cells[1], false);
                return;
            }
        }
    }

    // Comma-separated rows: "久保 美紀,1050011,東京都…", quoted or not; not a labelled value
    // that lists its parts with commas ("Address: 302号室 コスモ本郷, 本郷3-33-5, 文京区").
    if (const std::size_t colon = line.key.find(u':');
        colon == npos || (colon > line.key.find(u',') && colon > 24) ||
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
    // "1. 〒327-0043 …", "② 〒…": one of several numbered records
    if (const std::size_t n = listMarkEnd(line.key); n > 0 && n < line.size()) {
        ++m_para;
        return feedCore(trimmed(line.sub(n)));
    }
    if (correction(line))
        return;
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
    // "【新】", "※今回のみ": a word on which of several the text means, no value
    if (heading.size() <= 12 && !hasDigit(heading.key) && instruction(heading.key) != 0) {
        ++m_para;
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
            const Text rest = trimmed(core.sub(c + 1));
            if (l.any()) {
                valueAt = c + 1;
                sure = true;
            } else if (rest.size() > 0 && (isNoise(rest.key) || isGoods(rest.key))) {
                return; // "【ワンストップ特例申請】希望する": a question the slip has no use for
            } else {
                l = {};
            }
        }
    }
    if (valueAt == npos) {
        const std::size_t colon = core.key.find_first_of(u":");
        // "山口 剛  14:22": a clock, not a label's colon
        const bool clock = colon != npos && clockAt(core.key, colon);
        if (colon != npos && colon > 0 && colon <= 24 && !clock) {
            const U16 k = labelKey(V(core.key).substr(0, colon));
            const bool digitsInLabel = std::any_of(k.begin(), k.end(), isDigit) &&
                                       !k.starts_with(u"住所") && !k.starts_with(u"address") &&
                                       !numberedLabel(k);
            // "自宅：〒693-0001 …", "会社：〒683-0812 …": one of the writer's places; the one the
            // text sends to, else the first
            if (const Text value = placeWordOf(k).empty() ? Text{} : trimmed(core.sub(colon + 1));
                value.size() > 0 && (findZip(value.key, false) ||
                                     (isAddressLike(value.key) && namesPlace(value.key)))) {
                const bool chosen = m_sendTo.empty() ? !m_placeRead : placeWordOf(k) == m_sendTo;
                m_placeRead = true;
                if (chosen && (!m_sendTo.empty() || lenientLabel(k).blk == Blk::Recipient))
                    m_current = Blk::Recipient;
                ++m_para;
                unlabelled(chosen ? m_current : Blk::Other, value, kBlockLabelled);
                return;
            }
            // "445番地 メモ：インターホン故障中": the address, then a note of its own
            if (const std::size_t end = digitsInLabel ? addressEnd(core.key) : 0;
                end > 0 && end < colon && isAddressLike(V(core.key).substr(0, end))) {
                feedCore(trimmed(core.sub(0, end)));
                feedCore(trimmed(core.sub(end)));
                return;
            }
            // "旧：〒…", "新：〒…": which of two places, the old one kept as someone else's
            if (const int say = digitsInLabel ? 0 : instruction(k); say != 0 && k.size() <= 6) {
                l = lenientLabel(k);
                l.blk = say > 0 ? Blk::Recipient : Blk::Other;
                if (l.fld == Fld::Ignore)
                    l.fld = Fld::None;
                valueAt = colon + 1;
                sure = true;
            } else if (!digitsInLabel) {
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
    if (valueAt == npos) {
        const auto head =
            core.key.begin() + static_cast<std::ptrdiff_t>(std::min(core.size(), std::size_t{25}));
        const std::size_t arrow = std::find_if(core.key.begin(), head, isArrow) - core.key.begin();
        if (arrow > 0 && arrow <= 24 && arrow + 1 < core.size()) {
            // "住所確認 → 〒564-…", "宛名確認 → 古賀 悠真 様": a checklist's step and its value
            const Label al = lenientLabel(labelKey(V(core.key).substr(0, arrow)));
            if ((al.blk != Blk::None || al.fld != Fld::None) && al.fld != Fld::Ignore) {
                l = al;
                valueAt = arrow + 1;
            }
        }
    }

    if (valueAt != npos) {
        Text value = trimmed(core.sub(valueAt));
        while (value.size() > 0 &&
               (value.key[0] == u':' || value.key[0] == u'=' || isArrow(value.key[0])))
            value = trimmed(value.sub(1));
        if (l.blk != Blk::None && l.fld != Fld::Ignore)
            enter(l.blk, core.sub(0, valueAt));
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

void Reader::sendToOf(const std::vector<U16>& lines) {
    for (const U16& l : lines) {
        // a place's name: 自宅, 会社, 勤務先, 職場, 事務所, 実家
        if (std::none_of(l.begin(), l.end(), [](char16_t c) {
                return c >= u'勤' && (c == u'宅' || c == u'社' || c == u'勤' || c == u'職' ||
                                      c == u'務' || c == u'実');
            }))
            continue;
        const Text t = makeText(l);
        for (V place : kPlaceWords)
            for (std::size_t at = t.key.find(place); at != npos; at = t.key.find(place, at + 1)) {
                const V after = V(t.key).substr(at + place.size());
                if (after.starts_with(u"に") || after.starts_with(u"へ") ||
                    after.starts_with(u"宛"))
                    m_sendTo = place;
            }
    }
}

void Reader::codesOf(const std::vector<U16>& lines) {
    if (!m_towns.active())
        return;
    for (const U16& l : lines) {
        const Text t = makeText(l);
        auto z = findZip(t.key, false);
        if (!z)
            z = findZipToken(t.key);
        if (z)
            m_towns.codeSeen(z->value);
    }
}

} // namespace transfer::reader
