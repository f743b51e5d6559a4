// Records jobs of three slips into DIR's history as fast as it can, saying "committed N" on
// standard output after each commit; scripts/crash-history.py kills it at random moments.
#include "history/store.h"
#include "platform/codepage.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: history_crash_writer DIR\n");
        return 2;
    }
    try {
        auto store = history::openSqliteHistory(argv[1]);
        for (long job = 1;; ++job) {
            std::vector<history::SlipRecord> records(3);
            for (std::size_t i = 0; i < records.size(); ++i) {
                history::SlipRecord& r = records[i];
                const std::string tag = std::to_string(job) + "-" + std::to_string(i);
                r.printer = "crash";
                r.jobId = static_cast<int>(job);
                r.orderNumber = "ORDER-" + tag;
                r.slip.Edit_Custo1 = cp932::fromUtf8("山田 太郎 " + tag);
                r.slip.Edit_Zip = "100-0005";
                r.slip.Edit_Add1 = cp932::fromUtf8("東京都千代田区丸の内" + tag);
                r.slip.Edit_tel = "03-1234-5678";
                r.note = std::string(200, 'x'); // some bulk, so that pages split
            }
            store->record(records);
            std::printf("committed %ld\n", job);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "history_crash_writer: %s\n", e.what());
        return 1;
    }
}
