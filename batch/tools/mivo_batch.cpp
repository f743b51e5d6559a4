// mivo_batch FILE.csv --type N --out slips.pdf [options]
// Renders every printable row of an order export as one page of one PDF, through the same
// renderer the printer gets. Rows that cannot be printed are named on standard error.
#include "batch/csv.h"
#include "batch/headings.h"
#include "batch/shipments.h"
#include "batch/slips.h"
#include "history/store.h"
#include "history/tracking.h"
#include "history/upload_layouts.h"
#include "history/waiting.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "postal/postal.h"
#include "senders/sender_file.h"
#include "slip/slip_pdf.h"
#include "slip/slip_types.h"
#include "widgets/fonts.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

// Printed after every argument error, in the outer catch of parseArguments' caller.
constexpr const char* kUsage =
    "usage: mivo_batch FILE.csv --type N --out OUT.pdf|- [--dpi D] [--date YYYY/MM/DD]\n"
    "                  [--sender my0.txt] [--orderer-as-sender] [--top DOTS] [--left DOTS]\n"
    "                  [--blank-recipient-to-orderer] [--show-mapping] [--folder DIR]\n"
    "                  [--history-url URL] [--again ORDER]... [--unchecked]\n"
    "                  [--slot-as 'VALUE=SLOT|なし']... [--day-as 'VALUE=MM/DD|なし']...\n"
    "       mivo_batch FILE.csv --show-mapping\n"
    "       mivo_batch FILE.csv --list [--type N] [--date YYYY/MM/DD] [--orderer-as-sender]\n"
    "  --type N    slip type 0-5 in the order of the window's list\n"
    "  --folder DIR  record the slips written in the shipping history of DIR (its own file,\n"
    "              or the server its mivo_history.ini names); orders printed before, at any\n"
    "              desk, are left out\n"
    "  --history-url postgresql://USER@HOST:PORT/DB  record in that shared history instead\n"
    "  --again ORDER  print this order number although it was printed before, or its printing\n"
    "              was interrupted (repeatable)\n"
    "  --unchecked  print orders although the history cannot check them now; their slips wait\n"
    "              in the desk's waiting file until the history takes them (mivo_history sync)\n"
    "  --show-mapping  list what each column was assigned to on standard output\n"
    "  --list      no PDF: each slip the file gives as one JSON line on standard output\n"
    "  --slot-as VALUE=SLOT  every parcel whose time slot cell says VALUE, which the slip\n"
    "              type does not offer, gets SLOT (a caption of its set, e.g. 18→20時 or\n"
    "              18-20時) or none (なし)\n"
    "  --day-as VALUE=MM/DD  the same for a delivery day that cannot be read\n"
    "A slip is a parcel: the rows of one order number and one recipient are one slip.\n"
    "  --blank-recipient-to-orderer  print a row whose recipient cells are empty for its\n"
    "              orderer (such rows are refused otherwise)\n"
    "  --out -     the PDF on standard output, the summary on standard error\n"
    "Exit status: 0 every row printed, 2 some rows refused or printed before (listed on\n"
    "standard error; the PDF holds the others), 1 nothing written, 3 the PDF was written but\n"
    "the history not (the slips wait in the desk's waiting file), 4 nothing written: the\n"
    "history cannot check the orders now (--unchecked prints them).\n";

struct Options {
    std::string input, output;
    // -1 marks --type as not given. --list then uses 0, and the slip commands refuse it.
    int type = -1;
    // Overridden by --dpi, which parseArguments holds between kMinDpi and kMaxDpi.
    int dpi = 600;
    // No value means today, taken in baseSlip.
    std::optional<std::chrono::year_month_day> date;
    // Path of a sender profile. Left empty, the slips carry no sender unless an orderer becomes
    // one.
    std::string sender;
    std::string folder;          // the history to record in; empty: none
    std::string url;             // the shared history to record in
    std::set<std::string> again; // order numbers to print although printed before
    bool ordererAsSender = false;
    bool blankToOrderer = false;
    bool showMapping = false;
    bool unchecked = false; // print although the history cannot check the orders
    bool list = false;
    // Printer offsets in dots, written to the slip as text. Each is bounded by ±kMaxOffsetDots in
    // number().
    int top = 0, left = 0;
    // A delivery day or time slot the slip type cannot take, settled for every parcel of that
    // value: the file's text -> month and day (RowChoice::kWithout: none), or a slot caption.
    std::map<std::string, std::pair<int, int>> dayAs;
    std::map<std::string, std::string> slotAs;
};

// "VALUE=CHOICE", split at the last '=' (the file's value may hold one).
std::pair<std::string, std::string> settling(const std::string& a, const char* text) {
    // Splitting at the last '=' keeps any '=' in the value: "a=b=c" gives "a=b" and "c". An empty
    // VALUE (text starting with '=') is refused, while an empty CHOICE passes.
    const std::string v = text;
    const auto eq = v.rfind('=');
    if (eq == std::string::npos || eq == 0)
        throw std::runtime_error(a + " needs VALUE=CHOICE: " + batch::quoteForMessage(v));
    return {v.substr(0, eq), v.substr(eq + 1)};
}

int number(const char* text, const char* what) {
    // Base 10. An empty text, any trailing character, or a value outside ±kMaxOffsetDots is
    // refused. --type and --dpi pass through this same bound before their own checks below.
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < -slip::kMaxOffsetDots || v > slip::kMaxOffsetDots)
        throw std::runtime_error(std::string(what) + " must be a whole number: " + text);
    return static_cast<int>(v);
}

Options parseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop never reads an option's value
        // as an argument of its own.
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--type") {
            o.type = number(value(), "--type");
        } else if (a == "--out") {
            o.output = value();
        } else if (a == "--dpi") {
            o.dpi = number(value(), "--dpi");
        } else if (a == "--date") {
            int y = 0;
            unsigned m = 0, d = 0;
            const char* v = value();
            // Only the three numbers are read here. ok() below then refuses a day the month lacks,
            // such as 2026/02/30.
            if (std::sscanf(v, "%4d/%2u/%2u", &y, &m, &d) != 3)
                throw std::runtime_error(std::string("--date must be YYYY/MM/DD: ") + v);
            o.date = std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
            if (!o.date->ok())
                throw std::runtime_error(std::string("--date is no date: ") + v);
        } else if (a == "--sender") {
            o.sender = value();
        } else if (a == "--folder") {
            o.folder = value();
        } else if (a == "--history-url") {
            o.url = value();
        } else if (a == "--again") {
            // Repeatable: every --again adds one order number.
            o.again.insert(value());
        } else if (a == "--unchecked") {
            o.unchecked = true;
        } else if (a == "--orderer-as-sender") {
            o.ordererAsSender = true;
        } else if (a == "--blank-recipient-to-orderer") {
            o.blankToOrderer = true;
        } else if (a == "--show-mapping") {
            o.showMapping = true;
        } else if (a == "--list") {
            o.list = true;
        } else if (a == "--slot-as") {
            // insert keeps the first choice for a repeated VALUE. --day-as below assigns, so there
            // the last one wins.
            o.slotAs.insert(settling(a, value()));
        } else if (a == "--day-as") {
            const auto [from, to] = settling(a, value());
            unsigned m = 0, d = 0;
            char end = 0;
            if (to == "なし" || to == "none")
                o.dayAs[from] = {batch::RowChoice::kWithout, batch::RowChoice::kWithout};
            else if (std::sscanf(to.c_str(), "%2u/%2u%c", &m, &d, &end) == 2 && m >= 1 && m <= 12 &&
                     d >= 1 && d <= 31)
                o.dayAs[from] = {static_cast<int>(m), static_cast<int>(d)};
            else
                throw std::runtime_error("--day-as: the day must be MM/DD or なし: " +
                                         batch::quoteForMessage(to));
        } else if (a == "--top") {
            o.top = number(value(), "--top");
        } else if (a == "--left") {
            o.left = number(value(), "--left");
        } else if (!a.empty() && a[0] != '-' && o.input.empty()) {
            o.input = a;
        } else {
            throw std::runtime_error("unknown argument " + batch::quoteForMessage(a));
        }
    }
    if (o.input.empty() || (o.output.empty() && !o.showMapping && !o.list))
        throw std::runtime_error("FILE.csv and --out are required");
    if (o.list && !o.output.empty())
        throw std::runtime_error("--list writes no PDF: leave out --out");
    // --list needs a slip type to build each slip, and falls back to the first one.
    if (o.list && o.type < 0)
        o.type = 0;
    // --show-mapping alone writes no slips, so --type and --dpi are not checked for it.
    if (o.output.empty() && !o.list)
        return o; // the assignment alone
    if (o.type < 0 || o.type >= slip::kSlipTypeCount)
        throw std::runtime_error("--type must be a slip type from 0 to 5");
    if (o.dpi < slip::kMinDpi || o.dpi > slip::kMaxDpi)
        throw std::runtime_error("--dpi must be between 36 and 4800");
    return o;
}

slip::SlipEntry baseSlip(const Options& o) {
    slip::SlipEntry e;
    e.ComboBox_SELIndex = o.type;
    e.ComboBox_SEL = slip::slipTypes()[static_cast<std::size_t>(o.type)].sjis;
    // Without --date, the day is today as system_clock gives it, counted in UTC days.
    e.DateTimePicker_1 = o.date ? *o.date
                                : std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(
                                      std::chrono::system_clock::now())};
    if (!o.sender.empty()) {
        // The profile's first five lines, in order: postal code, two address lines, name,
        // telephone.
        const senders::SenderProfile s = senders::load(o.sender);
        e.Edit_MyZip = s.lines[0];
        e.Edit_MyADD1 = s.lines[1];
        e.Edit_MyADD2 = s.lines[2];
        e.Edit_My = s.lines[3];
        e.Edit_MyTEL = s.lines[4];
    }
    // Both resolutions get the same dpi, as decimal text.
    e.Label_dpix = e.Label_dpiy = std::to_string(o.dpi);
    e.Label_Prn_Top = std::to_string(o.top);
    e.Label_Prn_Left = std::to_string(o.left);
    return e;
}

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string jsonList(const std::vector<std::string>& utf8) {
    std::string out = "[";
    for (const std::string& s : utf8)
        out += (out.size() > 1 ? "," : "") + jsonString(s);
    return out + "]";
}

// One slip as the list shows it: where it came from, the recipient as printed, its goods, the
// day and slot, and why it cannot be printed.
std::string slipJson(const batch::SlipRow& row, const batch::Table& table,
                     const batch::Shipment& shipment) {
    const slip::SlipEntry& e = row.entry;
    // Lossy conversion: a byte CP932 cannot map does not stop the listing.
    const auto u8 = [](const std::string& sjis) { return cp932::toUtf8Lossy(sjis); };
    std::vector<std::string> goods;
    for (const std::string* g : {&e.Edit_G1, &e.Edit_G2, &e.Edit_G3})
        if (!g->empty())
            goods.push_back(u8(*g));
    std::string slot;
    const slip::SlipType* type = slip::findSlipType(e.ComboBox_SEL);
    // A type that cannot be found is treated as using the seven-slot set.
    const bool six = type && type->timeSet == slip::TimeSet::Six;
    const bool slip::SlipEntry::*const boxes6[] = {
        &slip::SlipEntry::CheckBox_t1, &slip::SlipEntry::CheckBox_t2,
        &slip::SlipEntry::CheckBox_t3, &slip::SlipEntry::CheckBox_t4,
        &slip::SlipEntry::CheckBox_t5, &slip::SlipEntry::CheckBox_t6};
    const bool slip::SlipEntry::*const boxes7[] = {
        &slip::SlipEntry::CheckBox_t71, &slip::SlipEntry::CheckBox_t72,
        &slip::SlipEntry::CheckBox_t73, &slip::SlipEntry::CheckBox_t74,
        &slip::SlipEntry::CheckBox_t75, &slip::SlipEntry::CheckBox_t76,
        &slip::SlipEntry::CheckBox_t77};
    // The caption of the last ticked box is kept. With no box ticked, slot stays empty.
    for (std::size_t b = 0; b < (six ? 6u : 7u); ++b)
        if (e.*(six ? boxes6[b] : boxes7[b]))
            slot = six ? slip::kTimeSlots6[b] : slip::kTimeSlots7[b];
    // "MM/DD" from the two date fields, or empty when no day was set.
    const std::string day =
        e.Edit_de_date1.empty() ? std::string() : u8(e.Edit_de_date1) + "/" + u8(e.Edit_de_date2);
    std::string lines;
    for (const std::size_t l : batch::linesOf(table, shipment))
        lines += (lines.empty() ? "" : ",") + std::to_string(l);
    std::vector<std::string> items;
    for (const batch::ShipmentItem& item : shipment.items)
        items.push_back(item.name);
    // One JSON object per slip, each ending in a newline, so the list reads as JSON lines.
    return "{\"lines\":[" + lines + "],\"order\":" + jsonString(row.orderNumber) +
           ",\"zip\":" + jsonString(u8(e.Edit_Zip)) + ",\"add1\":" + jsonString(u8(e.Edit_Add1)) +
           ",\"add2\":" + jsonString(u8(e.Edit_Add2)) +
           ",\"name\":" + jsonString(u8(e.Edit_Custo1)) + ",\"tel\":" + jsonString(u8(e.Edit_tel)) +
           ",\"goods\":" + jsonList(goods) + ",\"items\":" + jsonList(items) +
           ",\"day\":" + jsonString(day) + ",\"slot\":" + jsonString(slot) +
           ",\"printable\":" + (row.printable() ? "true" : "false") +
           ",\"problems\":" + jsonList(row.problems) +
           ",\"dayRefused\":" + (row.dayRefused ? "true" : "false") +
           ",\"slotRefused\":" + (row.slotRefused ? "true" : "false") + "}\n";
}

// The installed postal dictionary, opened once and only when a row needs it (a postal code that
// lost its leading zeros), through the cache folder's index as the window does.
const batch::PostalSource& postalSource() {
    // The statics in the lambda body exist once, so every call shares one dictionary. The system
    // files are looked for only on the first call; when none are found, each later call returns
    // nullptr without looking again.
    static const batch::PostalSource source = [] {
        static bool opened = false;
        static std::shared_ptr<const postal::Dictionary> dictionary;
        if (!opened) {
            opened = true;
            if (const auto files = postal::systemFiles(); !files.empty())
                dictionary = postal::Dictionary::open(files, nullptr, postal::cacheFolder());
        }
        return dictionary;
    };
    return source;
}

// The export's parcels and the slip of each, with the choices the command line settles for a
// delivery day or time slot the slip type cannot take.
struct Parcels {
    // These references must outlive the Parcels. main builds table, mapping, base and options
    // before it and keeps them alive.
    const batch::Table& table;
    const batch::Mapping& mapping;
    const slip::SlipEntry& base;
    const Options& options;
    // One entry per slip. The index k used below counts into this vector.
    std::vector<batch::Shipment> shipments;

    batch::SlipRow slip(std::size_t k) const {
        // The first conversion finds out which day or slot is refused. Only then can choiceFor
        // look up the command line's choice for that value. Every call rebuilds the slip, and the
        // list, the checks, the PDF pages and the history all call it for the same k.
        batch::SlipRow row = batch::toSlip(table, shipments[k], mapping, base,
                                           options.ordererAsSender, {}, postalSource());
        const batch::RowChoice choice = choiceFor(row);
        // When no choice matches, the first result stands, refusals included.
        if (choice.day || choice.slot)
            row = batch::toSlip(table, shipments[k], mapping, base, options.ordererAsSender, choice,
                                postalSource());
        return row;
    }

    batch::RowChoice choiceFor(const batch::SlipRow& row) const {
        batch::RowChoice choice;
        // Only a refused field is looked up, by the exact text of its cell. A day or slot the slip
        // took is never replaced.
        if (row.dayRefused)
            if (const auto c = options.dayAs.find(row.dayText); c != options.dayAs.end())
                choice.day = c->second;
        if (row.slotRefused)
            if (const auto c = options.slotAs.find(row.slotText); c != options.slotAs.end())
                choice.slot = slotChoice(c->second);
        return choice;
    }

    // A slot choice by the caption of the slip type's set ("18→20時", also written 18-20時)
    // or "なし"; nullopt when the set has no such slot.
    std::optional<int> slotChoice(const std::string& text) const {
        // Returns an index into the slip type's set. For "18→20時", the first comparison fails for
        // "18-20時", the arrow is replaced by '-', and the second comparison then matches.
        if (text == "なし" || text == "none")
            return batch::RowChoice::kWithout;
        // The set comes from the base slip's type, the same type every parcel is printed on.
        const slip::SlipType* type = slip::findSlipType(base.ComboBox_SEL);
        const bool six = type && type->timeSet == slip::TimeSet::Six;
        const std::size_t n = six ? slip::kTimeSlots6.size() : slip::kTimeSlots7.size();
        for (std::size_t b = 0; b < n; ++b) {
            std::string caption(six ? slip::kTimeSlots6[b] : slip::kTimeSlots7[b]);
            if (caption == text)
                return static_cast<int>(b);
            if (const auto arrow = caption.find("→"); arrow != std::string::npos)
                caption.replace(arrow, std::string_view("→").size(), "-");
            if (caption == text)
                return static_cast<int>(b);
        }
        return std::nullopt;
    }
};

// The slips of the PDF about to be written, as one job of the history.
std::vector<history::SlipRecord> historyRecords(const Options& o, const Parcels& parcels,
                                                const std::vector<std::size_t>& printable) {
    const batch::Table& table = parcels.table;
    std::error_code ec;
    // On failure ec is set and the path is left empty. The record is still written.
    const std::filesystem::path input = std::filesystem::absolute(o.input, ec);
    const std::filesystem::path output = std::filesystem::absolute(o.output, ec);
    const std::string shop = history::shopOfHeadings(table.header);
    const std::string system = history::shopSystemOfHeadings(table.header);
    std::vector<history::SlipRecord> records(printable.size());
    for (std::size_t i = 0; i < printable.size(); ++i) {
        history::SlipRecord& r = records[i];
        // Rebuilt through Parcels::slip, so the record holds the very slip its PDF page was
        // rendered from.
        batch::SlipRow row = parcels.slip(printable[i]);
        r.slip = std::move(row.entry);
        r.orderNumber = std::move(row.orderNumber);
        r.shop = shop;
        // The shop system and the parcel's items, which its upload of tracking numbers names.
        r.shopSystem = system;
        for (const batch::ShipmentItem& item : parcels.shipments[printable[i]].items)
            r.items.push_back({static_cast<int>(item.line), item.itemId, item.name, item.quantity});
        r.source = history::Source::Batch;
        r.sourceFile = input.string();
        // A PDF written to standard output has no file to name.
        r.outputFile = o.output == "-" ? std::string() : output.string();
    }
    return records;
}

// The history the slips are recorded in, and the orders taken before the PDF is made, so that
// two desks printing the same export at once print each order once. Rows of orders printed
// before (at any desk), or whose printing was interrupted, are left out of printable unless
// asked for again; true when some were.
struct HistoryJob {
    std::filesystem::path folder;
    // Filled in claimOrders. recordJob reuses it to open the waiting file.
    history::OpenOptions open;
    std::unique_ptr<history::HistoryStore> store;
    std::unique_ptr<history::WaitingFile> waiting; // the history could not check the orders
    // The claim on the orders, taken from the store or else from the waiting file. Empty when
    // neither could be used.
    std::unique_ptr<history::OrderClaim> claim;
    std::string problem; // why the history cannot be used
};

// Orders with a number that the history cannot check are not printed unasked.
class Unchecked : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool claimOrders(const Options& o, const Parcels& parcels, std::vector<std::size_t>& printable,
                 HistoryJob& job) {
    const batch::Table& table = parcels.table;
    std::vector<std::string> numbers;
    std::vector<std::string> ofRow;
    // ofRow runs parallel to printable. numbers holds each non-empty order number once, leaving
    // out those asked for again.
    for (const std::size_t i : printable) {
        ofRow.push_back(parcels.shipments[i].orderNumber);
        // An order of several parcels (recipients) is taken once.
        if (!ofRow.back().empty() && !o.again.count(ofRow.back()) &&
            std::find(numbers.begin(), numbers.end(), ofRow.back()) == numbers.end())
            numbers.push_back(ofRow.back());
    }
    const std::string shop = history::shopOfHeadings(table.header);
    // Without --folder, the current folder holds the history.
    job.folder = o.folder.empty() ? "." : o.folder;
    job.open.busyWaitMs = 2000;
    job.open.url = o.url;
    job.open.serverRetryMs = 0; // a run asks the server at each step, never waits for it
    // A first guess from --history-url. It stands in the message when isSharedDesk itself fails.
    bool shared = !o.url.empty();
    try {
        shared = history::isSharedDesk(job.folder, job.open);
        // What this desk kept unchecked goes first, so that the history knows it.
        if (!shared)
            history::sendWaitingSlips(job.folder, job.open);
        history::OpenReport report;
        job.store = history::openHistory(job.folder, job.open, &report);
        if (!report.setAside.empty())
            std::fprintf(stderr, "mivo_batch: 履歴ファイルを %s に退避しました (%s)\n",
                         report.setAside.c_str(), report.problem.c_str());
        // The claim is taken before the PDF exists. A second desk printing the same export meets
        // these orders as taken.
        job.claim = job.store->claimOrders(shop, numbers);
    } catch (const history::HistoryBusy&) {
        throw; // another desk is printing these orders: printing now could print them twice
    } catch (const std::exception& e) {
        // Both are cleared, so recordJob never uses a store that failed halfway.
        job.claim.reset();
        job.store.reset();
        const std::string why = history::uncheckedText(e, shared);
        // Only orders with a number need the history. A file without order numbers still prints
        // when the history is down.
        if (!numbers.empty() && !o.unchecked)
            throw Unchecked(why +
                            "。何も印刷していません。確かめずに印刷するには --unchecked "
                            "を付けてください (" +
                            e.what() + ")");
        job.problem = e.what();
        if (!numbers.empty())
            std::fprintf(stderr, "mivo_batch: %s。確かめずに印刷します (%s)\n", why.c_str(),
                         e.what());
        try {
            // This desk's own unchecked prints are known here: they are not printed twice.
            job.waiting = history::WaitingFile::open(job.folder, job.open);
            job.claim = job.waiting->claimOrders(shop, numbers);
        } catch (const std::exception& kept) {
            // Without the waiting file no order can be checked at all, so nothing is printed. Rows
            // without numbers go on, with job.claim empty; recordJob then fails and returns 3.
            if (!numbers.empty())
                throw std::runtime_error(std::string("送信待ちのファイルも使えないため、何も印刷"
                                                     "していません: ") +
                                         kept.what());
            job.problem += std::string("; ") + kept.what();
            return false;
        }
    }
    std::map<std::string, const history::PrintedOrder*> taken;
    // Maps each order number the history reports as printed before to its entry.
    for (const history::PrintedOrder& p : job.claim->taken)
        taken[p.orderNumber] = &p;
    std::vector<std::size_t> kept;
    for (std::size_t k = 0; k < printable.size(); ++k) {
        const auto found = taken.find(ofRow[k]);
        // Rows of untaken orders stay, and so do orders asked for with --again, interrupted ones
        // included.
        if (found == taken.end() || o.again.count(ofRow[k])) {
            kept.push_back(printable[k]);
            continue;
        }
        const history::PrintedOrder& p = *found->second;
        const std::string where =
            batch::describeLines(batch::linesOf(table, parcels.shipments[printable[k]]));
        // An interrupted print is named differently, so the user checks whether its slip came out
        // before asking for it again.
        if (p.interrupted)
            std::fprintf(stderr,
                         "%s: 注文番号 %s は「印刷中に中断」です (端末 %s、%s)。送り状が出ているか"
                         "確かめ、もう一度印刷するには --again %s\n",
                         where.c_str(), ofRow[k].c_str(), p.desk.c_str(),
                         history::localDateTime(p.printedAt).c_str(), ofRow[k].c_str());
        else
            std::fprintf(
                stderr,
                "%s: 注文番号 %s は %s で %s に印刷済みです (もう一度印刷するには --again %s)\n",
                where.c_str(), ofRow[k].c_str(), p.desk.c_str(),
                history::localDateTime(p.printedAt).c_str(), ofRow[k].c_str());
    }
    // true when any row was left out. main then exits with 2.
    const bool left = kept.size() != printable.size();
    printable = std::move(kept);
    return left;
}

// Records the slips written, or keeps them in the desk's waiting file when the history does not
// take them: a slip printed is never lost. Returns the exit status.
int recordJob(const Options& o, const Parcels& parcels, const std::vector<std::size_t>& printable,
              HistoryJob& job, int status) {
    // Built before the try block, so the catch can still keep them in the waiting file.
    std::vector<history::SlipRecord> records = historyRecords(o, parcels, printable);
    try {
        // With no claim, the catch path keeps the slips in the waiting file. That is the one place
        // left to put them.
        if (!job.claim)
            throw std::runtime_error(job.problem);
        job.claim->record(records);
        // Released once recorded, so the orders no longer count as being printed.
        job.claim.reset();
        // The claim came from the waiting file, so the records were kept there, not sent.
        if (job.waiting) {
            std::fprintf(stderr,
                         "mivo_batch: %zu 件を送信待ちとして %s に保存しました。履歴が使えるように"
                         "なったら mivo_history sync で送ります\n",
                         records.size(), job.waiting->file().c_str());
            return status;
        }
        // The store holds slips it has not yet passed to its server. Sending is tried once more,
        // and any that remain are only counted.
        if (job.store->waitingToSend() > 0) {
            try {
                job.store->sendWaiting(); // the server may be back already
            } catch (const std::exception&) {
                // They stay kept: counted below.
            }
            if (const std::int64_t still = job.store->waitingToSend(); still > 0)
                std::fprintf(stderr,
                             "mivo_batch: 履歴サーバーに接続できません。%lld 件を送信待ちとして"
                             "保存しました。履歴が使えるようになったら mivo_history sync で送ります"
                             "\n",
                             static_cast<long long>(still));
        }
        return status;
    } catch (const std::exception& e) {
        std::string kept;
        try {
            if (!job.waiting)
                job.waiting = history::WaitingFile::open(job.folder, job.open);
            job.waiting->keep(records);
            kept = "。" + std::to_string(records.size()) + " 件を送信待ちとして " +
                   job.waiting->file().string() + " に保存しました";
        } catch (const std::exception& also) {
            kept = std::string("。送信待ちとしても保存できませんでした: ") + also.what();
        }
        std::fprintf(stderr, "mivo_batch: PDF は書きましたが履歴に記録できませんでした: %s%s\n",
                     e.what(), kept.c_str());
        return 3;
    }
}

} // namespace

int main(int argc, char** argv) {
    mivo::failWritesPastFileSizeLimit();
    Options options;
    try {
        options = parseArguments(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mivo_batch: %s\n%s", e.what(), kUsage);
        return 1;
    }
    // Never needs a screen; fonts and PDF output work on the offscreen platform everywhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Registered before any slip is rendered.
    mivo::registerFontSubstitutions();
    try {
        std::string bytes;
        // A false return is reported as a missing file, whether the file is absent or too big for
        // kMaxFileBytes.
        if (!mivo::readWholeFile(options.input, bytes, batch::kMaxFileBytes))
            throw std::runtime_error(options.input + ": no such file");
        const batch::Table table = batch::readExport(bytes);
        // The raw bytes are not needed once the table holds the cells.
        bytes.clear();
        // The corrections made in the window's import dialog, from the current folder.
        const batch::MappingMemory memory{std::string(batch::MappingMemory::kFileName)};
        const auto remembered = memory.recall(table.header);
        const batch::Assignment assigned = batch::assign(table.header);
        const batch::Mapping mapping = remembered ? *remembered : assigned.mapping;
        if (const std::string note = batch::headingNote(table); !note.empty())
            std::fprintf(stderr, "mivo_batch: %s\n", note.c_str());
        if (const std::string note = batch::unreadableNote(table); !note.empty())
            std::fprintf(stderr, "mivo_batch: %s\n", note.c_str());
        if (options.showMapping) {
            const std::string described = batch::describeMapping(
                table.header, mapping, !remembered && assigned.buyerIsRecipient,
                remembered.has_value());
            // With the PDF on standard output, the list goes beside the summary.
            if (options.output == "-")
                std::fputs(described.c_str(), stderr);
            else
                mivo::writeStandardOutput(described);
            if (options.output.empty() && !options.list)
                return 0;
        }
        const slip::SlipEntry base = baseSlip(options);
        // groupShipments makes one shipment per order number and recipient. Each one is one slip
        // and one PDF page.
        const Parcels parcels{table, mapping, base, options, batch::groupShipments(table, mapping)};
        const std::size_t slips = parcels.shipments.size();
        // Every --slot-as caption is checked against the slip type before any output. A caption
        // the set lacks stops the run with status 1.
        for (const auto& [from, to] : options.slotAs)
            if (!parcels.slotChoice(to))
                throw std::runtime_error("--slot-as: 「" + batch::quoteForMessage(to) +
                                         "」はこの送り状の時間帯にありません");
        std::fprintf(stderr, "mivo_batch: %zu 行 → %zu 件\n", table.rows.size(), slips);
        // The list is written whatever the rows hold, and the run ends with 0 even when slips are
        // refused.
        if (options.list) {
            std::string listed;
            for (std::size_t k = 0; k < slips; ++k)
                listed += slipJson(parcels.slip(k), table, parcels.shipments[k]);
            mivo::writeStandardOutput(listed);
            return 0;
        }

        std::vector<std::size_t> printable;
        // Values the slip type cannot take, each said once with the option that settles it.
        std::map<std::string, std::size_t> unsettledDays, unsettledSlots;
        for (std::size_t k = 0; k < slips; ++k) {
            const batch::SlipRow row = parcels.slip(k);
            const std::string where = batch::describeLines(row.lines);
            for (const std::string& why : row.problems)
                std::fprintf(stderr, "%s: %s\n", where.c_str(), why.c_str());
            // A refused value is counted only when the command line settled nothing for it, so the
            // hint below names only open values.
            if (row.dayRefused && !row.printable() && !parcels.choiceFor(row).day)
                ++unsettledDays[row.dayText];
            if (row.slotRefused && !row.printable() && !parcels.choiceFor(row).slot)
                ++unsettledSlots[row.slotText];
            if (row.printable())
                for (const std::string& note : row.notes)
                    std::fprintf(stderr, "%s（印刷します）: %s\n", where.c_str(), note.c_str());
            // Such a row can be printed but is held back without --blank-recipient-to-orderer. It
            // is not added to printable, so the exit status becomes 2.
            if (row.printable() && row.recipientFromOrderer && !options.blankToOrderer) {
                std::fprintf(stderr,
                             "%s: お届け先の列が空欄です。注文者あてには "
                             "--blank-recipient-to-orderer で印刷します\n",
                             where.c_str());
                continue;
            }
            if (row.printable())
                printable.push_back(k);
        }
        // One line per distinct value, with its count and the two option forms that settle it.
        for (const auto& [value, count] : unsettledSlots)
            std::fprintf(stderr,
                         "mivo_batch: 時間帯「%s」の %zu 件は印刷しません。同じ値の全件に "
                         "--slot-as '%s=<この送り状の時間帯>' か --slot-as '%s=なし' で選べます\n",
                         batch::quoteForMessage(value).c_str(), count, value.c_str(),
                         value.c_str());
        for (const auto& [value, count] : unsettledDays)
            std::fprintf(stderr,
                         "mivo_batch: 配達希望日「%s」の %zu 件は印刷しません。同じ値の全件に "
                         "--day-as '%s=MM/DD' か --day-as '%s=なし' で選べます\n",
                         batch::quoteForMessage(value).c_str(), count, value.c_str(),
                         value.c_str());
        HistoryJob job;
        // The history is used only when a folder or server is named.
        const bool recording = !options.folder.empty() || !options.url.empty();
        bool printedBefore = false;
        try {
            // claimOrders may shrink printable. An Unchecked refusal ends the run with 4 before
            // anything is written. HistoryBusy goes on to the outer catch and exit 1.
            printedBefore = recording && claimOrders(options, parcels, printable, job);
        } catch (const Unchecked& e) {
            std::fprintf(stderr, "mivo_batch: %s\n", e.what());
            return 4;
        }
        // Checked after the history has left out the orders printed before, so a file that is all
        // reprints writes nothing.
        if (printable.empty())
            throw std::runtime_error("no row can be printed; nothing written");

        const QByteArray pdf = slip::renderSlipsPdf(
            slip::TMv_d97_Dot{}, static_cast<int>(printable.size()),
            [&](int page) { return parcels.slip(printable[static_cast<std::size_t>(page)]).entry; },
            options.dpi);
        // A device, a FIFO, a socket or a folder as output is refused, never replaced. The
        // temporary file is made only now, so that it lives no longer than its writing.
        std::optional<mivo::AtomicFile> out;
        // The AtomicFile exists only from here, after rendering.
        if (options.output != "-")
            out.emplace(options.output);
        const std::string_view pdfBytes(pdf.constData(), static_cast<std::size_t>(pdf.size()));
        const std::string summary = std::to_string(printable.size()) + " / " +
                                    std::to_string(slips) + " 件（" +
                                    std::to_string(table.rows.size()) + " 行）を " +
                                    (out ? options.output : "標準出力") + " に出力しました\n";
        if (out) {
            out->write(pdfBytes);
            // The file takes its name only at commit. A failure before it leaves no partial PDF
            // under the output name.
            out->commit();
        } else {
            mivo::writeStandardOutput(pdfBytes);
        }
        // 0 only when every slip printed and none was left out as printed before.
        int status = printable.size() == slips && !printedBefore ? 0 : 2;
        if (recording)
            status = recordJob(options, parcels, printable, job, status);
        // Said once the file is there and its slips recorded or kept.
        if (out)
            mivo::writeStandardOutput(summary);
        else
            std::fputs(summary.c_str(), stderr);
        return status;
    } catch (const std::exception& e) {
        // Any failure that reaches here, HistoryBusy included, exits with 1.
        std::fprintf(stderr, "mivo_batch: %s\n", e.what());
        return 1;
    }
}
