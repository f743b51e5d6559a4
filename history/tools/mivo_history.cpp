// mivo_history [--folder DIR] COMMAND …: the shipping history of a folder without the window.
#include "history/store.h"
#include "history/tracking.h"
#include "history/upload_layouts.h"
#include "history/waiting.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/json_text.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

// Printed after every wrong call. The exit statuses it lists are the values that run and main
// return.
constexpr const char* kUsage =
    "usage: mivo_history [--folder DIR] [--history-url URL] COMMAND …\n"
    "       mivo_history [--folder DIR] list [--json] [--from DATE] [--to DATE] [--search TEXT]\n"
    "                                         [--limit N]\n"
    "       mivo_history [--folder DIR] recipients [--json] [--search TEXT]\n"
    "       mivo_history [--folder DIR] set-tracking ID NUMBER\n"
    "       mivo_history [--folder DIR] export --tracking OUT [--from DATE] [--to DATE]\n"
    "                                         [--format NAME] [--encoding sjis|utf8]\n"
    "       mivo_history [--folder DIR] sync\n"
    "  --history-url postgresql://USER@HOST:PORT/DB  the shared history on that server instead\n"
    "              of the one the folder's mivo_history.ini names (or its own file)\n"
    "  DATE is YYYY-MM-DD or YYYY/MM/DD, local time; --to includes that day.\n"
    "  --format generic (default: the generic CSV, in --encoding), amazon (Amazon's shipment\n"
    "              confirmation file), or auto: the layout of the shop system the slips came from\n"
    "  NUMBER: 11 or 12 digits (hyphens allowed) whose last is the others mod 7; '' clears it.\n"
    "  sync: sends the slips waiting in the desk's waiting file (printed while the history\n"
    "  could not take them) to its history, each once.\n"
    "Exit status: 0 done, 1 failed (the reason on standard error), 2 wrong call, 3 sync: some\n"
    "slips still wait.\n";

// A separate type lets main tell a wrong call (status 2, with the usage text) from a failure
// (status 1).
class Usage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string folder = ".";
    std::string url;
    // words[0] is the command; run checks how many operands follow it.
    std::vector<std::string> words; // command and its operands
    bool json = false;
    std::string from, to, search, tracking, encoding = "utf8", format = "generic";
    int limit = 0;
};

// Walks argv once. An option that takes a value consumes the next argument through value(), which
// advances i. Anything not starting with '-', and "-" itself, becomes a word. Encoding and format
// are checked after the loop, so a bad value is a wrong call before any history is opened.
Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Throws when the option is the last argument, instead of reading past argv.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw Usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--folder")
            o.folder = value();
        else if (a == "--history-url")
            o.url = value();
        else if (a == "--json")
            o.json = true;
        else if (a == "--from")
            o.from = value();
        else if (a == "--to")
            o.to = value();
        else if (a == "--search")
            o.search = value();
        else if (a == "--tracking")
            o.tracking = value();
        else if (a == "--encoding")
            o.encoding = value();
        else if (a == "--format")
            o.format = value();
        else if (a == "--limit") {
            const std::string v = value();
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // The check refuses an empty value, trailing characters ("10x" leaves `end` on 'x'),
            // negatives and values above 100000000, so the cast to int cannot overflow.
            if (v.empty() || *end || n < 0 || n > 100000000)
                throw Usage("--limit must be a whole number: " + v);
            o.limit = static_cast<int>(n);
        } else if (a.size() > 1 && a[0] == '-' && a != "-")
            throw Usage("unknown option " + a);
        else
            o.words.push_back(a);
    }
    if (o.words.empty())
        throw Usage("a command is needed");
    if (o.encoding != "utf8" && o.encoding != "sjis")
        throw Usage("--encoding must be sjis or utf8");
    // The message lists the known layouts: an unknown name gives "--format must be one of generic,
    // amazon, auto: NAME".
    if (o.format != "auto" && !history::uploadLayout(o.format)) {
        std::string names;
        for (const history::UploadLayout& l : history::uploadLayouts())
            names += l.name + ", ";
        throw Usage("--format must be one of " + names + "auto: " + o.format);
    }
    return o;
}

// Shared by list and export. An unreadable date is a wrong call, not a failure.
history::Query query(const Options& o) {
    history::Query q;
    q.text = o.search;
    q.limit = o.limit;
    if (!o.from.empty()) {
        q.from = history::localDayStart(o.from);
        if (!q.from)
            throw Usage("--from is no date: " + o.from);
    }
    if (!o.to.empty()) {
        const auto day = history::localDayStart(o.to);
        if (!day)
            throw Usage("--to is no date: " + o.to);
        // --to becomes the start of the following local day. For "2026-12-15": the start of the
        // 15th plus 36 hours is noon on the 16th, localDate gives "2026/12/16", and its start ends
        // the range. Adding 36 hours instead of 24 still lands on the next day when summer time
        // makes a day 23 or 25 hours long.
        q.to = history::localDayStart(history::localDate(*day + 36 * 3600 * 1000LL));
    }
    return q;
}

// Slip fields are held in cp932 and pass through here before output. Record fields such as
// orderNumber and tracking are written as stored.
std::string u8(const std::string& sjis) {
    return cp932::toUtf8Lossy(sjis);
}

// Appends "key":"value" as JSON. Only the first member of an object passes `first`, which leaves
// out the comma.
void field(std::string& out, const char* key, const std::string& utf8, bool first = false) {
    if (!first)
        out += ',';
    mivo::appendJsonString(out, key);
    out += ':';
    mivo::appendJsonString(out, utf8);
}

// Always writes a leading comma, so it can never be the first member of an object.
void field(std::string& out, const char* key, long long n) {
    out += ',';
    mivo::appendJsonString(out, key);
    out += ':' + std::to_string(n);
}

std::string recipientJson(const slip::SlipEntry& s) {
    std::string out;
    field(out, "name", u8(s.Edit_Custo1), true);
    field(out, "zip", u8(s.Edit_Zip));
    field(out, "add1", u8(s.Edit_Add1));
    field(out, "add2", u8(s.Edit_Add2));
    field(out, "tel", u8(s.Edit_tel));
    return out;
}

// With --json this builds an array with one object per line; an empty history gives "[\n]\n".
// Otherwise it writes nine tab-separated columns per record.
std::string listOutput(const std::vector<history::SlipRecord>& records, bool json) {
    std::string out = json ? "[" : "";
    for (const history::SlipRecord& r : records) {
        const slip::SlipEntry& s = r.slip;
        if (json) {
            // A size above 1 means an object already follows the "[", so a comma is needed before
            // this one.
            out += out.size() > 1 ? ",\n{" : "\n{";
            out += "\"id\":" + std::to_string(r.id);
            field(out, "uid", r.uid);
            field(out, "desk", r.desk);
            field(out, "printed_at", history::localDateTime(r.printedAt));
            field(out, "printed_at_ms", static_cast<long long>(r.printedAt));
            field(out, "slip_type", u8(s.ComboBox_SEL));
            field(out, "printer", r.printer);
            field(out, "job_id", r.jobId);
            field(out, "output_file", r.outputFile);
            field(out, "source", history::sourceName(r.source));
            field(out, "source_file", r.sourceFile);
            field(out, "order_number", r.orderNumber);
            out += ",\"recipient\":{" + recipientJson(s) + "}";
            field(out, "sender", u8(s.Edit_My));
            // The goods lines are joined with line breaks, and a break goes in only before a
            // second or third line that is not empty.
            field(out, "goods",
                  u8(s.Edit_G1) + (s.Edit_G2.empty() ? "" : "\n") + u8(s.Edit_G2) +
                      (s.Edit_G3.empty() ? "" : "\n") + u8(s.Edit_G3));
            field(out, "tracking", r.tracking);
            field(out, "note", r.note);
            out += '}';
        } else {
            // The two address fields are joined before conversion, so they fill one column.
            out += std::to_string(r.id) + '\t' + history::localDateTime(r.printedAt) + '\t' +
                   u8(s.Edit_Custo1) + '\t' + u8(s.Edit_Zip) + '\t' +
                   u8(s.Edit_Add1 + s.Edit_Add2) + '\t' + u8(s.Edit_tel) + '\t' + r.orderNumber +
                   '\t' + r.tracking + '\t' + history::sourceName(r.source) + '\n';
        }
    }
    if (json)
        out += "\n]\n";
    return out;
}

// Same shape as listOutput, one entry per recipient's latest slip. The text form adds a pinned or
// hidden column only when that flag is set.
std::string recipientsOutput(const std::vector<history::Recipient>& book, bool json) {
    std::string out = json ? "[" : "";
    for (const history::Recipient& r : book) {
        if (json) {
            out += out.size() > 1 ? ",\n{" : "\n{";
            out += recipientJson(r.latest);
            field(out, "count", r.count);
            field(out, "last", history::localDateTime(r.lastAt));
            out += std::string(",\"pinned\":") + (r.pinned ? "true" : "false");
            out += std::string(",\"hidden\":") + (r.hidden ? "true" : "false") + '}';
        } else {
            const slip::SlipEntry& s = r.latest;
            out += u8(s.Edit_Custo1) + '\t' + u8(s.Edit_Zip) + '\t' +
                   u8(s.Edit_Add1 + s.Edit_Add2) + '\t' + u8(s.Edit_tel) + '\t' +
                   std::to_string(r.count) + '\t' + history::localDate(r.lastAt) +
                   (r.pinned ? "\t固定" : "") + (r.hidden ? "\t非表示" : "") + '\n';
        }
    }
    if (json)
        out += "\n]\n";
    return out;
}

// Each command checks its operands and options before the history is opened, so a wrong call never
// touches it. openHistory fills `report`, which is read at the end.
int run(const Options& o) {
    const std::string& command = o.words[0];
    // Throws unless exactly n operands follow the command.
    const auto operands = [&](std::size_t n) {
        if (o.words.size() != n + 1)
            throw Usage(command + " takes " + std::to_string(n) + " operand(s)");
    };
    history::OpenOptions open;
    open.busyWaitMs = 2000; // a window recording at the same moment finishes within this
    open.url = o.url;
    history::OpenReport report;
    if (command == "list") {
        operands(0);
        const history::Query q = query(o);
        auto store = history::openHistory(o.folder, open, &report);
        mivo::writeStandardOutput(listOutput(store->list(q), o.json));
    } else if (command == "recipients") {
        operands(0);
        history::Query q;
        q.text = o.search;
        q.limit = o.limit;
        auto store = history::openHistory(o.folder, open, &report);
        mivo::writeStandardOutput(recipientsOutput(store->recipients(q), o.json));
    } else if (command == "set-tracking") {
        operands(2);
        char* end = nullptr;
        const long long id = std::strtoll(o.words[1].c_str(), &end, 10);
        if (o.words[1].empty() || *end || id <= 0)
            throw Usage("ID must be a record's number: " + o.words[1]);
        const std::string digits = history::trackingDigits(o.words[2]);
        if (!o.words[2].empty()) {
            const std::string why = history::checkTracking(digits);
            if (!why.empty())
                throw std::runtime_error(why + ": " + o.words[2]);
        }
        auto store = history::openHistory(o.folder, open, &report);
        // A false result means no record has that id; this is a failure (status 1), not a wrong
        // call.
        if (!store->setTracking(id, digits))
            throw std::runtime_error("履歴に " + o.words[1] + " 番の送り状はありません");
    } else if (command == "export") {
        operands(0);
        if (o.tracking.empty())
            throw Usage("export needs --tracking OUT.csv");
        history::Query q = query(o);
        q.limit = 0;
        auto store = history::openHistory(o.folder, open, &report);
        const auto rows = store->withTracking(q);
        // With auto, the layout follows the shop system shared by the exported rows.
        const std::string layout =
            o.format == "auto" ? history::uploadLayoutFor(rows).name : o.format;
        const history::UploadFile file = history::writeUpload(
            layout, rows,
            o.encoding == "sjis" ? history::CsvEncoding::ShiftJis : history::CsvEncoding::Utf8Bom);
        mivo::writeFileAtomically(o.tracking, file.bytes);
        // The count is the rows written. Lines can be more, since the Amazon layout writes a line
        // per item: in the test's case, 2 rows give 3 lines.
        std::fprintf(stderr, "%zu 件を %s に書き出しました (%s, %d 行)\n",
                     rows.size() - static_cast<std::size_t>(file.skipped), o.tracking.c_str(),
                     layout.c_str(), file.lines);
        if (file.skipped > 0)
            std::fprintf(stderr, "注文番号のない %d 件はこの書式に書けないため除きました\n",
                         file.skipped);
    } else if (command == "sync") {
        operands(0);
        open.serverRetryMs = 0;
        std::int64_t still = 0;
        try {
            still = history::sendWaitingSlips(o.folder, open);
        } catch (const history::HistoryError& e) {
            std::fprintf(stderr, "mivo_history: 送信待ちの送り状を送れません: %s\n", e.what());
            return 3;
        }
        if (still > 0) {
            std::fprintf(stderr, "mivo_history: 履歴サーバーに接続できません。送信待ち %lld 件\n",
                         static_cast<long long>(still));
            return 3;
        }
    } else {
        throw Usage("unknown command " + command);
    }
    // Filled only when openHistory moved the history file aside; the note goes to standard error
    // after the command has done its work.
    if (!report.setAside.empty())
        std::fprintf(stderr, "mivo_history: 履歴ファイルを %s に退避しました (%s)\n",
                     report.setAside.c_str(), report.problem.c_str());
    return 0;
}

} // namespace

// Any std::exception that is not a Usage ends with status 1 and its message.
int main(int argc, char** argv) {
    try {
        return run(parse(argc, argv));
    } catch (const Usage& e) {
        std::fprintf(stderr, "mivo_history: %s\n%s", e.what(), kUsage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mivo_history: %s\n", e.what());
        return 1;
    }
}
