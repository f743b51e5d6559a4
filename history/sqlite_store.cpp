// The history in one SQLite file in the program's folder, in WAL mode: a slip is recorded in
// one transaction, so a process killed at any moment leaves the file as before or after it.
#include "claim_holder.h"
#include "local_buffer.h"
#include "records.h"
#include "schema.h"
#include "sqlite_db.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <thread>
#include <variant>

namespace history {
namespace {

// PRAGMA application_id: "mivo". A database with other tables and another id is not ours.
constexpr std::int64_t kApplicationId = 0x6D69766F;

// The local time as YYYYMMDD-HHMMSS, used in the names of set-aside files. localtime_r is the
// POSIX call.
std::string stamp() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames the file and its WAL and shared-memory files to "<name>.<date>-<time>.damaged".
std::filesystem::path setAside(const std::filesystem::path& file) {
    // When a name with this stamp already exists, -2, -3 and so on are appended until an unused
    // name is found.
    std::filesystem::path target;
    for (int n = 1;; ++n) {
        target = file;
        target += "." + stamp() + (n > 1 ? "-" + std::to_string(n) : "") + ".damaged";
        std::error_code ec;
        if (!std::filesystem::exists(target, ec))
            break;
    }
    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec)
        throw HistoryError("履歴ファイル " + file.string() + " を退避できません (" + ec.message() +
                           ")");
    // The WAL and shared-memory files move with the database, so a new file cannot pick up the old
    // one's journal. Their rename errors are ignored.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = file;
        side += suffix;
        std::filesystem::path sideTarget = target;
        sideTarget += suffix;
        std::filesystem::rename(side, sideTarget, ec); // absent is fine
    }
    return target;
}

// A file that does not begin as an SQLite database is not one, whatever else it holds.
bool looksLikeSqlite(const std::filesystem::path& file) {
    // A missing or empty file returns true, because SQLite creates the database in it. The 16
    // bytes compared include the literal's terminating NUL, which matches the "SQLite format 3\0"
    // header.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) || std::filesystem::file_size(file, ec) == 0)
        return true; // made afresh
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

// The file is not a history of this program, or SQLite rejects it at open. openSqlite catches this
// and sets the file aside.
class Foreign : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteBuffer;

class SqliteHistoryStore final : public HistoryStore {
    // Orders taken in a committed transaction of their own, so that every process that
    // opens the file sees them taken while the job prints; no lock is held meanwhile.
    class Claim final : public OrderClaim {
    public:
        Claim(SqliteHistoryStore& store, std::string holder)
            : m_store(store), m_holder(std::move(holder)) {}
        // An empty holder means record() already ran. Otherwise the orders this process took but
        // never recorded are released in a transaction of their own.
        ~Claim() override {
            if (m_holder.empty())
                return;
            try {
                sql::Transaction tx(m_store.m_db);
                m_store.giveBack(m_holder);
                tx.commit();
            } catch (const std::exception&) {
                // Left taken: reported as interrupted, never printed again unasked.
            }
        }
        // The slips and their claims are inserted, and any leftover takings are released, in one
        // transaction. Clearing the holder afterwards stops the destructor from releasing again.
        // If something throws, the holder stays set, so the destructor still gives the orders
        // back.
        void record(std::vector<SlipRecord>& records) override {
            sql::Transaction tx(m_store.m_db);
            m_store.insert(records);
            m_store.giveBack(m_holder); // taken but not printed after all
            tx.commit();
            m_holder.clear();
        }

    private:
        SqliteHistoryStore& m_store;
        std::string m_holder;
    };

public:
    // A desk name given in the options wins over the host's name.
    SqliteHistoryStore(const std::filesystem::path& file, const OpenOptions& options)
        : m_desk(options.desk.empty() ? hostDeskName() : options.desk),
          m_claimWaitMs(options.claimWaitMs), m_leaseMs(options.claimLeaseMs) {
        // NOMUTEX leaves the connection without SQLite's own locking. The store must not be used
        // from two threads at once.
        const int rc = sqlite3_open_v2(
            file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        // Damage found at open becomes Foreign, so openSqlite sets the file aside. The handle is
        // closed even on failure, because SQLite may have allocated one.
        if (rc != SQLITE_OK) {
            std::string why = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
            sqlite3_close(m_db);
            m_db = nullptr;
            if (sql::isDamage(rc))
                throw Foreign(why);
            throw HistoryError("履歴ファイル " + file.string() + " を開けません (" + why + ")");
        }
        // A constructor that throws gets no destructor run, so the handle is closed here before
        // rethrowing.
        try {
            sqlite3_busy_timeout(m_db, options.busyWaitMs);
            prepare();
        } catch (...) {
            sqlite3_close(m_db);
            m_db = nullptr;
            throw;
        }
    }

    ~SqliteHistoryStore() override { sqlite3_close(m_db); }

    void record(std::vector<SlipRecord>& records) override {
        sql::Transaction tx(m_db);
        insert(records);
        tx.commit();
    }

    // Inserts the slips and their orders' claims in the open transaction.
    void insert(std::vector<SlipRecord>& records) {
        // A slip already here (the same uid, sent again after its answer was lost) keeps its
        // row: each arrives once.
        sql::Statement insert(m_db, std::string("INSERT INTO slips(") + kColumns +
                                        ", recipient_key, search_text) VALUES(NULL" +
                                        repeat(",?", kInsertCount) +
                                        ") ON CONFLICT(uid) DO NOTHING");
        sql::Statement existing(m_db, "SELECT id FROM slips WHERE uid = ?1");
        // The first printed slip keeps the order; an order taken and not yet recorded (by
        // this job, or interrupted and printed again) gets this slip.
        sql::Statement claim(
            m_db, "INSERT INTO order_claims(shop, order_number, desk, printed_at, slip_uid) "
                  "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(shop, order_number) DO UPDATE SET "
                  "slip_uid = excluded.slip_uid, printed_at = excluded.printed_at, "
                  "desk = excluded.desk, holder = '', lease_until = 0 "
                  "WHERE order_claims.slip_uid = ''");
        std::optional<sql::Statement> outbox;
        if (m_outbox)
            outbox.emplace(m_db, "INSERT OR IGNORE INTO outbox(uid, shop) VALUES(?1, ?2)");
        // The work is done on a copy, and records is replaced only after every slip went in. A
        // throw therefore leaves both the caller's vector and, by rollback, the file unchanged.
        std::vector<SlipRecord> filled = records;
        for (SlipRecord& r : filled) {
            if (r.uid.empty())
                r.uid = makeUid();
            if (r.desk.empty())
                r.desk = m_desk;
            if (r.printedAt == 0)
                r.printedAt = nowMs();
            bindRecord(insert, r);
            insert.step();
            // When no row changed, the uid was already present, so the id of the existing row is
            // looked up instead.
            if (sqlite3_changes(m_db) > 0) {
                r.id = sqlite3_last_insert_rowid(m_db);
            } else {
                existing.bind(1, r.uid);
                r.id = existing.step() ? existing.integer(0) : 0;
                existing.reset();
            }
            insert.reset();
            // In buffer mode every slip is queued for the server, a repeated one too. OR IGNORE
            // keeps a single queue entry per uid.
            if (m_outbox) {
                outbox->bind(1, r.uid).bind(2, r.shop);
                outbox->step();
                outbox->reset();
            }
            // Only slips from a shop's export, with an order number, take part in claims. The
            // upsert replaces only a row still waiting for its slip (slip_uid ''). An order
            // already printed keeps its first slip.
            if (!r.shop.empty() && !r.orderNumber.empty()) {
                claim.bind(1, r.shop).bind(2, r.orderNumber).bind(3, r.desk);
                claim.bind(4, r.printedAt).bind(5, r.uid);
                claim.step();
                claim.reset();
            }
        }
        records = std::move(filled);
    }

    // The empty holder means no row counts as Mine. Every row with a slip, and every interrupted
    // taking, is reported.
    std::vector<PrintedOrder> printedOrders(const std::string& shop,
                                            const std::vector<std::string>& numbers) override {
        std::vector<PrintedOrder> out;
        // Orders a live process is printing now are not printed yet.
        for (const auto& [n, state] : claimStates(shop, numbers, ""))
            if (state.state != State::Printing)
                out.push_back(state.order);
        return out;
    }

    // Each pass tries to take every number. If another live process is printing any of them, the
    // pass is rolled back and retried every 100 ms until claimWaitMs has passed. For example, with
    // A printed elsewhere and B free, B is taken as Mine and A is returned in taken. With A still
    // printing elsewhere, neither is kept.
    std::unique_ptr<OrderClaim> claimOrders(const std::string& shop,
                                            const std::vector<std::string>& numbers) override {
        const std::string holder = processHolder();
        const TimeMs deadline = nowMs() + m_claimWaitMs;
        for (;;) {
            std::vector<PrintedOrder> taken;
            bool printing = false;
            {
                sql::Transaction tx(m_db);
                const TimeMs now = nowMs();
                sql::Statement take(
                    m_db, "INSERT INTO order_claims(shop, order_number, desk, printed_at, "
                          "slip_uid, holder, lease_until) VALUES(?1, ?2, ?3, ?4, '', ?5, ?6) "
                          "ON CONFLICT(shop, order_number) DO NOTHING");
                // The set drops repeated numbers. Rows already present are left unchanged by DO
                // NOTHING.
                for (const std::string& n : std::set<std::string>(numbers.begin(), numbers.end())) {
                    if (n.empty())
                        continue;
                    take.bind(1, shop).bind(2, n).bind(3, m_desk).bind(4, now);
                    take.bind(5, holder).bind(6, now + m_leaseMs);
                    take.step();
                    take.reset();
                }
                for (auto& [n, state] : claimStates(shop, numbers, holder)) {
                    printing = printing || state.state == State::Printing;
                    if (state.state != State::Mine)
                        taken.push_back(std::move(state.order));
                }
                // Another process prints some of them now: nothing is taken until it is done.
                if (!printing)
                    tx.commit();
            }
            if (!printing) {
                auto claim = std::make_unique<Claim>(*this, holder);
                claim->taken = std::move(taken);
                return claim;
            }
            // The deadline is checked only after a failed pass, so at least one attempt is made
            // even with a zero wait.
            if (nowMs() >= deadline)
                throw HistoryBusy("他の端末が同じ注文を印刷中です");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::vector<SlipRecord> list(const Query& q) override {
        // Newest first, with id breaking ties between slips of the same millisecond.
        return select(q, "ORDER BY printed_at DESC, id DESC", false);
    }

    std::vector<SlipRecord> withTracking(const Query& q) override {
        // Oldest first, and only slips that carry a tracking number.
        return select(q, "ORDER BY printed_at, id", true);
    }

    std::optional<SlipRecord> get(std::int64_t id) override {
        sql::Statement st(m_db, std::string("SELECT ") + kColumns + " FROM slips WHERE id = ?");
        st.bind(1, id);
        if (!st.step())
            return std::nullopt;
        return readRecord(st);
    }

    std::int64_t count() override {
        sql::Statement st(m_db, "SELECT count(*) FROM slips");
        st.step();
        return st.integer(0);
    }

    bool setTracking(std::int64_t id, const std::string& digits) override {
        // update rewrites search_text too, so searches find the new number.
        return update(id, [&](SlipRecord& r) { r.tracking = digits; });
    }

    bool setNote(std::int64_t id, const std::string& note) override {
        return update(id, [&](SlipRecord& r) { r.note = note; });
    }

    // Returns false when no row had this id.
    bool remove(std::int64_t id) override {
        sql::Transaction tx(m_db);
        sql::Statement st(m_db, "DELETE FROM slips WHERE id = ?");
        st.bind(1, id);
        st.step();
        const bool removed = sqlite3_changes(m_db) > 0;
        tx.commit();
        return removed;
    }

    std::vector<Recipient> recipients(const Query& q) override {
        // The latest slip of each recipient (SQLite takes the bare columns from the row of
        // max()), its count, and the marks.
        std::vector<std::string> values;
        // ?1 and ?2 are the limit and offset. After the push, values.size() + 2 numbers the first
        // term ?3.
        const std::string where = allTermsCondition(
            Dialect::Sqlite, "s.search_text", searchTerms(q.text), [&](std::string v) {
                values.push_back(std::move(v));
                return "?" + std::to_string(values.size() + 2);
            });
        std::string sqlText =
            "SELECT s.recipient_key, max(s.printed_at), count(*), s.zip, s.add1, s.add2, s.name, "
            "s.tel, coalesce(m.pinned, 0) AS pin, coalesce(m.hidden, 0) AS hide "
            "FROM slips s LEFT JOIN recipient_marks m ON m.recipient_key = s.recipient_key "
            "WHERE 1" +
            where + " GROUP BY s.recipient_key";
        // HAVING can use the hide alias of the select list.
        if (!q.withHidden)
            sqlText += " HAVING hide = 0";
        sqlText += " ORDER BY pin DESC, max(s.printed_at) DESC LIMIT ?1 OFFSET ?2";
        sql::Statement st(m_db, sqlText);
        // A limit of 0 or less becomes -1, which SQLite reads as no limit.
        st.bind(1, q.limit > 0 ? q.limit : -1).bind(2, q.offset); // -1: no limit
        for (std::size_t i = 0; i < values.size(); ++i)
            st.bind(static_cast<int>(i) + 3, values[i]);
        std::vector<Recipient> out;
        while (st.step()) {
            Recipient r;
            r.key = st.text(0);
            r.lastAt = st.integer(1);
            r.count = static_cast<int>(st.integer(2));
            // Only the address fields of the latest slip are filled. The rest of latest keeps its
            // defaults.
            r.latest.Edit_Zip = sjisOf(st.text(3));
            r.latest.Edit_Add1 = sjisOf(st.text(4));
            r.latest.Edit_Add2 = sjisOf(st.text(5));
            r.latest.Edit_Custo1 = sjisOf(st.text(6));
            r.latest.Edit_tel = sjisOf(st.text(7));
            r.pinned = st.integer(8) != 0;
            r.hidden = st.integer(9) != 0;
            out.push_back(std::move(r));
        }
        return out;
    }

    void markRecipient(const std::string& key, bool pinned, bool hidden) override {
        sql::Transaction tx(m_db);
        sql::Statement st(m_db, "INSERT INTO recipient_marks(recipient_key, pinned, hidden) "
                                "VALUES(?1, ?2, ?3) ON CONFLICT(recipient_key) DO UPDATE SET "
                                "pinned = excluded.pinned, hidden = excluded.hidden");
        st.bind(1, key).bind(2, pinned ? 1 : 0).bind(3, hidden ? 1 : 0);
        st.step();
        tx.commit();
    }

private:
    // Printed: a slip is recorded. Interrupted: taken, but the lease expired or the holder is
    // gone. Printing: taken by another live holder. Mine: taken by the given holder.
    enum class State { Printed, Interrupted, Printing, Mine };
    struct ClaimState {
        PrintedOrder order;
        State state = State::Printed;
    };
    // Each order of these that is taken, and in what state; mine: the holder of this job.
    std::map<std::string, ClaimState> claimStates(const std::string& shop,
                                                  const std::vector<std::string>& numbers,
                                                  const std::string& mine) {
        // The result is keyed by order number, and numbers with no row are left out. The checks
        // run in the order below: a recorded slip wins over any holder, and an expired lease or a
        // gone holder wins over a live one. A row with lease_until 0 and no slip is always
        // Interrupted.
        sql::Statement st(m_db, "SELECT desk, printed_at, slip_uid, holder, lease_until "
                                "FROM order_claims WHERE shop = ?1 AND order_number = ?2");
        std::map<std::string, ClaimState> out;
        const TimeMs now = nowMs();
        for (const std::string& n : std::set<std::string>(numbers.begin(), numbers.end())) {
            st.bind(1, shop).bind(2, n);
            if (st.step()) {
                ClaimState c;
                c.order = {n, st.text(0), st.integer(1)};
                const std::string holder = st.text(3);
                if (!st.text(2).empty())
                    c.state = State::Printed;
                else if (!mine.empty() && holder == mine)
                    c.state = State::Mine;
                else if (st.integer(4) <= now || holderGone(holder))
                    c.state = State::Interrupted;
                else
                    c.state = State::Printing;
                c.order.interrupted = c.state == State::Interrupted;
                out.emplace(n, std::move(c));
            }
            st.reset();
        }
        return out;
    }

    // Orders the holder took and did not print, in the open transaction.
    void giveBack(const std::string& holder) {
        // Rows that already have their slip are never deleted, and neither are other holders'
        // takings.
        sql::Statement st(m_db, "DELETE FROM order_claims WHERE holder = ?1 AND slip_uid = ''");
        st.bind(1, holder);
        st.step();
    }

    // repeat(",?", 3) gives ",?,?,?".
    static std::string repeat(const char* s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    }

    // A statement that returns no row gives 0.
    std::int64_t pragmaValue(const char* sqlText) {
        sql::Statement st(m_db, sqlText);
        return st.step() ? st.integer(0) : 0;
    }

    void prepare() {
        // Whose file it is is read before anything is written to it, both values from one
        // snapshot: another process may be creating the tables between two separate reads.
        std::int64_t appId = 0;
        bool empty = false;
        // A plain BEGIN keeps both reads in one snapshot while taking no write lock.
        sql::exec(m_db, "BEGIN");
        try {
            appId = pragmaValue("PRAGMA application_id");
            empty = pragmaValue("SELECT count(*) FROM sqlite_master") == 0;
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        sql::exec(m_db, "COMMIT");
        // A file is accepted only when it carries this program's id, or when it has id 0 and no
        // tables at all, which is a new file.
        if (appId != kApplicationId && !(appId == 0 && empty))
            throw Foreign("別のプログラムのデータベースです");

        sql::Statement(m_db, "PRAGMA journal_mode = WAL").step();
        // A crash of the program (kill -9) never loses a committed slip in WAL mode; FULL adds
        // a flush per slip so that a power cut does not either.
        sql::exec(m_db, "PRAGMA synchronous = FULL");

        // A new file is version 0 and needs every migration step. A version above kSchemaVersion
        // is refused and the file is left alone.
        const int version = empty ? 0 : schemaVersion();
        if (version > kSchemaVersion)
            throw HistoryError("履歴ファイルは新しい版のプログラムのものです (版 " +
                                   std::to_string(version) + ")。このプログラムでは使えません",
                               HistoryError::Kind::Newer);
        if (version < kSchemaVersion)
            migrate(version);
    }

    int schemaVersion() {
        sql::Statement st(m_db, "SELECT value FROM meta WHERE key = 'schema_version'");
        if (!st.step())
            throw Foreign("版の記録がありません");
        return std::atoi(st.text(0).c_str());
    }

    // The write transaction serializes migrators. If another process has already migrated this
    // file, the early return writes nothing, and the destructor rolls back.
    void migrate(int from) {
        sql::Transaction tx(m_db);
        // Another process may have migrated while this one waited for the lock.
        if (from == 0 && pragmaValue("SELECT count(*) FROM sqlite_master") != 0) {
            from = schemaVersion();
            if (from >= kSchemaVersion)
                return;
        }
        // All steps, the application id and the new version are committed together, so a killed
        // process leaves the old version in place.
        for (int v = from; v < kSchemaVersion; ++v)
            sql::exec(m_db, migration(v, Dialect::Sqlite).c_str());
        sql::exec(m_db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
        sql::Statement st(m_db, "INSERT INTO meta(key, value) VALUES('schema_version', ?1) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        st.bind(1, std::to_string(kSchemaVersion));
        st.step();
        tx.commit();
    }

    // ++i numbers the cells from 1, which is SQLite's first parameter.
    static void bindRecord(sql::Statement& st, const SlipRecord& r) {
        int i = 0;
        for (const Cell& cell : recordCells(r))
            std::visit([&](const auto& value) { st.bind(++i, value); }, cell);
    }

    // Lets readRecord read a Statement. It holds only a reference, so it must not outlive the
    // statement it wraps.
    struct Row final : RowReader {
        explicit Row(const sql::Statement& st) : st(st) {}
        std::string text(int col) const override { return st.text(col); }
        std::int64_t integer(int col) const override { return st.integer(col); }
        const sql::Statement& st;
    };
    static SlipRecord readRecord(const sql::Statement& st) { return history::readRecord(Row(st)); }

    // The n counter numbers the placeholders in the order from, to, then terms. With both times
    // and two terms, these are ?1 to ?4. The binding below resets n and repeats that order
    // exactly. from is inclusive and to exclusive. With limit 0 there is no LIMIT, and the offset
    // is ignored.
    std::vector<SlipRecord> select(const Query& q, const char* order, bool trackingOnly) {
        std::string sqlText = std::string("SELECT ") + kColumns + " FROM slips WHERE 1";
        int n = 0;
        if (q.from)
            sqlText += " AND printed_at >= ?" + std::to_string(++n);
        if (q.to)
            sqlText += " AND printed_at < ?" + std::to_string(++n);
        std::vector<std::string> values;
        sqlText += allTermsCondition(Dialect::Sqlite, "search_text", searchTerms(q.text),
                                     [&](std::string v) {
                                         values.push_back(std::move(v));
                                         return "?" + std::to_string(n + values.size());
                                     });
        if (trackingOnly)
            sqlText += " AND tracking <> ''";
        sqlText += std::string(" ") + order;
        if (q.limit > 0)
            sqlText += " LIMIT " + std::to_string(q.limit) + " OFFSET " + std::to_string(q.offset);
        sql::Statement st(m_db, sqlText);
        n = 0;
        if (q.from)
            st.bind(++n, *q.from);
        if (q.to)
            st.bind(++n, *q.to);
        for (const std::string& v : values)
            st.bind(++n, v);
        std::vector<SlipRecord> out;
        while (st.step())
            out.push_back(readRecord(st));
        return out;
    }

    // get runs inside the transaction, so no other writer can change the row between reading it
    // and writing it. A missing id returns false before any write, and the transaction is rolled
    // back.
    template <typename Change> bool update(std::int64_t id, Change change) {
        sql::Transaction tx(m_db);
        std::optional<SlipRecord> r = get(id);
        if (!r)
            return false;
        change(*r);
        sql::Statement st(m_db, "UPDATE slips SET tracking = ?1, note = ?2, search_text = ?3 "
                                "WHERE id = ?4");
        st.bind(1, r->tracking).bind(2, r->note).bind(3, searchText(*r)).bind(4, id);
        st.step();
        tx.commit();
        return true;
    }

    sqlite3* m_db = nullptr;
    std::string m_desk;
    int m_claimWaitMs;
    std::int64_t m_leaseMs;
    // Set only by SqliteBuffer's constructor.
    bool m_outbox = false; // a shared desk's buffer: every slip recorded waits to be sent
    friend class SqliteBuffer;
};

class SqliteBuffer final : public LocalBuffer {
public:
    explicit SqliteBuffer(std::unique_ptr<SqliteHistoryStore> store) : m_store(std::move(store)) {
        m_store->m_outbox = true;
    }
    HistoryStore& store() override { return *m_store; }

    // Every column is prefixed with s., since uid also exists in outbox: "id, uid" becomes "s.id,
    // s.uid". The slip's shop is read from the column after the kColumnCount record columns. Slips
    // come in the order they were recorded here.
    std::vector<SlipRecord> waiting(std::size_t limit) override {
        std::string columns;
        for (std::string_view rest = kColumns; !rest.empty();) {
            const std::size_t comma = rest.find(", ");
            columns +=
                std::string(columns.empty() ? "s." : ", s.") + std::string(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
        }
        sql::Statement st(m_store->m_db, "SELECT " + columns +
                                             ", o.shop FROM outbox o JOIN slips s ON s.uid = "
                                             "o.uid ORDER BY s.id LIMIT ?1");
        st.bind(1, static_cast<std::int64_t>(limit));
        std::vector<SlipRecord> out;
        while (st.step()) {
            out.push_back(SqliteHistoryStore::readRecord(st));
            out.back().shop = st.text(kColumnCount);
            out.back().id = 0; // an id of this file, not of the server
        }
        return out;
    }

    std::int64_t waitingCount() override {
        sql::Statement st(m_store->m_db, "SELECT count(*) FROM outbox");
        st.step();
        return st.integer(0);
    }

    // All deletions happen in one transaction. A uid that is not queued is passed over.
    void sent(const std::vector<std::string>& uids) override {
        sql::Transaction tx(m_store->m_db);
        sql::Statement st(m_store->m_db, "DELETE FROM outbox WHERE uid = ?1");
        for (const std::string& uid : uids) {
            st.bind(1, uid);
            st.step();
            st.reset();
        }
        tx.commit();
    }

private:
    std::unique_ptr<SqliteHistoryStore> m_store;
};

} // namespace

namespace {

// A path that exists but is not a regular file, such as a folder, is refused and never renamed.
// Only a file without the SQLite header, a Foreign file or a Damaged one is set aside and replaced
// by a fresh file. Locks, newer versions and other failures propagate with the file untouched.
std::unique_ptr<SqliteHistoryStore> openSqlite(const std::filesystem::path& folder,
                                               const OpenOptions& options, OpenReport* report) {
    const std::filesystem::path file = folder / kHistoryFileName;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw HistoryError("履歴ファイル " + file.string() + " はファイルではありません");
    std::string problem;
    if (!looksLikeSqlite(file)) {
        problem = "データベースではありません";
    } else {
        try {
            return std::make_unique<SqliteHistoryStore>(file, options);
        } catch (const Foreign& e) {
            problem = e.what();
        } catch (const sql::Damaged& e) {
            // Any other failure (a lock, a newer version) leaves the file alone.
            problem = e.what();
        }
    }
    // report is optional. When it is given, it tells the caller where the old file went and why.
    const std::filesystem::path aside = setAside(file);
    if (report) {
        report->setAside = aside;
        report->problem = problem;
    }
    // A failure of this second open propagates. The set-aside file stays where it was moved.
    return std::make_unique<SqliteHistoryStore>(file, options);
}

} // namespace

std::unique_ptr<HistoryStore> openSqliteHistory(const std::filesystem::path& folder,
                                                const OpenOptions& options, OpenReport* report) {
    return openSqlite(folder, options, report);
}

std::unique_ptr<LocalBuffer> openLocalBuffer(const std::filesystem::path& folder,
                                             const OpenOptions& options, OpenReport* report) {
    // A local file used this way queues every recorded slip in the outbox for the shared server.
    return std::make_unique<SqliteBuffer>(openSqlite(folder, options, report));
}

} // namespace history
