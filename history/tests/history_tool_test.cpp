// mivo_batch --folder records what it wrote; mivo_history lists, sets tracking numbers and
// exports them, with the exit statuses scripts rely on.
#include "history/store.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome run(const std::string& command) {
    Outcome r;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HistoryTools : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mivo-history-tool-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        history = std::string(MIVO_HISTORY) + " --folder " + quoted(dir) + " ";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string history;
};

} // namespace

TEST_F(HistoryTools, BatchRecordsTheRowsItWroteAndTheCliWorksOnThem) {
    const fs::path orders = fs::path(MIVO_BATCH_FIXTURES) / "three_orders_sjis.csv";
    // Two printable rows of three: status 2 as before, and both recorded.
    const Outcome batch = run(std::string(MIVO_BATCH) + " " + quoted(orders) + " --type 0 --out " +
                              quoted(dir / "o.pdf") + " --folder " + quoted(dir));
    ASSERT_EQ(batch.status, 2);
    auto store = history::openSqliteHistory(dir);
    const auto records = store->list({});
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.source, history::Source::Batch);
        EXPECT_EQ(fs::path(r.sourceFile), fs::absolute(orders));
        EXPECT_EQ(fs::path(r.outputFile), dir / "o.pdf");
    }
    store.reset();

    EXPECT_EQ(records[1].orderNumber, "A001");
    EXPECT_EQ(records[0].orderNumber, "A002");

    const Outcome json = run(history + "list --json --search a001");
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("\"name\":\"山田太郎\""), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("鈴木"), std::string::npos);
    const std::string id = std::to_string(records[1].id);

    struct Case {
        std::string args;
        int status;
    };
    const Case cases[] = {
        {"set-tracking " + id + " 1234-5678-9013", 0},
        {"set-tracking " + id + " 123456789012", 1}, // check digit
        {"set-tracking 999 123456789013", 1},        // no such slip
        {"set-tracking x 123456789013", 2},
        {"list --from 2026-13-01", 2},
        {"frobnicate", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(history + c.args).status, c.status) << c.args;

    for (const char* encoding : {"utf8", "sjis"}) {
        const fs::path csv = dir / (std::string(encoding) + ".csv");
        ASSERT_EQ(run(history + "export --tracking " + quoted(csv) + " --encoding " + encoding +
                      " --from 2000-01-01 --to 2999-12-31")
                      .status,
                  0);
        std::string text = readFile(csv);
        if (std::string(encoding) == "utf8") {
            ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
            text.erase(0, 3);
        } else {
            text = cp932::toUtf8(text);
        }
        EXPECT_NE(text.find("A001,山田太郎,"), std::string::npos) << text;
        EXPECT_NE(text.find(",ゆうパック,123456789013\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("鈴木"), std::string::npos); // no number, not exported
    }
    // A range before any slip exports the heading alone.
    ASSERT_EQ(
        run(history + "export --tracking " + quoted(dir / "none.csv") + " --to 2001-01-01").status,
        0);
    const std::string none = readFile(dir / "none.csv");
    EXPECT_EQ(std::count(none.begin(), none.end(), '\n'), 1);

    const Outcome book = run(history + "recipients");
    EXPECT_EQ(book.status, 0);
    EXPECT_EQ(std::count(book.out.begin(), book.out.end(), '\n'), 2);
}
