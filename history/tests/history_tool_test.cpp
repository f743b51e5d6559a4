// mivo_batch --folder records what it wrote; mivo_history lists, sets tracking numbers and
// exports them, with the exit statuses scripts rely on.
#include "history/store.h"
#include "platform/codepage.h"
#include "private_pg_server.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// status is -1 when the process did not exit normally, for example when killed by a signal.
struct Outcome {
    int status = -1;
    std::string out;
};

// The command's standard output and error together.
Outcome runSaying(const std::string& command) {
    Outcome r;
    // The shell merges standard error into the pipe through 2>&1, so messages and the summary line
    // are read together.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        r.out.append(buf, n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// The slips a summary line "N / M 行を … に出力しました" says were written.
int written(const std::string& said) {
    const std::size_t at = said.find(" / ");
    if (at == std::string::npos || said.find("に出力しました") == std::string::npos)
        return 0;
    std::size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(said[start - 1])))
        --start;
    return std::atoi(said.c_str() + start);
}

// An SQL text on a folder's history file; the first column of the first row.
std::string sqlite(const fs::path& folder, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open((folder / history::kHistoryFileName).c_str(), &db);
    // Waits up to 2000 ms for a lock a running batch may hold, instead of failing at once.
    sqlite3_busy_timeout(db, 2000);
    std::string out;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* to, int, char** values, char**) {
            // Keeps only the first non-null value. Later rows and columns are ignored, and no row
            // leaves the result empty.
            if (values[0] && static_cast<std::string*>(to)->empty())
                *static_cast<std::string*>(to) = values[0];
            return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return out;
}

// Discards standard error, so JSON and line counts see only the program's standard output.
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

// Single quotes make the shell pass each temp path as one word.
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
        // The prefix ends with a blank, so a subcommand can be appended directly.
        history = std::string(MIVO_HISTORY) + " --folder " + quoted(dir) + " ";
        // The waiting files of desks with their own file go here, not into the user's.
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string history;
};

} // namespace

TEST_F(HistoryTools, BatchRecordsTheRowsItWroteAndTheCliWorksOnThem) {
    const fs::path orders = fs::path(MIVO_BATCH_FIXTURES) / "three_orders_sjis.csv";
    // Two printable rows of three: status 2 as before, and both recorded.
    const Outcome batch = run(std::string(MIVO_BATCH) + " " + quoted(orders) + " --type 0 --out " +
                              quoted(dir / "o.pdf") + " --folder " + quoted(dir));
    // Two of the three rows print, and status 2 reports the row that was skipped.
    ASSERT_EQ(batch.status, 2);
    auto store = history::openSqliteHistory(dir);
    // list returns the newest first, so the first CSV row, A001, is records[1].
    const auto records = store->list({});
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.source, history::Source::Batch);
        // The source file is stored as an absolute path, whatever form it had on the command line.
        EXPECT_EQ(fs::path(r.sourceFile), fs::absolute(orders));
        EXPECT_EQ(fs::path(r.outputFile), dir / "o.pdf");
    }
    // The store is closed before the tool processes open the same file.
    store.reset();

    EXPECT_EQ(records[1].orderNumber, "A001");
    EXPECT_EQ(records[0].orderNumber, "A002");

    // The search ignores case. The JSON name is expected without the blank.
    const Outcome json = run(history + "list --json --search a001");
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("\"name\":\"山田太郎\""), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("鈴木"), std::string::npos);
    const std::string id = std::to_string(records[1].id);

    struct Case {
        std::string args;
        int status;
    };
    // Exit statuses: 0 for success, 1 when the number fails its check digit or the slip does not
    // exist, 2 for a non-numeric id, an impossible date or an unknown command.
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
        // The UTF-8 file must start with the byte order mark. It is stripped, and the Shift-JIS
        // file is converted, so both are searched as UTF-8.
        std::string text = readFile(csv);
        if (std::string(encoding) == "utf8") {
            ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
            text.erase(0, 3);
        } else {
            text = cp932::toUtf8(text);
        }
        EXPECT_NE(text.find("A001,山田太郎,"), std::string::npos) << text;
        // The number set above was given with hyphens and is exported as bare digits.
        EXPECT_NE(text.find(",ゆうパック,123456789013\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("鈴木"), std::string::npos); // no number, not exported
    }
    // A range before any slip exports the heading alone.
    ASSERT_EQ(
        run(history + "export --tracking " + quoted(dir / "none.csv") + " --to 2001-01-01").status,
        0);
    // Only the heading line is present, so there is exactly one newline.
    const std::string none = readFile(dir / "none.csv");
    EXPECT_EQ(std::count(none.begin(), none.end(), '\n'), 1);

    const Outcome book = run(history + "recipients");
    EXPECT_EQ(book.status, 0);
    // The recipient listing is expected to have exactly two lines.
    EXPECT_EQ(std::count(book.out.begin(), book.out.end(), '\n'), 2);
}

TEST_F(HistoryTools, ExportWritesTheLayoutOfTheShopSystemTheSlipsCameFrom) {
    {
        auto store = history::openSqliteHistory(dir);
        // A record built directly, without a batch run. Its shop system and items choose the
        // export layout below.
        std::vector<history::SlipRecord> job(1);
        job[0].orderNumber = "250-1234567-7654321";
        job[0].shopSystem = "amazon";
        job[0].items = {{2, "12345678901234", "りんご", 2}};
        job[0].slip.DateTimePicker_1 = std::chrono::year{2026} / 12 / 14;
        store->record(job);
        store->setTracking(job[0].id, "12345678903");
    }
    // Tab-separated with CRLF. The ship date is the slip date in ISO form, the quantity and item
    // id come from the item, and the carrier name and ship method fields are empty.
    const std::string amazonLines =
        "order-id\torder-item-id\tquantity\tship-date\tcarrier-code\tcarrier-name\t"
        "tracking-number\tship-method\r\n"
        "250-1234567-7654321\t12345678901234\t2\t2026-12-14\tJapan Post\t\t12345678903\t\r\n";
    // Naming the format and choosing auto must give the same bytes, since auto goes by the
    // record's shopSystem.
    for (const char* format : {"amazon", "auto"}) {
        const fs::path out = dir / (std::string(format) + ".txt");
        ASSERT_EQ(run(history + "export --tracking " + quoted(out) + " --format " + format).status,
                  0);
        EXPECT_EQ(readFile(out), amazonLines) << format;
    }
    // With no --format, the comma layout is used, with the date in slash form.
    ASSERT_EQ(run(history + "export --tracking " + quoted(dir / "g.csv")).status, 0);
    EXPECT_NE(readFile(dir / "g.csv").find("250-1234567-7654321,,2026/12/14,ゆうパック"),
              std::string::npos);
    // An unknown format name is a usage error, status 2.
    EXPECT_EQ(run(history + "export --tracking " + quoted(dir / "x") + " --format nosuch").status,
              2);
}

TEST_F(HistoryTools, BatchKeepsAParcelsItemsForTheUploadOfItsNumber) {
    // One order of two item rows: one slip, whose number goes back on both items' lines.
    const fs::path orders = dir / "orders.txt";
    // Two item rows share one order-id, so they must become one slip that carries both items.
    std::ofstream(orders, std::ios::binary)
        << "order-id\torder-item-id\tquantity-purchased\tproduct-name\trecipient-name\t"
           "ship-postal-code\tship-state\tship-city\tship-address-1\tship-phone-number\n"
           "250-1111111-1111111\t11111111111111\t2\tりんご\t山田太郎\t100-0005\t東京都\t"
           "千代田区\t丸の内1-1\t03-1234-5678\n"
           "250-1111111-1111111\t22222222222222\t1\tみかん\t山田太郎\t100-0005\t東京都\t"
           "千代田区\t丸の内1-1\t03-1234-5678\n";
    // Every row printable, so status 0.
    ASSERT_EQ(run(std::string(MIVO_BATCH) + " " + quoted(orders) + " --type 0 --out " +
                  quoted(dir / "o.pdf") + " --folder " + quoted(dir))
                  .status,
              0);
    std::int64_t id = 0;
    {
        auto store = history::openSqliteHistory(dir);
        const auto records = store->list({});
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].shopSystem, "amazon");
        ASSERT_EQ(records[0].items.size(), 2u);
        EXPECT_EQ(records[0].items[1].itemId, "22222222222222");
        id = records[0].id;
    }
    ASSERT_EQ(run(history + "set-tracking " + std::to_string(id) + " 12345678903").status, 0);
    ASSERT_EQ(run(history + "export --format auto --tracking " + quoted(dir / "up.txt")).status, 0);
    const std::string up = readFile(dir / "up.txt");
    // A heading plus one line per item, each with the item's own id and quantity.
    EXPECT_EQ(std::count(up.begin(), up.end(), '\n'), 3) << up;
    EXPECT_NE(up.find("250-1111111-1111111\t11111111111111\t2\t"), std::string::npos) << up;
    EXPECT_NE(up.find("250-1111111-1111111\t22222222222222\t1\t"), std::string::npos) << up;
}

namespace {

// Two folders as two desks of one shared history on a private server.
class SharedDesks : public HistoryTools {
protected:
    // Skipped when the private server cannot start. Each desk folder gets a settings file whose
    // Url and Desk lines point both desks at the same server.
    void SetUp() override {
        HistoryTools::SetUp();
        if (!server.start())
            GTEST_SKIP() << server.error();
        for (const char* desk : {"deskA", "deskB"}) {
            fs::create_directory(dir / desk);
            std::ofstream(dir / desk / history::kHistorySettingsName)
                << "Url=" << server.url() << "\nDesk=" << desk << "\n";
        }
    }
    // mivo_batch of one desk on the file, in the background; wait() gives its status.
    std::string batch(const char* desk, const fs::path& csv, const std::string& extra = "") {
        // Builds the command line only; callers run it with run, runSaying or popen.
        return std::string(MIVO_BATCH) + " " + quoted(csv) + " --type 0 --dpi 72 --out " +
               quoted(dir / desk / "o.pdf") + " --folder " + quoted(dir / desk) + " " + extra;
    }
    // One server object serves every SharedDesks test. Tests that need an empty history drop and
    // recreate the public schema first.
    static inline history::test::PrivatePgServer server;
};

// Writes count CRLF rows numbered from R1000. The address line ends in the row's index, so each
// order is a different address. The file is overwritten on each call.
fs::path ordersFile(const fs::path& dir, int count) {
    std::ofstream out(dir / "orders.csv", std::ios::binary);
    out << "注文番号,お届け先郵便番号,お届け先住所,お届け先氏名,お届け先電話番号\r\n";
    for (int i = 0; i < count; ++i)
        out << "R" << 1000 + i << ",100-0005,東京都千代田区丸の内1-" << i << ",山田太郎"
            << ",03-1234-5678\r\n";
    return dir / "orders.csv";
}

} // namespace

TEST_F(SharedDesks, AnOrderPrintedAtOneDeskIsLeftOutAtTheOtherUnlessAskedAgain) {
    ASSERT_TRUE(server.psql("DROP SCHEMA public CASCADE; CREATE SCHEMA public;"));
    const fs::path csv = ordersFile(dir, 3);
    // deskA prints all three orders first.
    ASSERT_EQ(run(batch("deskA", csv)).status, 0);
    // Every order printed at the other desk: nothing written, and the reason names it.
    FILE* p = popen((batch("deskB", csv) + " 2>&1").c_str(), "r");
    char buf[4096];
    std::string said;
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        said.append(buf, n);
    // Status 1: nothing was written because every order was printed at deskA. The message names
    // the CSV line, the order and that desk.
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 1);
    EXPECT_NE(said.find("2行目: 注文番号 R1000 は deskA で "), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir / "deskB" / "o.pdf"));
    // Asked again: that one order, recorded at its desk.
    EXPECT_EQ(run(batch("deskB", csv, "--again R1001")).status, 2);
    const Outcome listed =
        run(std::string(MIVO_HISTORY) + " --history-url '" + server.url() + "' list --json");
    EXPECT_EQ(listed.status, 0);
    // Balanced braces show the JSON objects are complete. The line count fixes how many slips the
    // two desks recorded together.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '{') -
                  std::count(listed.out.begin(), listed.out.end(), '}'),
              0);
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 6) << listed.out;
    EXPECT_NE(listed.out.find("\"desk\":\"deskB\""), std::string::npos);
}

TEST_F(SharedDesks, TwoDesksImportingTheSameFileAtOncePrintEachOrderOnce) {
    const fs::path csv = ordersFile(dir, 20);
    // Eight rounds give the two runs more chances to interleave. Each round starts from an empty
    // schema.
    for (int round = 0; round < 8; ++round) {
        ASSERT_TRUE(server.psql("DROP SCHEMA public CASCADE; CREATE SCHEMA public;"));
        // Both commands start before either is waited for, so they run at the same time. pclose
        // then waits for each one.
        FILE* a = popen((batch("deskA", csv) + " >/dev/null 2>&1").c_str(), "r");
        FILE* b = popen((batch("deskB", csv) + " >/dev/null 2>&1").c_str(), "r");
        pclose(a);
        pclose(b);
        auto store = history::openPostgresHistory(server.url());
        history::Query all;
        // limit 0 is used so that all 20 orders come back for counting.
        all.limit = 0;
        std::map<std::string, int> times;
        for (const auto& r : store->list(all))
            ++times[r.orderNumber];
        // Each of the 20 orders was recorded exactly once across both desks.
        ASSERT_EQ(times.size(), 20u) << "round " << round;
        for (const auto& [number, count] : times)
            ASSERT_EQ(count, 1) << number << " round " << round;
    }
}

namespace {

std::string batchOn(const fs::path& folder, const fs::path& csv, const fs::path& out,
                    const std::string& extra = "") {
    return std::string(MIVO_BATCH) + " " + quoted(csv) + " --type 0 --dpi 72 --out " + quoted(out) +
           " --folder " + quoted(folder) + " " + extra;
}

} // namespace

TEST_F(HistoryTools, TwoRunsOnOneFolderPrintEachOrderOnce) {
    const fs::path csv = ordersFile(dir, 60);
    for (int round = 0; round < 4; ++round) {
        // Each round starts without a history file, so both runs race to create it.
        fs::remove(dir / history::kHistoryFileName);
        Outcome a, b;
        // The other run goes on its own thread while this one runs, so both batches share one
        // folder at once.
        std::thread other([&] { a = runSaying(batchOn(dir, csv, dir / "a.pdf")); });
        b = runSaying(batchOn(dir, csv, dir / "b.pdf"));
        other.join();
        // Every order in exactly one of the two PDFs, and recorded once.
        EXPECT_EQ(written(a.out) + written(b.out), 60) << a.out << b.out;
        EXPECT_EQ(sqlite(dir, "SELECT count(*) FROM slips"), "60") << "round " << round;
        EXPECT_EQ(sqlite(dir, "SELECT count(DISTINCT order_number) FROM slips"), "60");
    }
}

TEST_F(HistoryTools, AKilledRunIsReportedInterruptedAndPrintedAgainOnlyWhenAsked) {
    const fs::path csv = ordersFile(dir, 60);
    // The PDF goes to a pipe nobody reads: the run stops once the orders are taken.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The pipe's write end becomes the child's standard output. The read end is closed in the
        // child.
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        execl("/bin/sh", "sh", "-c", (batchOn(dir, csv, "-") + " 2>/dev/null").c_str(),
              static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit keeps the child from running the parent's test code.
        _exit(127);
    }
    close(pipeEnds[1]);
    // Polls for up to 300 × 50 ms until all 60 orders are claimed, then waits a little more before
    // killing the run.
    for (int i = 0; i < 300 && sqlite(dir, "SELECT count(*) FROM order_claims") != "60"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(pipeEnds[0]);
    // All 60 claims remain with an empty slip_uid, meaning they were claimed and no slip was
    // recorded.
    ASSERT_EQ(sqlite(dir, "SELECT count(*) FROM order_claims WHERE slip_uid = ''"), "60");

    // A fresh run skips every interrupted order, exits with status 1 and writes no PDF.
    const Outcome next = runSaying(batchOn(dir, csv, dir / "next.pdf"));
    EXPECT_EQ(next.status, 1) << next.out; // nothing printed again unasked
    EXPECT_NE(next.out.find("2行目: 注文番号 R1000 は「印刷中に中断」です (端末 "),
              std::string::npos)
        << next.out;
    EXPECT_FALSE(fs::exists(dir / "next.pdf"));
    // --again releases one interrupted order. It prints alone, with status 2, and the interrupted
    // claims drop from 60 to 59.
    const Outcome again = runSaying(batchOn(dir, csv, dir / "again.pdf", "--again R1000"));
    EXPECT_EQ(again.status, 2) << again.out;
    EXPECT_EQ(written(again.out), 1) << again.out;
    EXPECT_EQ(sqlite(dir, "SELECT count(*) FROM order_claims WHERE slip_uid = ''"), "59");
}

TEST_F(HistoryTools, ANewerHistoryFilePrintsNothingUnaskedAndItsSlipsAreSentOnce) {
    const fs::path csv = ordersFile(dir, 5);
    // A temporary store creates the file and closes it at the end of the statement.
    history::openSqliteHistory(dir);
    sqlite(dir, "UPDATE meta SET value = '99' WHERE key = 'schema_version'");
    const Outcome refused = runSaying(batchOn(dir, csv, dir / "o.pdf"));
    // Status 4: the run cannot check what was printed, so it writes no PDF and tells how to go on
    // with --unchecked.
    EXPECT_EQ(refused.status, 4);
    EXPECT_NE(refused.out.find("履歴が新しい版のプログラムのものであるため、印刷済みか確かめられ"
                               "ません。何も印刷していません"),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("--unchecked"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "o.pdf"));

    // --unchecked prints all five and keeps them waiting to be sent to the history.
    const Outcome unchecked = runSaying(batchOn(dir, csv, dir / "o.pdf", "--unchecked"));
    EXPECT_EQ(unchecked.status, 0) << unchecked.out;
    EXPECT_EQ(written(unchecked.out), 5);
    EXPECT_NE(unchecked.out.find("5 件を送信待ちとして"), std::string::npos) << unchecked.out;
    // The desk knows what it printed unchecked: not printed twice meanwhile.
    EXPECT_EQ(run(batchOn(dir, csv, dir / "p.pdf", "--unchecked")).status, 1);

    // sync exits 3 while the file still refuses the waiting slips.
    EXPECT_EQ(run(history + "sync").status, 3); // the file still refuses them
    // The schema version goes back to this build's value, so the file accepts writes again.
    sqlite(dir, "UPDATE meta SET value = '" + std::to_string(history::kSchemaVersion) +
                    "' WHERE key = 'schema_version'");
    EXPECT_EQ(run(history + "sync").status, 0);
    // A second sync sends nothing more, so the file holds each slip once.
    EXPECT_EQ(run(history + "sync").status, 0);
    EXPECT_EQ(sqlite(dir, "SELECT count(*) FROM slips"), "5");  // each once
    // Orders sent by sync count as printed for a normal run.
    EXPECT_EQ(run(batchOn(dir, csv, dir / "q.pdf")).status, 1); // printed before
}

TEST_F(SharedDesks, AReadOnlyServerPrintsNothingUnaskedAndTheSlipsAreSentOnce) {
    ASSERT_TRUE(server.psql("DROP SCHEMA public CASCADE; CREATE SCHEMA public;"));
    const fs::path csv = ordersFile(dir, 20);
    // A temporary store creates the schema and is closed at once.
    history::openPostgresHistory(server.url()); // the schema made
    // New sessions default to read-only transactions, so every write to the server fails.
    ASSERT_TRUE(server.psql("ALTER DATABASE mivo SET default_transaction_read_only = on"));
    const Outcome refused = runSaying(batch("deskA", csv));
    EXPECT_EQ(refused.status, 4) << refused.out;
    EXPECT_NE(refused.out.find("履歴サーバーが書き込みを受け付けないため、他の端末で印刷済みか確"
                               "かめられません"),
              std::string::npos)
        << refused.out;
    EXPECT_FALSE(fs::exists(dir / "deskA" / "o.pdf"));
    const Outcome unchecked = runSaying(batch("deskA", csv, "--unchecked"));
    EXPECT_EQ(unchecked.status, 0) << unchecked.out;
    EXPECT_EQ(written(unchecked.out), 20);

    EXPECT_EQ(
        run(std::string(MIVO_HISTORY) + " --folder " + quoted(dir / "deskA") + " sync").status, 3);
    // An explicit READ WRITE transaction is needed to change the setting while the default is
    // still read-only.
    ASSERT_TRUE(server.psql(
        "BEGIN READ WRITE; ALTER DATABASE mivo RESET default_transaction_read_only; COMMIT;"));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            run(std::string(MIVO_HISTORY) + " --folder " + quoted(dir / "deskA") + " sync").status,
            0);
    auto store = history::openPostgresHistory(server.url());
    EXPECT_EQ(store->count(), 20); // each once
    // Closed before deskB runs against the same server.
    store.reset();
    EXPECT_EQ(run(batch("deskB", csv)).status, 1); // all printed at deskA
}

TEST_F(SharedDesks, AfterAnOutageAtOneDeskTheOtherPrintsNothingItPrinted) {
    ASSERT_TRUE(server.psql("DROP SCHEMA public CASCADE; CREATE SCHEMA public;"));
    const fs::path csv = ordersFile(dir, 20);
    history::openPostgresHistory(server.url()); // the schema made
    // With the server stopped, deskA cannot check the orders.
    server.stop();
    const Outcome refused = runSaying(batch("deskA", csv));
    EXPECT_EQ(refused.status, 4) << refused.out;
    EXPECT_NE(refused.out.find("履歴サーバーに接続できないため、他の端末で印刷済みか確かめられま"
                               "せん"),
              std::string::npos)
        << refused.out;
    // The raw server error text does not reach the user.
    EXPECT_EQ(refused.out.find("FATAL"), std::string::npos) << refused.out;
    const Outcome unchecked = runSaying(batch("deskA", csv, "--unchecked"));
    EXPECT_EQ(unchecked.status, 0) << unchecked.out;
    EXPECT_EQ(run(batch("deskA", csv, "--unchecked")).status, 1); // not twice at deskA
    // deskB cannot see deskA's unchecked prints either, so it refuses with status 4 instead of
    // printing.
    EXPECT_EQ(run(batch("deskB", csv)).status, 4);                // nor unasked at deskB

    ASSERT_TRUE(server.start()) << server.error();
    // The server is back: deskA sends first (its timer, or its next use of the history).
    EXPECT_EQ(
        run(std::string(MIVO_HISTORY) + " --folder " + quoted(dir / "deskA") + " sync").status, 0);
    const Outcome b = runSaying(batch("deskB", csv));
    EXPECT_EQ(b.status, 1) << b.out;
    EXPECT_FALSE(fs::exists(dir / "deskB" / "o.pdf"));
    auto store = history::openPostgresHistory(server.url());
    EXPECT_EQ(store->count(), 20);
}
