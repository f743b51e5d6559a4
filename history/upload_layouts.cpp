/*
 * Tells which shop system a sheet came from by its headings, and writes tracking numbers back in
 * an upload layout. One table pairs each system's stored name with a display label and the
 * headings that mark its export. A second table lists the upload layouts, and each layout names at
 * most one shop system. uploadLayoutFor picks a layout from the shopSystem that all records share.
 * writeUpload sends a layout name either to trackingCsv for the generic CSV or to the Amazon
 * tab-separated writer.
 */
#include "history/upload_layouts.h"

#include "records.h"

#include <algorithm>
#include <cstdio>

namespace history {
namespace {

// Headings compared without case, blanks, hyphens and full-width forms.
bool has(const std::vector<std::string>& keys, const char* heading) {
    // The heading goes through the same searchKey as the keys, so both sides are compared in one
    // normalised form.
    return std::find(keys.begin(), keys.end(), searchKey(heading)) != keys.end();
}

// `name` is the value records keep in shopSystem and layouts refer to; `label` is only for
// display.
struct System {
    const char* name;
    const char* label;
    // Headings that only this system's export carries together.
    std::vector<const char*> marks;
};

const std::vector<System>& systems() {
    // The first system whose marks all appear wins, and one mark alone never decides. Headings
    // with "order-id" but no "order-item-id" match nothing.
    static const std::vector<System> list = {
        {"amazon", "Amazon (出品者出荷)", {"order-id", "order-item-id"}},
        {"rakuten", "楽天市場 (RMS)", {"受注番号", "送付先郵便番号1"}},
        {"yahoo", "Yahoo!ショッピング", {"OrderId", "ShipZipCode"}},
        {"shopify", "Shopify", {"Lineitem name", "Shipping Zip"}},
        {"base", "BASE", {"注文ID", "郵便番号(配送先)"}},
        {"colorme", "カラーミーショップ", {"売上ID", "配送先ID"}},
        {"stores", "STORES", {"注文番号", "配送先 郵便番号"}},
    };
    return list;
}

// The separator is chosen by the caller: '-' gives "2026-12-14" for the Amazon file.
std::string ymd(const std::chrono::year_month_day& d, char sep) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%c%02u%c%02u", static_cast<int>(d.year()), sep,
                  static_cast<unsigned>(d.month()), sep, static_cast<unsigned>(d.day()));
    return buf;
}

std::string oneLine(std::string cell) {
    // A tab or line break would start a new cell or line of the flat file.
    std::replace_if(
        cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return cell;
}

} // namespace

// Headings are normalised once up front. A sheet that carries no system's full set of marks gives
// an empty name.
std::string shopSystemOfHeadings(const std::vector<std::string>& headings) {
    std::vector<std::string> keys;
    keys.reserve(headings.size());
    for (const std::string& h : headings)
        keys.push_back(searchKey(h));
    for (const System& s : systems())
        if (std::all_of(s.marks.begin(), s.marks.end(),
                        [&](const char* mark) { return has(keys, mark); }))
            return s.name;
    return {};
}

// An unknown name is returned as given, so an empty system stays empty.
std::string shopSystemLabel(const std::string& system) {
    for (const System& s : systems())
        if (system == s.name)
            return s.label;
    return system;
}

const std::vector<UploadLayout>& uploadLayouts() {
    // Generic must stay first, because uploadLayoutFor returns front() as its fallback. Its empty
    // shop system ties it to no system.
    static const std::vector<UploadLayout> list = {
        {"generic", "お問い合わせ番号CSV (汎用)", "", ".csv"},
        {"amazon", "Amazon 出荷通知ファイル (タブ区切り)", "amazon", ".txt"},
    };
    return list;
}

const UploadLayout* uploadLayout(const std::string& name) {
    for (const UploadLayout& l : uploadLayouts())
        if (l.name == name)
            return &l;
    return nullptr;
}

// Records from mixed systems, records with no system, and systems without a layout all fall back
// to generic. Example: two "amazon" records give the Amazon layout, while one "amazon" record and
// one with an empty system give generic.
const UploadLayout& uploadLayoutFor(const std::vector<SlipRecord>& records) {
    const UploadLayout& generic = uploadLayouts().front();
    if (records.empty())
        return generic;
    const std::string& system = records.front().shopSystem;
    for (const SlipRecord& r : records)
        if (r.shopSystem != system)
            return generic;
    for (const UploadLayout& l : uploadLayouts())
        if (!system.empty() && l.shopSystem == system)
            return l;
    return generic;
}

// The encoding applies to generic only. For generic, `lines` is the record count and nothing is
// skipped.
UploadFile writeUpload(const std::string& layout, const std::vector<SlipRecord>& records,
                       CsvEncoding genericEncoding) {
    if (layout == "generic") {
        UploadFile f;
        f.bytes = trackingCsv(records, genericEncoding);
        f.lines = static_cast<int>(records.size());
        return f;
    }
    if (layout == "amazon")
        return amazonShipConfirmation(records);
    throw HistoryError("お問い合わせ番号の書式「" + layout + "」はありません");
}

// Writes tab-separated lines with CRLF after a heading row. A record without an order number is
// only counted in `skipped`. A record with items gets one line per item, with that item's id and
// quantity; a record without items gets one line with both left blank.
UploadFile amazonShipConfirmation(const std::vector<SlipRecord>& records) {
    UploadFile f;
    std::string& out = f.bytes;
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            out += (i ? "\t" : "") + oneLine(cells[i]);
        out += "\r\n";
    };
    line({"order-id", "order-item-id", "quantity", "ship-date", "carrier-code", "carrier-name",
          "tracking-number", "ship-method"});
    for (const SlipRecord& r : records) {
        if (r.orderNumber.empty()) {
            ++f.skipped;
            continue;
        }
        const std::string date = ymd(r.slip.DateTimePicker_1, '-');
        // Without its items the line confirms the whole order.
        if (r.items.empty()) {
            line({r.orderNumber, "", "", date, "Japan Post", "", r.tracking, ""});
            ++f.lines;
        }
        for (const SlipItem& item : r.items) {
            line({r.orderNumber, item.itemId, std::to_string(item.quantity), date, "Japan Post", "",
                  r.tracking, ""});
            ++f.lines;
        }
    }
    return f;
}

} // namespace history
