// The shipping history at 100,000 slips: F6 opened with its first page, searches, the address
// book, the recording of one slip and the file's size per slip. Run by hand:
//   build/dev/app/history_bench [slips] [folder]
// A folder that already holds a history of that size is used as it is (the fill takes a while).
#include "app/form_history.h"
#include "history/store.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs f the given number of times and returns the middle wall-clock time in milliseconds after
// sorting. runs must be at least 1, or the index reads an empty vector. With 9 runs the fifth
// fastest is returned, so one slow first call or one stall does not move the figure.
double medianMs(int runs, const std::function<void()>& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

const char* const kFamily[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤",   "渡辺", "山本", "中村",
                               "小林", "加藤", "吉田", "山田", "佐々木", "山口", "松本", "井上"};
const char* const kGiven[] = {"太郎", "花子",   "一郎", "美咲", "健太", "陽子",
                              "翔",   "さくら", "大輔", "直美", "拓也", "恵子"};
const char* const kTown[] = {"東京都千代田区丸の内",       "大阪府大阪市北区梅田",
                             "愛知県名古屋市中区栄",       "福岡県福岡市博多区博多駅前",
                             "北海道札幌市中央区北一条西", "神奈川県横浜市西区みなとみらい",
                             "京都府京都市下京区四条通"};

// Builds the n-th synthetic slip. The recipient fields all derive from one draw, so a recipient
// keeps the same name, postal code, phone and address each time it is drawn. For example, who = 37
// gives family index 5, given index 2, postal code "137-0037" and phone "04-0037-0259".
history::SlipRecord makeSlip(std::mt19937& random, long n) {
    history::SlipRecord r;
    // About 20,000 distinct recipients: shops send again to the same people.
    const auto who = static_cast<unsigned>(random() % 20000);
    const std::string name = std::string(kFamily[who % 16]) + " " + kGiven[(who / 16) % 12];
    r.slip.Edit_Custo1 = cp932::fromUtf8(name);
    char zip[32], tel[48], order[32];
    // The first part runs from 100 to 899 and the second from 0000 to 9999, so every code has the
    // fixed 3-4 digit shape.
    std::snprintf(zip, sizeof zip, "%03u-%04u", 100 + who % 800, who % 10000);
    std::snprintf(tel, sizeof tel, "0%u-%04u-%04u", 3 + who % 6, who % 10000, (who * 7) % 10000);
    std::snprintf(order, sizeof order, "ORD-%08ld", n);
    r.slip.Edit_Zip = zip;
    r.slip.Edit_tel = tel;
    r.slip.Edit_Add1 = cp932::fromUtf8(std::string(kTown[who % 7]) + std::to_string(who % 9 + 1) +
                                       "-" + std::to_string(who % 30 + 1));
    r.slip.Edit_Add2 = cp932::fromUtf8("メゾン" + std::to_string(who % 50) + " " +
                                       std::to_string(100 + who % 400) + "号室");
    r.slip.Edit_My = cp932::fromUtf8("株式会社ミボ商店");
    r.slip.Edit_MyADD1 = cp932::fromUtf8("東京都台東区浅草1-2-3");
    r.slip.Edit_MyZip = "111-0032";
    r.slip.Edit_MyTEL = "03-9876-5432";
    r.slip.Edit_G1 = cp932::fromUtf8("季節の果物詰め合わせ");
    r.slip.ComboBox_SEL = cp932::fromUtf8("元払い(B)　ﾕ00712");
    r.slip.ComboBox_SELIndex = 0;
    r.printer = "EPSON_VP-F2400";
    r.jobId = static_cast<int>(n);
    // Two slips in three are marked as CSV imports with a source file and an order number. The
    // rest, where n is a multiple of 3, come from the window and carry no order number.
    r.source = n % 3 == 0 ? history::Source::Window : history::Source::CsvImport;
    if (r.source == history::Source::CsvImport) {
        r.sourceFile = "/home/shop/orders/2026-12-13.csv";
        r.orderNumber = order;
    }
    // Slips a year back, the oldest first.
    r.printedAt = history::nowMs() - (400000 - n) * 80000LL;
    // Only even slips get a tracking number: ten digits from 1000000000 + n, then n's remainder
    // mod 7 as an eleventh digit. For n = 2 that is "10000000021".
    if (n % 2 == 0) {
        const long long body = 1000000000LL + n;
        r.tracking = std::to_string(body) + std::to_string(body % 7);
    }
    return r;
}

} // namespace

// Usage: the optional slip count and the optional folder come from the arguments. The default
// folder sits in the system temp directory.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long slips = argc > 1 ? std::atol(argv[1]) : 100000;
    const std::filesystem::path folder =
        argc > 2 ? std::filesystem::path(argv[2])
                 : std::filesystem::temp_directory_path() / "mivo-history-bench";
    std::filesystem::create_directories(folder);

    // The seed is fixed, so a fill from empty produces the same slips on every run.
    std::mt19937 random(42);
    {
        auto store = history::openSqliteHistory(folder);
        // The fill only tops up. An existing history with at least the requested count is used
        // unchanged, and numbering continues from its count, recorded in jobs of 500 slips.
        long have = store->count();
        const auto start = Clock::now();
        while (have < slips) {
            std::vector<history::SlipRecord> job;
            for (int i = 0; i < 500 && have < slips; ++i)
                job.push_back(makeSlip(random, ++have));
            store->record(job);
        }
        std::printf("history of %ld slips (filled in %.1f s)\n", have,
                    std::chrono::duration<double>(Clock::now() - start).count());
    }

    // F6: a fresh connection (as the window's first F6), the dialog and its first page.
    const double f6 = medianMs(9, [&] {
        // A new connection is opened inside each timed run, so the time includes opening the file.
        // The earlier store was closed at the end of its block for this reason.
        auto store = history::openSqliteHistory(folder);
        mivo::TForm_History dialog(*store, {});
        dialog.show();
        QApplication::processEvents();
        // The timing is only meaningful with a full first page. A history smaller than one page is
        // reported here rather than failing.
        if (dialog.Table_Slips->rowCount() != mivo::TForm_History::kPage)
            std::fprintf(stderr, "first page has %d rows\n", dialog.Table_Slips->rowCount());
    });
    std::printf("F6 open, first page of %d: %.1f ms (target 100)\n", mivo::TForm_History::kPage,
                f6);

    auto store = history::openSqliteHistory(folder);
    struct Search {
        const char* what;
        const char* text;
    };
    const Search searches[] = {
        {"a surname (many matches)", "佐藤"}, {"full name", "山田 花子"},
        {"phone digits", "0312345"},          {"postal code", "123-0123"},
        {"order number", "ORD-00054321"},     {"tracking number", "10000543210"},
        {"no match", "存在しない宛先"},
    };
    double worst = 0;
    for (const Search& s : searches) {
        history::Query q;
        q.text = s.text;
        // One row more than a page is requested. The printed count is what that query returns,
        // capped at kPage + 1.
        q.limit = mivo::TForm_History::kPage + 1;
        std::size_t found = 0;
        const double ms = medianMs(9, [&] { found = store->list(q).size(); });
        worst = std::max(worst, ms);
        std::printf("search %-26s %7.1f ms (%zu shown)\n", s.what, ms, found);
    }
    std::printf("search, slowest: %.1f ms (target 50)\n", worst);
    {
        history::Query q;
        // 30 days in milliseconds: 30 × 86,400 × 1,000 = 2,592,000,000.
        q.from = history::nowMs() - 30LL * 86400 * 1000;
        q.limit = mivo::TForm_History::kPage + 1;
        std::printf("date range, last 30 days:  %.1f ms\n", medianMs(9, [&] { store->list(q); }));
    }
    // The recipient count in the label comes from a single untimed call with no limit. The timed
    // calls ask for at most 1,000 recipients.
    std::printf("F7 address book (%zu recipients): %.1f ms\n",
                store->recipients(history::Query{}).size(), medianMs(5, [&] {
                    history::Query q;
                    q.limit = 1000;
                    store->recipients(q);
                }));

    // New slips continue numbering past the filled ones, so their job ids and order numbers follow
    // on from the fill's.
    long n = slips;
    const double one = medianMs(51, [&] {
        std::vector<history::SlipRecord> job{makeSlip(random, ++n)};
        store->record(job);
    });
    std::printf("recording one slip: %.2f ms (target 5)\n", one);
    // The store is closed here so the reopen below starts from a closed file.
    store.reset();

    // Size with the WAL folded back, as after the program's end.
    {
        auto s = history::openSqliteHistory(folder);
        // The divisor is re-read after the reopen, so the 51 slips recorded above are counted in
        // the bytes per slip.
        n = s->count();
    }
    const auto bytes = std::filesystem::file_size(folder / history::kHistoryFileName);
    std::printf("file: %.1f MB, %.0f bytes per slip\n", static_cast<double>(bytes) / 1e6,
                static_cast<double>(bytes) / static_cast<double>(n));
    return 0;
}
