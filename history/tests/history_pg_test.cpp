// The shared history on a real PostgreSQL server that the test starts itself: two folders as
// two desks, the schema made and migrated, the already-printed mark across desks and two desks
// claiming the same orders at once.
#include "history/store.h"
#include "history/waiting.h"
#include "private_pg_server.h"
#include "schema.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using history::SlipRecord;

namespace {

history::test::PrivatePgServer* server = nullptr;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "mivo-history-pg-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

class PgHistory : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new history::test::PrivatePgServer;
        if (!server->start())
            reason = server->error();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!reason.empty())
            GTEST_SKIP() << reason;
        ASSERT_TRUE(server->start()) << server->error();
        // Every test starts from an empty database.
        ASSERT_TRUE(server->psql("DROP SCHEMA public CASCADE; CREATE SCHEMA public;"))
            << server->error();
    }
    // A folder whose settings point at the server under this desk's name.
    static void pointAtServer(const fs::path& folder, const std::string& desk) {
        std::ofstream(folder / history::kHistorySettingsName)
            << "[History]\r\nUrl=" << server->url() << "\r\nDesk=" << cp932::fromUtf8(desk)
            << "\r\n";
    }
    static history::OpenOptions at(const std::string& desk) {
        history::OpenOptions o;
        o.url = server->url();
        o.desk = desk;
        return o;
    }
    static inline std::string reason;
};

SlipRecord order(const char* name, const std::string& number, const std::string& shop = "s1") {
    SlipRecord r;
    r.printer = "PDF";
    r.slip.Edit_Custo1 = cp932::fromUtf8(name);
    r.slip.Edit_Zip = "100-0005";
    r.slip.Edit_Add1 = cp932::fromUtf8("東京都千代田区丸の内1-1");
    r.slip.Edit_tel = "03-1234-5678";
    r.orderNumber = number;
    r.shop = shop;
    r.source = history::Source::CsvImport;
    return r;
}

} // namespace

TEST_F(PgHistory, TwoFoldersAreTwoDesksOfOneHistory) {
    TempFolder a, b;
    pointAtServer(a.path, "端末A");
    pointAtServer(b.path, "端末B");
    auto deskA = history::openHistory(a.path);
    auto deskB = history::openHistory(b.path);
    std::vector<SlipRecord> one{order("山田太郎", "A001"), order("鈴木花子", "A002")};
    deskA->record(one);
    std::vector<SlipRecord> two{order("山田太郎", "B001")};
    deskB->record(two);
    // Nothing of either desk went into its folder's own file.
    EXPECT_FALSE(fs::exists(a.path / history::kHistoryFileName));

    const auto all = deskB->list({});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].desk, "端末B");
    EXPECT_EQ(all[2].desk, "端末A");
    EXPECT_EQ(all[2].slip.Edit_Add1, cp932::fromUtf8("東京都千代田区丸の内1-1"));
    history::Query q;
    q.text = "０３１２３４ 鈴木";
    ASSERT_EQ(deskA->list(q).size(), 1u);
    EXPECT_EQ(deskA->list(q)[0].orderNumber, "A002");

    const auto book = deskA->recipients({});
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book[0].count, 2); // 山田太郎 from both desks, the latest first
    deskA->markRecipient(book[1].key, true, false);
    EXPECT_TRUE(deskB->recipients({})[0].pinned);

    const std::int64_t id = all[2].id;
    EXPECT_TRUE(deskB->setTracking(id, "123456789013"));
    EXPECT_TRUE(deskB->setNote(id, "再配達"));
    history::Query byNote;
    byNote.text = "再配達";
    EXPECT_EQ(deskA->list(byNote).size(), 1u);
    EXPECT_EQ(deskA->withTracking({}).size(), 1u);
    EXPECT_TRUE(deskA->remove(id));
    EXPECT_FALSE(deskB->get(id));
    EXPECT_EQ(deskB->count(), 2);

    // The already-printed mark: an order printed at one desk is known at the other.
    const auto printed = deskB->printedOrders("s1", {"A001", "A002", "B001", "C999"});
    std::map<std::string, std::string> byOrder;
    for (const auto& p : printed)
        byOrder[p.orderNumber] = p.desk;
    EXPECT_EQ(byOrder, (std::map<std::string, std::string>{
                           {"A001", "端末A"}, {"A002", "端末A"}, {"B001", "端末B"}}));
    EXPECT_TRUE(deskB->printedOrders("another shop", {"A001"}).empty());
}

// Thousands of words, each held by one slip's note (a quote and a backslash among them), and
// more words than a statement takes parameters.
TEST_F(PgHistory, ASearchOfManyWordsRuns) {
    auto store = history::openPostgresHistory(server->url(), at("端末A"));
    SlipRecord a = order("山田太郎", "A001");
    unsigned x = 1;
    for (int i = 0; i < 6000; ++i) {
        x = x * 1103515245u + 12345u;
        a.note += static_cast<char>('a' + (x >> 16) % 26);
    }
    a.note += "q\"u\\o";
    std::string words = "q\"u\\o";
    for (std::size_t i = 0; i + 6 <= 6000; i += 2)
        words += " " + a.note.substr(i, 6);
    std::vector<SlipRecord> two{a, order("鈴木花子", "A002")};
    store->record(two);

    history::Query q;
    q.text = words;
    ASSERT_EQ(store->list(q).size(), 1u);
    EXPECT_EQ(store->recipients(q).size(), 1u);
    for (int i = 0; i < 70000; ++i)
        q.text += " w" + std::to_string(i);
    EXPECT_TRUE(store->list(q).empty());
    EXPECT_TRUE(store->recipients(q).empty());
}

TEST_F(PgHistory, SchemaIsMigratedFromAnOlderVersionOnBothBackEnds) {
    // Version 1, as a desk of the previous program left it, with one slip.
    const std::string columns = history::kColumns;
    const std::string kColumnsOfVersion1 = columns.substr(0, columns.find(", shop_system"));
    const std::string insertV1 =
        "INSERT INTO slips(" + kColumnsOfVersion1.substr(4) + // all but the id
        ", recipient_key, search_text) VALUES('u1', '端末A', 1700000000000, 'PDF', 0, '', "
        "'csv', '', 'A001', '', 0, '100-0005', '東京都', '', '山田太郎', '', '', '', '', '', '', "
        "0, '', '', '', '2026-12-01', 1, '', '', '', 0, 0, 0, '0', '0', '300', '300', '', '', "
        "'k', '山田太郎');";
    ASSERT_TRUE(server->psql(history::migration(0, history::Dialect::Postgres) +
                             "; INSERT INTO meta VALUES('application', 'mivo_duzidor'), "
                             "('schema_version', '1'); " +
                             insertV1))
        << server->error();
    TempFolder folder;
    {
        sqlite3* db = nullptr;
        sqlite3_open((folder.path / history::kHistoryFileName).c_str(), &db);
        const std::string v1 = history::migration(0, history::Dialect::Sqlite) +
                               "; PRAGMA application_id = 1835628143; INSERT INTO meta "
                               "VALUES('schema_version', '1'); " +
                               insertV1;
        ASSERT_EQ(sqlite3_exec(db, v1.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    for (bool shared : {true, false}) {
        history::OpenOptions o = shared ? at("端末B") : history::OpenOptions{};
        o.desk = "端末B";
        auto store = history::openHistory(folder.path, o);
        const auto old = store->list({});
        ASSERT_EQ(old.size(), 1u) << shared;
        EXPECT_EQ(old[0].slip.Edit_Custo1, cp932::fromUtf8("山田太郎"));
        // The new version's tables are there and work.
        std::vector<SlipRecord> more{order("鈴木花子", "A002")};
        store->record(more);
        EXPECT_EQ(store->printedOrders("s1", {"A002"}).size(), 1u) << shared;
        EXPECT_EQ(store->count(), 2);
        // Opening again migrates nothing twice.
        EXPECT_EQ(history::openHistory(folder.path, o)->count(), 2);
    }
}

TEST_F(PgHistory, RefusesWhatIsNotOursAndSaysWhenTheServerIsAway) {
    // A URL with a password, or of another kind, is refused before anything is sent.
    for (const std::string& url :
         {std::string("postgresql://mivo:secret@127.0.0.1/mivo"), std::string("mysql://x/y")}) {
        history::OpenOptions o;
        o.url = url;
        EXPECT_THROW(history::openHistory(fs::temp_directory_path(), o), history::HistoryError)
            << url;
    }
    // A database of another program, and one of a newer version, are left alone.
    ASSERT_TRUE(server->psql("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL); "
                             "INSERT INTO meta VALUES('schema_version', '1')"));
    EXPECT_THROW(history::openPostgresHistory(server->url()), history::HistoryError);
    ASSERT_TRUE(server->psql("INSERT INTO meta VALUES('application', 'mivo_duzidor'); "
                             "UPDATE meta SET value = '99' WHERE key = 'schema_version'"));
    try {
        history::openPostgresHistory(server->url());
        ADD_FAILURE() << "a newer schema was opened";
    } catch (const history::HistoryError& e) {
        EXPECT_NE(std::string(e.what()).find("新しい版"), std::string::npos) << e.what();
    }
    ASSERT_TRUE(server->psql("DROP SCHEMA public CASCADE; CREATE SCHEMA public;"));

    auto store = history::openPostgresHistory(server->url(), at("端末A"));
    server->stop();
    std::vector<SlipRecord> one{order("山田太郎", "A001")};
    EXPECT_THROW(store->record(one), history::HistoryUnreachable);
    EXPECT_THROW(history::openPostgresHistory(server->url()), history::HistoryUnreachable);
    // Back again: the same store reconnects.
    ASSERT_TRUE(server->start()) << server->error();
    store->record(one);
    EXPECT_EQ(store->count(), 1);
}

TEST_F(PgHistory, TwoDesksClaimingTheSameOrdersAtOnceTakeEachOnce) {
    std::vector<std::string> numbers;
    for (int i = 0; i < 40; ++i)
        numbers.push_back("N" + std::to_string(i));
    for (int round = 0; round < 25; ++round) {
        const std::string shop = "shop" + std::to_string(round);
        std::vector<std::vector<SlipRecord>> printed(2);
        std::vector<std::thread> desks;
        for (int d = 0; d < 2; ++d) {
            desks.emplace_back([&, d] {
                try {
                    auto store =
                        history::openPostgresHistory(server->url(), at(d == 0 ? "端末A" : "端末B"));
                    auto claim = store->claimOrders(shop, numbers);
                    std::vector<SlipRecord> job;
                    for (const std::string& n : numbers) {
                        const bool taken =
                            std::any_of(claim->taken.begin(), claim->taken.end(),
                                        [&](const auto& p) { return p.orderNumber == n; });
                        if (!taken)
                            job.push_back(order("山田太郎", n, shop));
                    }
                    claim->record(job);
                    printed[static_cast<std::size_t>(d)] = job;
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                }
            });
        }
        for (std::thread& t : desks)
            t.join();
        // Each order printed by exactly one desk, whichever came first.
        std::map<std::string, int> times;
        for (const auto& job : printed)
            for (const SlipRecord& r : job)
                ++times[r.orderNumber];
        ASSERT_EQ(times.size(), numbers.size()) << "round " << round;
        for (const auto& [n, count] : times)
            ASSERT_EQ(count, 1) << n << " round " << round;
    }
}

TEST_F(PgHistory, PrintingGoesOnWhileTheServerIsAwayAndEveryRecordArrivesOnce) {
    TempFolder folder;
    history::OpenOptions o = at("端末A");
    o.serverRetryMs = 0;
    std::vector<std::string> uids;
    const auto job = [&](history::HistoryStore& store, int n) {
        std::vector<SlipRecord> slips{order("山田太郎", "J" + std::to_string(n)),
                                      order("鈴木花子", "K" + std::to_string(n))};
        const std::vector<std::string> numbers{slips[0].orderNumber, slips[1].orderNumber};
        std::unique_ptr<history::OrderClaim> claim;
        std::unique_ptr<history::WaitingFile> waiting;
        try {
            claim = store.claimOrders("s1", numbers);
        } catch (const history::HistoryUnreachable&) {
            // The other desks cannot be asked: printed as the user chose, unchecked.
            waiting = history::WaitingFile::open(folder.path, o);
            claim = waiting->claimOrders("s1", numbers);
        }
        EXPECT_TRUE(claim->taken.empty());
        claim->record(slips); // never throws for a server that is away
        for (const SlipRecord& r : slips)
            uids.push_back(r.uid);
    };
    {
        auto store = history::openHistory(folder.path, o);
        for (int n = 0; n < 30; ++n) {
            if (n == 10)
                server->stop();
            job(*store, n);
        }
        EXPECT_EQ(store->waitingToSend(), 40);
        EXPECT_THROW(store->list({}), history::HistoryUnreachable);
        // The program ends while they wait: they are in the folder's file.
    }
    ASSERT_TRUE(server->start()) << server->error();
    auto store = history::openHistory(folder.path, o);
    EXPECT_EQ(store->waitingToSend(), 40);
    {
        // Back: the next job sends the waiting ones first, then takes its orders; the server
        // goes away again while it prints.
        auto claim = store->claimOrders("s1", {"L1"});
        EXPECT_EQ(store->waitingToSend(), 0);
        server->stop();
        std::vector<SlipRecord> slips{order("佐藤花子", "L1")};
        claim->record(slips);
        uids.push_back(slips[0].uid);
    }
    EXPECT_EQ(store->waitingToSend(), 1); // kept, since it was printed
    ASSERT_TRUE(server->start()) << server->error();
    job(*store, 30);
    EXPECT_EQ(store->waitingToSend(), 0);
    store->sendWaiting(); // nothing twice
    // Every slip once, in the order printed.
    history::Query all;
    all.limit = 0;
    auto listed = store->list(all);
    std::reverse(listed.begin(), listed.end());
    ASSERT_EQ(listed.size(), uids.size());
    for (std::size_t i = 0; i < uids.size(); ++i)
        EXPECT_EQ(listed[i].uid, uids[i]) << i;
    EXPECT_EQ(store->printedOrders("s1", {"J15", "K29", "L1"}).size(), 3u);
}

TEST_F(PgHistory, ADeskWaitsBrieflyForOrdersAnotherDeskIsPrinting) {
    auto deskA = history::openPostgresHistory(server->url(), at("端末A"));
    history::OpenOptions quick = at("端末B");
    quick.claimWaitMs = 200;
    auto deskB = history::openPostgresHistory(server->url(), quick);
    auto printing = deskA->claimOrders("s1", {"A001", "A002"});
    // Held by the desk that prints them: the other one is told, not given them.
    EXPECT_THROW(deskB->claimOrders("s1", {"A002", "A003"}), history::HistoryBusy);
    std::vector<SlipRecord> job{order("山田太郎", "A001"), order("鈴木花子", "A002")};
    printing->record(job);
    auto later = deskB->claimOrders("s1", {"A002", "A003"});
    ASSERT_EQ(later->taken.size(), 1u);
    EXPECT_EQ(later->taken[0].orderNumber, "A002");
    EXPECT_EQ(later->taken[0].desk, "端末A");
}

TEST_F(PgHistory, OrdersOfADeskThatWasKilledWhilePrintingAreInterruptedForEveryDesk) {
    const pid_t child = fork();
    if (child == 0) {
        // Killed after taking the orders: its connection, and so its hold, ends with it.
        auto store = history::openPostgresHistory(server->url(), at("机A"));
        auto claim = store->claimOrders("s1", {"K1", "K2"});
        _exit(claim->taken.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    history::OpenOptions quick = at("机B");
    quick.claimWaitMs = 5000; // the server notices the closed connection at once
    auto deskB = history::openPostgresHistory(server->url(), quick);
    auto next = deskB->claimOrders("s1", {"K1", "K3"});
    ASSERT_EQ(next->taken.size(), 1u);
    EXPECT_EQ(next->taken[0].orderNumber, "K1");
    EXPECT_EQ(next->taken[0].desk, "机A");
    EXPECT_TRUE(next->taken[0].interrupted);
    std::vector<SlipRecord> again{order("山田太郎", "K1")};
    next->record(again); // printed again when asked: complete
    const auto after = deskB->printedOrders("s1", {"K1", "K2", "K3"});
    ASSERT_EQ(after.size(), 2u);
    for (const auto& p : after)
        EXPECT_EQ(p.interrupted, p.orderNumber == "K2") << p.orderNumber;
}
