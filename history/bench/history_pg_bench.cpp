// The shared history over a loopback connection: recording one slip (a job of one slip, as
// F11 makes it, through a desk of the shared history) and the already-printed check of a
// 1,000-row import against a history of many orders. Run by hand:
//   build/bench/history/history_pg_bench [orders] [postgresql://…]
// Without a URL it starts a private server of its own (with its flushes at each commit, as a
// real one) and talks to it over TCP on 127.0.0.1.
#include "history/store.h"
#include "platform/codepage.h"
#include "private_pg_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Times {
    double median = 0, p90 = 0;
};

Times measure(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t[t.size() * 9 / 10]};
}

history::SlipRecord makeSlip(long n, const std::string& shop) {
    history::SlipRecord r;
    r.slip.Edit_Custo1 = cp932::fromUtf8("山田 太郎");
    r.slip.Edit_Zip = "100-0005";
    r.slip.Edit_Add1 = cp932::fromUtf8("東京都千代田区丸の内1-" + std::to_string(n % 30 + 1));
    r.slip.Edit_Add2 = cp932::fromUtf8("メゾン丸の内 " + std::to_string(100 + n % 400) + "号室");
    r.slip.Edit_tel = "03-1234-5678";
    r.slip.Edit_My = cp932::fromUtf8("株式会社ミボ商店");
    r.slip.Edit_G1 = cp932::fromUtf8("季節の果物詰め合わせ");
    r.slip.ComboBox_SEL = cp932::fromUtf8("元払い(B)　ﾕ00712");
    r.printer = "EPSON_VP-F2400";
    r.jobId = static_cast<int>(n);
    r.source = history::Source::CsvImport;
    r.sourceFile = "/home/shop/orders/2026-12-13.csv";
    r.orderNumber = "ORD-" + std::to_string(10000000 + n);
    r.shop = shop;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    const long orders = argc > 1 ? std::atol(argv[1]) : 100000;
    history::test::PrivatePgServer server(true);
    std::string url = argc > 2 ? argv[2] : "";
    if (url.empty()) {
        if (!server.start()) {
            std::fprintf(stderr, "history_pg_bench: %s\n", server.error().c_str());
            return 1;
        }
        url = server.tcpUrl();
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mivo-pg-bench-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    history::OpenOptions options;
    options.url = url;
    options.desk = "bench";
    auto desk = history::openHistory(folder, options);
    const std::string shop = "csv:bench";

    // A history of many orders: filled in jobs of 500 slips.
    const std::int64_t had = desk->count();
    const auto fillStart = Clock::now();
    for (long n = had; n < orders;) {
        std::vector<history::SlipRecord> job;
        for (; n < orders && job.size() < 500; ++n)
            job.push_back(makeSlip(n, shop));
        desk->record(job);
    }
    std::printf("history: %lld slips (filled in %.1f s)\n", static_cast<long long>(desk->count()),
                std::chrono::duration<double>(Clock::now() - fillStart).count());

    long next = std::max<long>(orders, static_cast<long>(desk->count())) + 1000000;
    const Times one = measure(200, [&] {
        std::vector<history::SlipRecord> job{makeSlip(next++, shop)};
        desk->record(job);
    });
    std::printf("record one slip: median %.2f ms, 90%% %.2f ms (target 10)\n", one.median, one.p90);

    // A day's export of 1,000 rows, half of it printed before.
    std::vector<std::string> numbers;
    for (long n = 0; n < 1000; ++n)
        numbers.push_back(
            makeSlip(n % 2 == 0 ? orders - 1 - n : orders + 5000000 + n, shop).orderNumber);
    std::size_t found = 0;
    const Times check = measure(50, [&] { found = desk->printedOrders(shop, numbers).size(); });
    std::printf("already-printed check of 1,000 rows: median %.2f ms, 90%% %.2f ms, %zu found "
                "(target 200)\n",
                check.median, check.p90, found);
    const Times claim = measure(20, [&] {
        auto c = desk->claimOrders(shop, numbers); // given back: nothing printed
        found = c->taken.size();
    });
    std::printf("taking the 1,000 orders before printing: median %.2f ms, 90%% %.2f ms\n",
                claim.median, claim.p90);
    desk.reset();
    std::filesystem::remove_all(folder);
    return 0;
}
