// Orders taken before their job is made, as every process of a folder sees them; a taking whose
// process is gone; and the desk's waiting file for slips printed while the history could not
// check their orders, sent to the history once.
#include "history/store.h"
#include "history/waiting.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using history::SlipRecord;

namespace {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "mivo-claims-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

history::OpenOptions at(const char* desk, int claimWaitMs = 200) {
    history::OpenOptions o;
    o.desk = desk;
    o.claimWaitMs = claimWaitMs;
    return o;
}

SlipRecord order(const std::string& number) {
    SlipRecord r;
    r.printer = "PDF";
    r.slip.Edit_Custo1 = cp932::fromUtf8("山田太郎");
    r.slip.Edit_Zip = "100-0005";
    r.orderNumber = number;
    r.shop = "s1";
    r.source = history::Source::Batch;
    return r;
}

std::vector<SlipRecord> orders(std::initializer_list<const char*> numbers) {
    std::vector<SlipRecord> out;
    for (const char* n : numbers)
        out.push_back(order(n));
    return out;
}

void setVersion(const fs::path& folder, int version) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / history::kHistoryFileName).c_str(), &db), SQLITE_OK);
    const std::string sql =
        "UPDATE meta SET value = '" + std::to_string(version) + "' WHERE key = 'schema_version'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

TEST(OrderClaims, TakenOrdersAreSeenByEveryStoreUntilRecordedOrGivenBack) {
    TempFolder f;
    auto a = history::openSqliteHistory(f.path, at("端末A"));
    auto b = history::openSqliteHistory(f.path, at("端末B"));
    {
        auto printing = a->claimOrders("s1", {"A1", "A2"});
        EXPECT_TRUE(printing->taken.empty());
        // Another process of the folder is told, not given them, while the job prints.
        EXPECT_THROW(b->claimOrders("s1", {"A2", "A3"}), history::HistoryBusy);
        EXPECT_TRUE(b->printedOrders("s1", {"A1", "A2"}).empty()); // not printed yet
        // A slip typed by hand is recorded at once: nothing waits for the job.
        std::vector<SlipRecord> typed{order("")};
        b->record(typed);
    } // dropped before printing: given back
    {
        auto job = b->claimOrders("s1", {"A2", "A3"});
        EXPECT_TRUE(job->taken.empty());
        auto printed = orders({"A2"});
        job->record(printed); // A3 was not printed after all: given back with the record
    }
    auto later = a->claimOrders("s1", {"A2", "A3"});
    ASSERT_EQ(later->taken.size(), 1u);
    EXPECT_EQ(later->taken[0].orderNumber, "A2");
    EXPECT_EQ(later->taken[0].desk, "端末B");
    EXPECT_FALSE(later->taken[0].interrupted);
    EXPECT_EQ(a->count(), 2);
}

TEST(OrderClaims, ATakingWhoseProcessIsGoneOrWhoseLeaseRanOutIsInterrupted) {
    TempFolder f;
    const pid_t child = fork();
    if (child == 0) {
        // A run killed while it prints: the orders are taken, nothing is recorded.
        auto store = history::openSqliteHistory(f.path, at("端末A"));
        auto claim = store->claimOrders("s1", {"K1", "K2"});
        _exit(claim->taken.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto b = history::openSqliteHistory(f.path, at("端末B"));
    const auto known = b->printedOrders("s1", {"K1", "K2", "K3"});
    ASSERT_EQ(known.size(), 2u);
    EXPECT_TRUE(known[0].interrupted && known[1].interrupted);
    EXPECT_EQ(known[0].desk, "端末A");
    {
        auto next = b->claimOrders("s1", {"K1", "K3"});
        ASSERT_EQ(next->taken.size(), 1u);
        EXPECT_TRUE(next->taken[0].interrupted);
        // Printed again when asked: the order is complete with this slip.
        auto again = orders({"K1"});
        next->record(again);
    }
    const auto after = b->printedOrders("s1", {"K1", "K3"});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_FALSE(after[0].interrupted);
    EXPECT_EQ(after[0].desk, "端末B");

    // A taking of a live process whose lease ran out (another computer's, say).
    history::OpenOptions shortLease = at("端末C");
    shortLease.claimLeaseMs = 0;
    auto c = history::openSqliteHistory(f.path, shortLease);
    auto held = c->claimOrders("s1", {"L1"});
    const auto late = b->claimOrders("s1", {"L1"});
    ASSERT_EQ(late->taken.size(), 1u);
    EXPECT_TRUE(late->taken[0].interrupted);
}

TEST(WaitingFile, SaysWhyOrdersCannotBeChecked) {
    using Kind = history::HistoryError::Kind;
    const struct {
        Kind kind;
        bool shared;
        const char* text;
    } cases[] = {
        {Kind::Unreachable, true,
         "履歴サーバーに接続できないため、他の端末で印刷済みか確かめられません"},
        {Kind::ReadOnly, true,
         "履歴サーバーが書き込みを受け付けないため、他の端末で印刷済みか確かめられません"},
        {Kind::Full, true,
         "履歴サーバーの容量が足りないため、他の端末で印刷済みか確かめられません"},
        {Kind::Newer, false,
         "履歴が新しい版のプログラムのものであるため、印刷済みか確かめられません"},
        {Kind::ReadOnly, false, "履歴ファイルに書き込めないため、印刷済みか確かめられません"},
        {Kind::Other, false, "履歴を使えないため、印刷済みか確かめられません"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(history::uncheckedText(history::HistoryError("x", c.kind), c.shared), c.text);
}

TEST(WaitingFile, SlipsPrintedUncheckedWaitAndAreSentOnceTheFileTakesThem) {
    TempFolder f, state;
    setenv("XDG_STATE_HOME", state.path.c_str(), 1);
    history::openSqliteHistory(f.path); // made, then of a newer program
    setVersion(f.path, 99);
    try {
        history::openHistory(f.path);
        ADD_FAILURE() << "a newer file was opened";
    } catch (const history::HistoryError& e) {
        EXPECT_EQ(e.kind(), history::HistoryError::Kind::Newer);
    }
    {
        auto waiting = history::WaitingFile::open(f.path, {});
        EXPECT_TRUE(fs::path(waiting->file()).string().starts_with(state.path.string()));
        auto claim = waiting->claimOrders("s1", {"W1", "W2"});
        EXPECT_TRUE(claim->taken.empty());
        auto printed = orders({"W1", "W2"});
        claim->record(printed);
        // This desk does not print twice what it printed unchecked.
        EXPECT_EQ(waiting->claimOrders("s1", {"W1", "W3"})->taken.size(), 1u);
        EXPECT_EQ(waiting->count(), 2);
    }
    EXPECT_THROW(history::sendWaitingSlips(f.path, {}), history::HistoryError);
    setVersion(f.path, history::kSchemaVersion);
    EXPECT_EQ(history::sendWaitingSlips(f.path, {}), 0);
    EXPECT_EQ(history::sendWaitingSlips(f.path, {}), 0);
    auto store = history::openHistory(f.path);
    EXPECT_EQ(store->count(), 2); // each once
    EXPECT_EQ(store->printedOrders("s1", {"W1", "W2"}).size(), 2u);
    unsetenv("XDG_STATE_HOME");
}
