#include "batch/shipments.h"

#include "platform/codepage.h"
#include "platform/utf8.h"

#include <algorithm>
#include <map>

namespace batch {

namespace {

// A cell as compared between rows: blanks and hyphens out, full-width letters and digits
// folded, Latin letters in lower case; of a postal code or telephone only the digits, so that
// "100-0005" and "'1000005" name the same place.
std::string comparable(std::string_view cell, bool digitsOnly) {
    std::string out;
    for (std::size_t i = 0; i < cell.size();) {
        char32_t c = utf8::next(cell, i);
        if (c >= 0xFF01 && c <= 0xFF5E)
            c -= 0xFEE0;
        if (c >= U'A' && c <= U'Z')
            c += 0x20;
        const bool digit = c >= U'0' && c <= U'9';
        if (digitsOnly ? !digit
                       : (c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\u3000' ||
                          c == U'-' || c == U'‐' || c == U'－' || c == U'−'))
            continue;
        utf8::append(out, c);
    }
    return out;
}

bool digitAt(const std::string& s, std::size_t pos) {
    return pos < s.size() && s[pos] >= '0' && s[pos] <= '9';
}

// An address as compared: the block number's words between its numbers left out, so that
// "2852番地12" and "2852-12" (hyphens are left out already) are the same place.
std::string blockNumbersPlain(std::string text) {
    for (const std::string_view word : {"丁目", "番地", "番", "号", "の"}) {
        std::size_t at = text.find(word);
        while (at != std::string::npos) {
            const std::size_t after = at + word.size();
            if (at > 0 && digitAt(text, at - 1) &&
                (digitAt(text, after) || (word == "号" && after == text.size()))) {
                text.erase(at, word.size());
                at = text.find(word, at);
            } else {
                at = text.find(word, after);
            }
        }
    }
    return text;
}

std::string trimmedCell(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    std::string out(s.substr(first, last - first + 1));
    // A spreadsheet's text mark on a number ('0001) is no part of it.
    if (out.size() > 1 && out[0] == '\'')
        out.erase(0, 1);
    return out;
}

// What one row says of its order and recipient.
struct RowKey {
    std::string order;
    std::string number;
    // The recipient's cells by kind, comparable; empty kinds left out.
    std::map<Column, std::string> recipient;
    bool orderer = false; // the row names an orderer

    bool names() const { return !number.empty() || !recipient.empty(); }
};

RowKey keyOf(const Record& record, const Mapping& mapping) {
    RowKey key;
    for (std::size_t i = 0; i < mapping.size() && i < record.cells.size(); ++i) {
        const Column c = mapping[i];
        const std::string& cell = record.cells[i];
        if (c == Column::OrderNumber && key.order.empty())
            key.order = trimmedCell(cell);
        else if (c == Column::RecipientNumber && key.number.empty())
            key.number = trimmedCell(cell);
        else if (isOrdererColumn(c) && !comparable(cell, false).empty())
            key.orderer = true;
        else if (isRecipientColumn(c)) {
            const bool digits = c == Column::Zip || c == Column::Tel || c == Column::TelOther;
            const bool address = c == Column::Prefecture || c == Column::City ||
                                 c == Column::Street || c == Column::Address1 ||
                                 c == Column::Address2 || c == Column::Building;
            std::string v = comparable(cell, digits);
            if (address)
                v = blockNumbersPlain(std::move(v));
            if (!v.empty())
                key.recipient[c] += v;
        }
    }
    return key;
}

// No recipient field that both name differs.
bool sameRecipient(const RowKey& a, const RowKey& b) {
    if (!a.number.empty() && !b.number.empty())
        return a.number == b.number;
    for (const auto& [kind, value] : a.recipient)
        if (const auto other = b.recipient.find(kind);
            other != b.recipient.end() && other->second != value)
            return false;
    return true;
}

int quantityOf(std::string_view cell) {
    const std::string t = comparable(cell, false);
    int n = 0;
    std::size_t digits = 0;
    for (const char c : t) {
        if (c < '0' || c > '9')
            break;
        if (++digits > 6)
            return 1; // no item row ships a million pieces: it is no quantity
        n = n * 10 + (c - '0');
    }
    return digits ? n : 1;
}

ShipmentItem itemOf(const Table& table, std::size_t row, const Mapping& mapping, bool& any) {
    const Record& record = table.rows[row];
    ShipmentItem item;
    item.row = row;
    item.line = record.line;
    any = false;
    for (std::size_t i = 0; i < mapping.size() && i < record.cells.size(); ++i) {
        const std::string cell = trimmedCell(record.cells[i]);
        if (cell.empty())
            continue;
        switch (mapping[i]) {
        case Column::Goods: {
            std::string oneLine = cell;
            std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
            item.name += (item.name.empty() ? "" : " ") + oneLine;
            any = true;
            break;
        }
        case Column::ItemId:
            if (item.itemId.empty())
                item.itemId = cell, any = true;
            break;
        case Column::Quantity:
            item.quantity = quantityOf(cell);
            any = true;
            break;
        default:
            break;
        }
    }
    return item;
}

} // namespace

std::vector<Shipment> groupShipments(const Table& table, const Mapping& mapping) {
    struct Group {
        Shipment shipment;
        RowKey key; // the recipient as its rows name it, merged
    };
    std::vector<Group> groups;
    std::map<std::string, std::vector<std::size_t>> byOrder; // order number -> groups
    std::vector<std::pair<std::size_t, std::string>> followUps;
    std::vector<std::size_t> continuing;                    // rows that name nobody
    std::vector<std::size_t> groupOf(table.rows.size(), 0); // of each row, once placed
    const auto start = [&](std::size_t row, RowKey key) {
        Group g;
        g.shipment.orderNumber = key.order;
        g.shipment.recipientNumber = key.number;
        g.shipment.rows.push_back(row);
        groupOf[row] = groups.size();
        if (!key.order.empty())
            byOrder[key.order].push_back(groups.size());
        g.key = std::move(key);
        groups.push_back(std::move(g));
    };

    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        RowKey key = keyOf(table.rows[r], mapping);
        // A row that names no order, no recipient and no orderer (an item written under its
        // order's first row) continues the parcel above it.
        if (key.order.empty() && !key.names() && !key.orderer && r > 0) {
            continuing.push_back(r);
            continue;
        }
        if (key.order.empty()) {
            start(r, std::move(key));
            continue;
        }
        if (!key.names()) {
            followUps.emplace_back(r, key.order);
            continue;
        }
        Group* found = nullptr;
        for (const std::size_t g : byOrder[key.order])
            if (sameRecipient(groups[g].key, key)) {
                found = &groups[g];
                break;
            }
        if (!found) {
            start(r, std::move(key));
            continue;
        }
        found->shipment.rows.push_back(r);
        groupOf[r] = static_cast<std::size_t>(found - groups.data());
        if (found->key.number.empty())
            found->key.number = key.number;
        for (auto& [kind, value] : key.recipient)
            found->key.recipient.emplace(kind, std::move(value));
    }
    // A row without recipient cells goes with the shipment of its order before it, else the
    // first after it; an order none of whose rows names a recipient is one shipment still.
    for (const auto& [r, order] : followUps) {
        const std::vector<std::size_t>& of = byOrder[order];
        std::size_t chosen = of.empty() ? groups.size() : of.front();
        for (const std::size_t g : of)
            if (groups[g].shipment.rows.front() < r)
                chosen = g;
        if (chosen == groups.size()) {
            RowKey key;
            key.order = order;
            start(r, std::move(key));
        } else {
            groups[chosen].shipment.rows.push_back(r);
            groupOf[r] = chosen;
        }
    }
    for (const std::size_t r : continuing) {
        groups[groupOf[r - 1]].shipment.rows.push_back(r);
        groupOf[r] = groupOf[r - 1];
    }

    std::vector<Shipment> out;
    out.reserve(groups.size());
    for (Group& g : groups) {
        Shipment& s = g.shipment;
        std::sort(s.rows.begin(), s.rows.end());
        s.lead = s.rows.front();
        for (const std::size_t r : s.rows)
            if (!keyOf(table.rows[r], mapping).recipient.empty()) {
                s.lead = r;
                break;
            }
        for (const std::size_t r : s.rows) {
            bool any = false;
            ShipmentItem item = itemOf(table, r, mapping, any);
            if (any)
                s.items.push_back(std::move(item));
        }
        out.push_back(std::move(s));
    }
    std::sort(out.begin(), out.end(),
              [](const Shipment& a, const Shipment& b) { return a.rows.front() < b.rows.front(); });
    return out;
}

std::vector<std::size_t> linesOf(const Table& table, const Shipment& shipment) {
    std::vector<std::size_t> lines;
    for (const std::size_t r : shipment.rows)
        lines.push_back(table.rows[r].line);
    return lines;
}

std::string describeLines(const std::vector<std::size_t>& lines) {
    if (lines.empty())
        return {};
    bool consecutive = true;
    for (std::size_t k = 1; k < lines.size(); ++k)
        consecutive = consecutive && lines[k] == lines[k - 1] + 1;
    if (lines.size() > 2 && consecutive)
        return std::to_string(lines.front()) + "〜" + std::to_string(lines.back()) + "行目";
    std::string out;
    for (const std::size_t l : lines)
        out += (out.empty() ? "" : ", ") + std::to_string(l);
    return out + "行目";
}

} // namespace batch
