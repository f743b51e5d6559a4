// The tables of the history and a record as a row, shared by both back-ends.
#include "schema.h"

#include "records.h"

#include "platform/json_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <type_traits>

namespace history {
namespace {

// Schema steps, version n+1 made by kMigrations[n]. Only text, integer and one primary key, so
// that a database server holds the same tables (see migration()).
const char* const kMigrations[] = {
    R"(CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
       CREATE TABLE slips(
         id INTEGER PRIMARY KEY,
         uid TEXT NOT NULL UNIQUE,
         desk TEXT NOT NULL,
         printed_at INTEGER NOT NULL,
         printer TEXT NOT NULL,
         job_id INTEGER NOT NULL,
         output_file TEXT NOT NULL,
         source TEXT NOT NULL,
         source_file TEXT NOT NULL,
         order_number TEXT NOT NULL,
         slip_type TEXT NOT NULL,
         slip_type_index INTEGER NOT NULL,
         zip TEXT NOT NULL, add1 TEXT NOT NULL, add2 TEXT NOT NULL,
         name TEXT NOT NULL, tel TEXT NOT NULL,
         sender_zip TEXT NOT NULL, sender_add1 TEXT NOT NULL, sender_add2 TEXT NOT NULL,
         sender_name TEXT NOT NULL, sender_tel TEXT NOT NULL, sender_printed INTEGER NOT NULL,
         goods1 TEXT NOT NULL, goods2 TEXT NOT NULL, goods3 TEXT NOT NULL,
         slip_date TEXT NOT NULL, slip_date_printed INTEGER NOT NULL,
         delivery_month TEXT NOT NULL, delivery_day TEXT NOT NULL,
         time_slots TEXT NOT NULL,
         notice_wanted INTEGER NOT NULL, notice_not_wanted INTEGER NOT NULL,
         font_size INTEGER NOT NULL,
         offset_top TEXT NOT NULL, offset_left TEXT NOT NULL,
         dpix TEXT NOT NULL, dpiy TEXT NOT NULL,
         tracking TEXT NOT NULL DEFAULT '',
         note TEXT NOT NULL DEFAULT '',
         recipient_key TEXT NOT NULL,
         search_text TEXT NOT NULL);
       CREATE INDEX slips_time ON slips(printed_at, search_text);
       CREATE INDEX slips_recipient ON slips(recipient_key, printed_at);
       CREATE TABLE recipient_marks(
         recipient_key TEXT PRIMARY KEY,
         pinned INTEGER NOT NULL,
         hidden INTEGER NOT NULL);)",
    // Which desk printed an order of a shop's export first: one row per order, so that two
    // desks cannot both take it. The outbox lists the slips of a desk's own file that wait for
    // the shared server.
    R"(CREATE TABLE order_claims(
         shop TEXT NOT NULL,
         order_number TEXT NOT NULL,
         desk TEXT NOT NULL,
         printed_at INTEGER NOT NULL,
         slip_uid TEXT NOT NULL,
         PRIMARY KEY(shop, order_number));
       CREATE TABLE outbox(
         uid TEXT PRIMARY KEY,
         shop TEXT NOT NULL);)",
    // The shop system of the export a slip came from, and the items of its parcel: the shop's
    // upload of tracking numbers names them.
    R"(ALTER TABLE slips ADD COLUMN shop_system TEXT NOT NULL DEFAULT '';
       ALTER TABLE slips ADD COLUMN items TEXT NOT NULL DEFAULT '';)",
    // An order taken before its job is made: committed at once with the process that took it
    // (holder) and how long the taking holds (lease_until), completed with its slip after the
    // job. A taking whose process is gone was interrupted while it printed.
    R"(ALTER TABLE order_claims ADD COLUMN holder TEXT NOT NULL DEFAULT '';
       ALTER TABLE order_claims ADD COLUMN lease_until INTEGER NOT NULL DEFAULT 0;)",
};
// Adding a step to kMigrations without raising kSchemaVersion, or the reverse, stops the build.
static_assert(std::size(kMigrations) == kSchemaVersion);

// A name in the time_slots column and the checkbox of SlipEntry it stands for.
struct Slot {
    const char* name;
    bool slip::SlipEntry::*box;
};
// The order here is the order of the names written by timeSlots. setTimeSlots accepts them in any
// order.
constexpr Slot kSlots[] = {
    {"t1", &slip::SlipEntry::CheckBox_t1},   {"t2", &slip::SlipEntry::CheckBox_t2},
    {"t3", &slip::SlipEntry::CheckBox_t3},   {"t4", &slip::SlipEntry::CheckBox_t4},
    {"t5", &slip::SlipEntry::CheckBox_t5},   {"t6", &slip::SlipEntry::CheckBox_t6},
    {"t71", &slip::SlipEntry::CheckBox_t71}, {"t72", &slip::SlipEntry::CheckBox_t72},
    {"t73", &slip::SlipEntry::CheckBox_t73}, {"t74", &slip::SlipEntry::CheckBox_t74},
    {"t75", &slip::SlipEntry::CheckBox_t75}, {"t76", &slip::SlipEntry::CheckBox_t76},
    {"t77", &slip::SlipEntry::CheckBox_t77},
};

// The checked boxes' names joined by single blanks. For example, t1 and t72 checked give "t1 t72",
// and no box checked gives an empty text.
std::string timeSlots(const slip::SlipEntry& s) {
    std::string out;
    for (const Slot& slot : kSlots)
        if (s.*slot.box)
            out += (out.empty() ? "" : " ") + std::string(slot.name);
    return out;
}

// Sets every box, so a name absent from the text clears its box. A found name counts only when a
// blank or an end of the text stands on both sides of it. Otherwise the search goes on past that
// spot to later occurrences.
void setTimeSlots(slip::SlipEntry& s, const std::string& text) {
    for (const Slot& slot : kSlots) {
        const std::string name = slot.name;
        std::size_t at = 0;
        bool found = false;
        while (!found && (at = text.find(name, at)) != std::string::npos) {
            const std::size_t end = at + name.size();
            found = (at == 0 || text[at - 1] == ' ') && (end == text.size() || text[end] == ' ');
            at = end;
        }
        s.*slot.box = found;
    }
}

// Zero-padded year-month-day, for example month 3 and day 5 as "-03-05". parseDate reads the same
// form back.
std::string dateText(const std::chrono::year_month_day& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buf;
}

// A text without all three numbers gives the fixed fallback date written below. It does not throw,
// so one bad cell cannot stop a whole list from loading.
std::chrono::year_month_day parseDate(const std::string& text) {
    int y = 2000;
    unsigned m = 1, d = 1;
    if (std::sscanf(text.c_str(), "%d-%u-%u", &y, &m, &d) != 3)
        return std::chrono::year{2000} / 1 / 1;
    return std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
}

} // namespace

// The order matters. readRecord reads the columns by this position, with id at 0. recordCells
// produces the same sequence without id.
const char* const kColumns =
    "id, uid, desk, printed_at, printer, job_id, output_file, source, source_file, "
    "order_number, slip_type, slip_type_index, zip, add1, add2, name, tel, sender_zip, "
    "sender_add1, sender_add2, sender_name, sender_tel, sender_printed, goods1, goods2, goods3, "
    "slip_date, slip_date_printed, delivery_month, delivery_day, time_slots, notice_wanted, "
    "notice_not_wanted, font_size, offset_top, offset_left, dpix, dpiy, tracking, note, "
    "shop_system, items";

// from must lie in 0..kSchemaVersion-1, since it indexes kMigrations directly. SQLite runs the
// step text unchanged.
std::string migration(int from, Dialect dialect) {
    std::string text = kMigrations[from];
    if (dialect == Dialect::Sqlite)
        return text;
    // PostgreSQL: times in milliseconds need 64 bits, and the id is made by the server.
    const auto replaceAll = [&](const std::string& from, const std::string& to) {
        // Searching resumes after the inserted text, so a replacement that contains the pattern is
        // not replaced again.
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    };
    // This turns every INTEGER, id included, into BIGINT. The next replacement matches the BIGINT
    // spelling, so these two lines must stay in this order.
    replaceAll(" INTEGER", " BIGINT");
    replaceAll("id BIGINT PRIMARY KEY", "id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    // A B-tree entry there holds at most about 2.7 KB: a long note must not make a slip fail.
    replaceAll("slips(printed_at, search_text)", "slips(printed_at)");
    return text;
}

// An item a line: line, quantity, item id and name, separated by tabs; a tab or line break in a
// cell becomes a blank.
std::string itemsText(const std::vector<SlipItem>& items) {
    std::string out;
    const auto cell = [&](const std::string& text) {
        for (char c : text)
            out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    };
    for (const SlipItem& item : items) {
        out += std::to_string(item.line) + '\t' + std::to_string(item.quantity) + '\t';
        cell(item.itemId);
        out += '\t';
        cell(item.name);
        out += '\n';
    }
    return out;
}

// Reads itemsText's lines back. Empty text gives no items, and the final line break ends the loop
// without an empty entry. Number cells that are not numbers become 0 through atoi. The name is
// everything after the third tab.
std::vector<SlipItem> itemsOfText(const std::string& text) {
    std::vector<SlipItem> items;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t t1 = line.find('\t');
        const std::size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        const std::size_t t3 = t2 == std::string::npos ? t2 : line.find('\t', t2 + 1);
        if (t3 == std::string::npos)
            continue; // not written by itemsText
        SlipItem item;
        item.line = std::atoi(line.substr(0, t1).c_str());
        item.quantity = std::atoi(line.substr(t1 + 1, t2 - t1 - 1).c_str());
        item.itemId = line.substr(t2 + 1, t3 - t2 - 1);
        item.name = line.substr(t3 + 1);
        items.push_back(std::move(item));
    }
    return items;
}

// Each thread seeds its own generator once, from two random_device draws mixed with the current
// time. Two 64-bit draws are printed with zero padding, so every uid has exactly 32 hex digits.
std::string makeUid() {
    thread_local std::mt19937_64 random{[] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device() ^ static_cast<std::uint64_t>(nowMs());
    }()};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return buf;
}

// The cells follow kColumns without id, then recipient_key and search_text. That makes
// kInsertCount cells, bound in this order as ?1 onward. CP932 texts of the slip are stored as
// UTF-8.
std::vector<Cell> recordCells(const SlipRecord& r) {
    const slip::SlipEntry& s = r.slip;
    std::vector<Cell> cells;
    cells.reserve(kInsertCount);
    // Integral values, including the int job id and font size, become int64 cells. Anything else,
    // such as string or string_view, becomes a string cell.
    const auto put = [&](const auto& value) {
        if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>)
            cells.emplace_back(std::int64_t{value});
        else
            cells.emplace_back(std::string(value));
    };
    const auto flag = [&](bool value) { cells.emplace_back(std::int64_t{value ? 1 : 0}); };
    put(r.uid);
    put(r.desk);
    put(r.printedAt);
    put(r.printer);
    put(r.jobId);
    put(r.outputFile);
    put(std::string_view(sourceName(r.source)));
    put(r.sourceFile);
    put(r.orderNumber);
    put(utf8Of(s.ComboBox_SEL));
    put(s.ComboBox_SELIndex);
    for (const std::string* t :
         {&s.Edit_Zip, &s.Edit_Add1, &s.Edit_Add2, &s.Edit_Custo1, &s.Edit_tel, &s.Edit_MyZip,
          &s.Edit_MyADD1, &s.Edit_MyADD2, &s.Edit_My, &s.Edit_MyTEL})
        put(utf8Of(*t));
    flag(s.CheckBox_My);
    for (const std::string* t : {&s.Edit_G1, &s.Edit_G2, &s.Edit_G3})
        put(utf8Of(*t));
    put(dateText(s.DateTimePicker_1));
    flag(s.CheckBox_Date_1);
    put(utf8Of(s.Edit_de_date1));
    put(utf8Of(s.Edit_de_date2));
    put(timeSlots(s));
    flag(s.CheckBox_n1);
    flag(s.CheckBox_n2);
    put(s.ComboBox_FontSize);
    for (const std::string* t : {&s.Label_Prn_Top, &s.Label_Prn_Left, &s.Label_dpix, &s.Label_dpiy})
        put(utf8Of(*t));
    put(r.tracking);
    put(r.note);
    put(r.shopSystem);
    put(itemsText(r.items));
    put(recipientKey(s));
    put(searchText(r));
    return cells;
}

// i walks the columns in kColumns order from 0. An added column must be read here at its place in
// that list. A source name that sourceFromName does not know is read as Source::Window.
// recipient_key and search_text are not read; they are derived when written.
SlipRecord readRecord(const RowReader& st) {
    SlipRecord r;
    slip::SlipEntry& s = r.slip;
    int i = 0;
    r.id = st.integer(i++);
    r.uid = st.text(i++);
    r.desk = st.text(i++);
    r.printedAt = st.integer(i++);
    r.printer = st.text(i++);
    r.jobId = static_cast<int>(st.integer(i++));
    r.outputFile = st.text(i++);
    r.source = sourceFromName(st.text(i++)).value_or(Source::Window);
    r.sourceFile = st.text(i++);
    r.orderNumber = st.text(i++);
    s.ComboBox_SEL = sjisOf(st.text(i++));
    s.ComboBox_SELIndex = static_cast<int>(st.integer(i++));
    for (std::string* t :
         {&s.Edit_Zip, &s.Edit_Add1, &s.Edit_Add2, &s.Edit_Custo1, &s.Edit_tel, &s.Edit_MyZip,
          &s.Edit_MyADD1, &s.Edit_MyADD2, &s.Edit_My, &s.Edit_MyTEL})
        *t = sjisOf(st.text(i++));
    s.CheckBox_My = st.integer(i++) != 0;
    for (std::string* t : {&s.Edit_G1, &s.Edit_G2, &s.Edit_G3})
        *t = sjisOf(st.text(i++));
    s.DateTimePicker_1 = parseDate(st.text(i++));
    s.CheckBox_Date_1 = st.integer(i++) != 0;
    s.Edit_de_date1 = sjisOf(st.text(i++));
    s.Edit_de_date2 = sjisOf(st.text(i++));
    setTimeSlots(s, st.text(i++));
    s.CheckBox_n1 = st.integer(i++) != 0;
    s.CheckBox_n2 = st.integer(i++) != 0;
    s.ComboBox_FontSize = static_cast<int>(st.integer(i++));
    for (std::string* t : {&s.Label_Prn_Top, &s.Label_Prn_Left, &s.Label_dpix, &s.Label_dpiy})
        *t = sjisOf(st.text(i++));
    r.tracking = st.text(i++);
    r.note = st.text(i++);
    r.shopSystem = st.text(i++);
    r.items = itemsOfText(st.text(i++));
    return r;
}

// Every clause starts with " AND ", so the caller appends the result after a WHERE that is already
// complete. An empty term list adds nothing. param is called once per bound value, in term order,
// so the caller can number the placeholders as they come.
std::string allTermsCondition(Dialect dialect, std::string_view column,
                              const std::vector<std::string>& terms,
                              const std::function<std::string(std::string)>& param) {
    const std::string col(column);
    std::string sql;
    // A few words, as typed: the planner sees each.
    if (terms.size() <= 16) {
        for (const std::string& t : terms)
            sql += dialect == Dialect::Sqlite ? " AND instr(" + col + ", " + param(t) + ") > 0"
                                              : " AND strpos(" + col + ", " + param(t) + ") > 0";
        return sql;
    }
    // More terms are bound as one JSON array. The row matches when no element of the array is
    // missing from the column.
    if (dialect == Dialect::Sqlite) {
        std::string json = "[";
        for (const std::string& t : terms) {
            if (json.size() > 1)
                json += ',';
            mivo::appendJsonString(json, t);
        }
        json += ']';
        return " AND NOT EXISTS (SELECT 1 FROM json_each(" + param(std::move(json)) +
               ") w WHERE instr(" + col + ", w.value) = 0)";
    }
    // A PostgreSQL array literal needs quotes and backslashes escaped inside its elements, so ab"c
    // is written as "ab\"c".
    std::string array = "{";
    for (const std::string& t : terms) {
        if (array.size() > 1)
            array += ',';
        array += '"';
        for (const char c : t) {
            if (c == '"' || c == '\\')
                array += '\\';
            array += c;
        }
        array += '"';
    }
    array += '}';
    return " AND NOT EXISTS (SELECT 1 FROM unnest(" + param(std::move(array)) +
           "::text[]) AS w(term) WHERE strpos(" + col + ", w.term) = 0)";
}

} // namespace history
