// The shared history of several desks on a PostgreSQL server. libpq is loaded when a desk first
// uses a server, never at the start of a desk that has none: a program that does not need it
// pays nothing for it (nor for the TLS, GSSAPI and LDAP libraries it brings).
#include "records.h"
#include "schema.h"

#include <libpq-fe.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

namespace history {
namespace {

constexpr const char* kApplication = "mivo_duzidor";
// Held while the schema is made or migrated, so that two desks starting at once do it once.
constexpr const char* kMigrationLock = "7166135599";

// The few functions of libpq the store uses, looked up once.
struct Libpq {
    decltype(&PQconnectdbParams) connectdbParams = nullptr;
    decltype(&PQconninfoParse) conninfoParse = nullptr;
    decltype(&PQconninfoFree) conninfoFree = nullptr;
    decltype(&PQfreemem) freemem = nullptr;
    decltype(&PQstatus) status = nullptr;
    decltype(&PQerrorMessage) errorMessage = nullptr;
    decltype(&PQfinish) finish = nullptr;
    decltype(&PQreset) reset = nullptr;
    decltype(&PQexec) exec = nullptr;
    decltype(&PQexecParams) execParams = nullptr;
    decltype(&PQresultStatus) resultStatus = nullptr;
    decltype(&PQresultErrorField) resultErrorField = nullptr;
    decltype(&PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&PQntuples) ntuples = nullptr;
    decltype(&PQgetvalue) getvalue = nullptr;
    decltype(&PQgetlength) getlength = nullptr;
    decltype(&PQcmdTuples) cmdTuples = nullptr;
    decltype(&PQclear) clear = nullptr;
    decltype(&PQtransactionStatus) transactionStatus = nullptr;
    decltype(&PQsetNoticeProcessor) setNoticeProcessor = nullptr;
    std::string problem; // why it could not be loaded
};

const Libpq& libpq() {
    static Libpq lib;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            lib.problem =
                std::string("libpq を読み込めません (Debian パッケージ libpq5): ") + dlerror();
            return;
        }
        bool complete = true;
        const auto find = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            complete = complete && fn;
        };
        find(lib.connectdbParams, "PQconnectdbParams");
        find(lib.conninfoParse, "PQconninfoParse");
        find(lib.conninfoFree, "PQconninfoFree");
        find(lib.freemem, "PQfreemem");
        find(lib.status, "PQstatus");
        find(lib.errorMessage, "PQerrorMessage");
        find(lib.finish, "PQfinish");
        find(lib.reset, "PQreset");
        find(lib.exec, "PQexec");
        find(lib.execParams, "PQexecParams");
        find(lib.resultStatus, "PQresultStatus");
        find(lib.resultErrorField, "PQresultErrorField");
        find(lib.resultErrorMessage, "PQresultErrorMessage");
        find(lib.ntuples, "PQntuples");
        find(lib.getvalue, "PQgetvalue");
        find(lib.getlength, "PQgetlength");
        find(lib.cmdTuples, "PQcmdTuples");
        find(lib.clear, "PQclear");
        find(lib.transactionStatus, "PQtransactionStatus");
        find(lib.setNoticeProcessor, "PQsetNoticeProcessor");
        if (!complete)
            lib.problem = "libpq の版が古すぎます";
    });
    if (!lib.problem.empty())
        throw HistoryError(lib.problem);
    return lib;
}

std::string trimmed(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// The URL's settings checked before connecting: a password in it is refused, never used.
void checkUrl(const Libpq& pq, const std::string& url) {
    if (url.rfind("postgresql://", 0) != 0 && url.rfind("postgres://", 0) != 0)
        throw HistoryError("履歴サーバーの URL は postgresql://ユーザー@ホスト:ポート/データベース "
                           "の形で書いてください: " +
                           maskedUrl(url));
    char* error = nullptr;
    PQconninfoOption* options = pq.conninfoParse(url.c_str(), &error);
    if (!options) {
        const std::string why = hidingSecrets(trimmed(error), url);
        pq.freemem(error);
        throw HistoryError("履歴サーバーの URL を読めません (" + why + "): " + maskedUrl(url));
    }
    bool password = false;
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        password = password || (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val);
    pq.conninfoFree(options);
    if (password)
        throw HistoryError("履歴サーバーの URL にパスワードを書かないでください。パスワードは "
                           "~/.pgpass かサービスファイルに書きます");
}

using Params = std::vector<std::string>;

class Result {
public:
    Result(const Libpq& pq, PGresult* r) : m_pq(pq), m_r(r) {}
    ~Result() { m_pq.clear(m_r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int rows() const { return m_pq.ntuples(m_r); }
    std::string text(int row, int col) const {
        return std::string(m_pq.getvalue(m_r, row, col),
                           static_cast<std::size_t>(m_pq.getlength(m_r, row, col)));
    }
    std::int64_t integer(int row, int col) const {
        return std::strtoll(m_pq.getvalue(m_r, row, col), nullptr, 10);
    }
    std::int64_t affected() const { return std::strtoll(m_pq.cmdTuples(m_r), nullptr, 10); }

private:
    const Libpq& m_pq;
    PGresult* m_r;
};

class Connection {
public:
    Connection(const std::string& url) : m_pq(libpq()) {
        checkUrl(m_pq, url);
        // The URL's own settings win over these defaults (they come after them).
        const char* keys[] = {"connect_timeout", "application_name", "client_encoding", "dbname",
                              nullptr};
        const char* values[] = {"3", kApplication, "UTF8", url.c_str(), nullptr};
        m_conn = m_pq.connectdbParams(keys, values, 1);
        if (!m_conn || m_pq.status(m_conn) != CONNECTION_OK) {
            const std::string why = m_conn ? trimmed(m_pq.errorMessage(m_conn)) : "no memory";
            m_pq.finish(m_conn);
            m_conn = nullptr;
            throw HistoryUnreachable("履歴サーバーに接続できません (" + why + ")");
        }
        // What the server says on its own (a shutdown notice, a warning) is kept for the
        // program's message, never written to standard error by libpq.
        m_pq.setNoticeProcessor(
            m_conn,
            [](void* self, const char* message) {
                static_cast<Connection*>(self)->m_notice = trimmed(message);
            },
            this);
    }
    ~Connection() { m_pq.finish(m_conn); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const Libpq& pq() const { return m_pq; }

    std::unique_ptr<Result> exec(const std::string& sql, const Params& params = {}) {
        // A connection lost since the last use is made again once, outside a transaction.
        if (m_pq.status(m_conn) != CONNECTION_OK &&
            m_pq.transactionStatus(m_conn) != PQTRANS_INTRANS)
            m_pq.reset(m_conn);
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const std::string& p : params)
            values.push_back(p.c_str());
        // Without parameters, several statements may go at once (the schema's steps).
        PGresult* r = params.empty()
                          ? m_pq.exec(m_conn, sql.c_str())
                          : m_pq.execParams(m_conn, sql.c_str(), static_cast<int>(values.size()),
                                            nullptr, values.data(), nullptr, nullptr, 0);
        auto result = std::make_unique<Result>(m_pq, r);
        const ExecStatusType status = r ? m_pq.resultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return result;
        const char* state = r ? m_pq.resultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        std::string why = trimmed(r ? m_pq.resultErrorMessage(r) : m_pq.errorMessage(m_conn));
        const std::string notice = std::exchange(m_notice, std::string());
        // 57P0x: the server is shutting down or restarting, and said so.
        if ((state && std::strncmp(state, "57P", 3) == 0) ||
            notice.find("57P0") != std::string::npos ||
            notice.find("terminating connection") != std::string::npos)
            throw HistoryUnreachable("履歴サーバーが停止したため接続が切れました (" +
                                     (notice.empty() ? why : notice) + ")");
        // Class 08 and a connection that broke: the server is gone.
        if (m_pq.status(m_conn) != CONNECTION_OK || !state || std::strncmp(state, "08", 2) == 0)
            throw HistoryUnreachable("履歴サーバーとの接続が切れました (" + why + ")");
        if (std::strcmp(state, "55P03") == 0 || std::strcmp(state, "40P01") == 0 ||
            std::strcmp(state, "40001") == 0)
            throw HistoryBusy("履歴サーバーで他の端末が同じ注文を使用中です (" + why + ")");
        // 25006: a read-only database or server; class 53: out of disk, memory or connections.
        HistoryError::Kind kind = HistoryError::Kind::Other;
        if (std::strcmp(state, "25006") == 0 || std::strcmp(state, "42501") == 0)
            kind = HistoryError::Kind::ReadOnly;
        else if (std::strncmp(state, "53", 2) == 0)
            kind = HistoryError::Kind::Full;
        throw HistoryError("履歴サーバーでの処理に失敗しました (" + why + ")", kind);
    }

private:
    const Libpq& m_pq;
    PGconn* m_conn = nullptr;
    std::string m_notice;
};

// BEGIN … COMMIT, rolled back unless commit() was reached.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_c(c) { m_c.exec("BEGIN"); }
    ~Transaction() {
        if (m_open) {
            try {
                m_c.exec("ROLLBACK");
            } catch (const std::exception&) {
                // A connection that is gone has rolled back by itself.
            }
        }
    }
    void commit() {
        m_open = false;
        m_c.exec("COMMIT");
    }

private:
    Connection& m_c;
    bool m_open = true;
};

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty())
            out += '\x1f';
        out += w;
    }
    return out;
}

struct PgRow final : RowReader {
    PgRow(const Result& r, int row) : r(r), row(row) {}
    std::string text(int col) const override { return r.text(row, col); }
    std::int64_t integer(int col) const override { return r.integer(row, col); }
    const Result& r;
    int row;
};

class PgHistoryStore;

// Orders taken in a committed transaction of their own, held by a session lock of this
// connection: every desk sees them taken while the job prints, and sees them interrupted once
// the process (and so its connection) is gone. No row stays locked meanwhile.
class PgClaim final : public OrderClaim {
public:
    PgClaim(PgHistoryStore& store, std::string holder)
        : m_store(store), m_holder(std::move(holder)) {}
    ~PgClaim() override;
    void record(std::vector<SlipRecord>& records) override;

private:
    PgHistoryStore& m_store;
    std::string m_holder;
};

class PgHistoryStore final : public HistoryStore {
public:
    PgHistoryStore(const std::string& url, const OpenOptions& options)
        : m_c(url), m_desk(options.desk.empty() ? hostDeskName() : options.desk),
          m_claimWaitMs(options.claimWaitMs), m_leaseMs(options.claimLeaseMs) {
        prepare();
    }

    void record(std::vector<SlipRecord>& records) override {
        if (records.size() == 1) {
            // F11's job: the slip and its order's claim in one statement, one round trip.
            std::vector<SlipRecord> one = records;
            fill(one[0]);
            Params params = paramsOf(one[0]);
            for (const std::string* p :
                 {&one[0].shop, &one[0].orderNumber, &one[0].desk, &one[0].uid})
                params.push_back(*p);
            params.push_back(std::to_string(one[0].printedAt));
            // The claim's parameters follow the slip's: shop, order number, desk, uid, time.
            auto r =
                m_c.exec("WITH s AS (" + insertSql() + "), c AS (" + claimSql(kInsertCount + 1) +
                             ") SELECT id FROM s UNION ALL SELECT id FROM slips WHERE uid = "
                             "$" +
                             std::to_string(kInsertCount + 4) + " AND NOT EXISTS (SELECT 1 FROM s)",
                         params);
            one[0].id = r->rows() == 1 ? r->integer(0, 0) : 0;
            records = std::move(one);
            return;
        }
        Transaction tx(m_c);
        insert(records);
        tx.commit();
    }

    void fill(SlipRecord& r) const {
        if (r.uid.empty())
            r.uid = makeUid();
        if (r.desk.empty())
            r.desk = m_desk;
        if (r.printedAt == 0)
            r.printedAt = nowMs();
    }

    static Params paramsOf(const SlipRecord& r) {
        Params params;
        params.reserve(kInsertCount + 5);
        for (const Cell& cell : recordCells(r)) {
            if (const auto* n = std::get_if<std::int64_t>(&cell))
                params.push_back(std::to_string(*n));
            else
                params.push_back(std::get<std::string>(cell));
        }
        return params;
    }

    // A slip already there (the same uid, sent before its answer was lost) keeps its row: each
    // arrives once.
    static std::string insertSql() {
        std::string values;
        for (int i = 1; i <= kInsertCount; ++i)
            values += (i > 1 ? ",$" : "$") + std::to_string(i);
        return std::string("INSERT INTO slips(") + kColumns +
               ", recipient_key, search_text) VALUES(DEFAULT," + values +
               ") ON CONFLICT(uid) DO NOTHING RETURNING id";
    }

    // The order's claim from parameters $n… (shop, order number, desk, slip uid, time), none
    // without a shop or order number. The first printed slip keeps the order; an order taken
    // and not yet recorded (by this job, or interrupted and printed again) gets this slip.
    static std::string claimSql(int n) {
        const auto p = [&](int k) { return "$" + std::to_string(n + k); };
        return "INSERT INTO order_claims(shop, order_number, desk, printed_at, slip_uid) SELECT " +
               p(0) + "::text, " + p(1) + "::text, " + p(2) + "::text, " + p(4) + "::bigint, " +
               p(3) + "::text WHERE " + p(0) + "::text <> '' AND " + p(1) +
               "::text <> '' ON CONFLICT(shop, order_number) DO UPDATE SET slip_uid = "
               "excluded.slip_uid, printed_at = excluded.printed_at, desk = excluded.desk, "
               "holder = '', lease_until = 0 WHERE order_claims.slip_uid = ''";
    }

    // Inserts the slips and their claims in the open transaction. A slip already there (the
    // same uid, sent before its answer was lost) keeps its row: each arrives once.
    void insert(std::vector<SlipRecord>& records) {
        std::vector<SlipRecord> filled = records;
        const std::string sqlText = insertSql();
        for (SlipRecord& r : filled) {
            fill(r);
            auto inserted = m_c.exec(sqlText, paramsOf(r));
            if (inserted->rows() == 1) {
                r.id = inserted->integer(0, 0);
            } else {
                auto existing = m_c.exec("SELECT id FROM slips WHERE uid = $1", {r.uid});
                r.id = existing->rows() == 1 ? existing->integer(0, 0) : 0;
            }
        }
        // The claims in the order of the numbers, as claimOrders takes them (no deadlock).
        std::vector<const SlipRecord*> claims;
        for (const SlipRecord& r : filled)
            claims.push_back(&r);
        std::sort(claims.begin(), claims.end(), [](const SlipRecord* a, const SlipRecord* b) {
            return std::tie(a->shop, a->orderNumber) < std::tie(b->shop, b->orderNumber);
        });
        const std::string claimText = claimSql(1);
        for (const SlipRecord* r : claims)
            m_c.exec(claimText,
                     {r->shop, r->orderNumber, r->desk, r->uid, std::to_string(r->printedAt)});
        records = std::move(filled);
    }

    enum class State { Printed, Interrupted, Printing, Mine };
    // Each order of these that is taken, and in what state; mine: the holder of this job. A
    // taking is live while its lease lasts and the session lock of its holder is held.
    std::vector<std::pair<PrintedOrder, State>> claimStates(const std::string& shop,
                                                            const std::vector<std::string>& numbers,
                                                            const std::string& mine) {
        auto r = m_c.exec(
            "SELECT c.order_number, c.desk, c.printed_at, CASE WHEN c.slip_uid <> '' THEN 0 "
            "WHEN c.holder = $3 THEN 3 WHEN c.lease_until > $4::bigint AND c.holder LIKE 'pg %' "
            "AND EXISTS (SELECT 1 FROM pg_locks l WHERE l.locktype = 'advisory' AND "
            "l.objsubid = 1 AND l.granted AND ((l.classid::bigint << 32) | l.objid::bigint) = "
            "split_part(c.holder, ' ', 2)::bigint) THEN 2 ELSE 1 END FROM order_claims c "
            "WHERE c.shop = $1 AND c.order_number = ANY(string_to_array($2, chr(31)))",
            {shop, joined(numbers), mine, std::to_string(nowMs())});
        std::vector<std::pair<PrintedOrder, State>> out;
        for (int i = 0; i < r->rows(); ++i) {
            const auto state = static_cast<State>(r->integer(i, 3));
            PrintedOrder p{r->text(i, 0), r->text(i, 1), r->integer(i, 2)};
            p.interrupted = state == State::Interrupted;
            out.emplace_back(std::move(p), state);
        }
        return out;
    }

    std::vector<PrintedOrder> printedOrders(const std::string& shop,
                                            const std::vector<std::string>& numbers) override {
        std::vector<PrintedOrder> out;
        // Orders another desk is printing now are not printed yet.
        for (auto& [order, state] : claimStates(shop, numbers, ""))
            if (state != State::Printing)
                out.push_back(std::move(order));
        return out;
    }

    std::unique_ptr<OrderClaim> claimOrders(const std::string& shop,
                                            const std::vector<std::string>& numbers) override {
        // The session lock's key, positive 63 bits, is the holder's name.
        const std::string key = std::to_string(std::stoull(makeUid().substr(0, 15), nullptr, 16));
        const std::string holder = "pg " + key + " " + m_desk;
        const TimeMs deadline = nowMs() + m_claimWaitMs;
        for (;;) {
            std::vector<PrintedOrder> taken;
            bool printing = false;
            {
                Transaction tx(m_c);
                // In the order of the numbers, as every desk takes them: two desks never wait
                // for each other in a circle, and only while the other commits its taking.
                m_c.exec("SET LOCAL lock_timeout = " + std::to_string(std::max(m_claimWaitMs, 1)));
                const TimeMs now = nowMs();
                m_c.exec("INSERT INTO order_claims(shop, order_number, desk, printed_at, slip_uid, "
                         "holder, lease_until) SELECT $1, n, $3, $4::bigint, '', $5, $6::bigint "
                         "FROM (SELECT DISTINCT n COLLATE \"C\" AS n FROM "
                         "unnest(string_to_array($2, chr(31))) n WHERE n <> '' ORDER BY 1) o "
                         "ON CONFLICT(shop, order_number) DO NOTHING",
                         {shop, joined(numbers), m_desk, std::to_string(now), holder,
                          std::to_string(now + m_leaseMs)});
                for (auto& [order, state] : claimStates(shop, numbers, holder)) {
                    printing = printing || state == State::Printing;
                    if (state != State::Mine)
                        taken.push_back(std::move(order));
                }
                if (!printing) {
                    // Held by this connection until the record or the end of the process.
                    m_c.exec("SELECT pg_advisory_lock(" + key + ")");
                    try {
                        tx.commit();
                    } catch (const HistoryError&) {
                        unlock(holder);
                        throw;
                    }
                }
            }
            if (!printing) {
                auto claim = std::make_unique<PgClaim>(*this, holder);
                claim->taken = std::move(taken);
                return claim;
            }
            // Another desk prints some of them now: nothing is taken until it is done.
            if (nowMs() >= deadline)
                throw HistoryBusy("他の端末が同じ注文を印刷中です");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Gives the holder's session lock back (gone anyway with a connection that broke).
    void unlock(const std::string& holder) {
        try {
            m_c.exec("SELECT pg_advisory_unlock(" + holder.substr(3, holder.find(' ', 3) - 3) +
                     ")");
        } catch (const HistoryError&) {
        }
    }

    // Orders the holder took and did not print, in the open transaction.
    void giveBack(const std::string& holder) {
        m_c.exec("DELETE FROM order_claims WHERE holder = $1 AND slip_uid = ''", {holder});
    }

    std::vector<SlipRecord> list(const Query& q) override {
        return select(q, "ORDER BY printed_at DESC, id DESC", false);
    }

    std::vector<SlipRecord> withTracking(const Query& q) override {
        return select(q, "ORDER BY printed_at, id", true);
    }

    std::optional<SlipRecord> get(std::int64_t id) override {
        auto r = m_c.exec(std::string("SELECT ") + kColumns + " FROM slips WHERE id = $1",
                          {std::to_string(id)});
        if (r->rows() == 0)
            return std::nullopt;
        return readRecord(PgRow(*r, 0));
    }

    std::int64_t count() override { return m_c.exec("SELECT count(*) FROM slips")->integer(0, 0); }

    bool setTracking(std::int64_t id, const std::string& digits) override {
        return update(id, [&](SlipRecord& r) { r.tracking = digits; });
    }

    bool setNote(std::int64_t id, const std::string& note) override {
        return update(id, [&](SlipRecord& r) { r.note = note; });
    }

    bool remove(std::int64_t id) override {
        return m_c.exec("DELETE FROM slips WHERE id = $1", {std::to_string(id)})->affected() > 0;
    }

    std::vector<Recipient> recipients(const Query& q) override {
        Params params{std::to_string(q.limit > 0 ? q.limit : 0), std::to_string(q.offset)};
        const std::string where = allTermsCondition(Dialect::Postgres, "s.search_text",
                                                    searchTerms(q.text), [&](std::string v) {
                                                        params.push_back(std::move(v));
                                                        return "$" + std::to_string(params.size());
                                                    });
        // The latest slip of each recipient with the count of its slips, then the marks.
        std::string sqlText =
            "SELECT * FROM (SELECT DISTINCT ON (s.recipient_key) s.recipient_key, s.printed_at, "
            "count(*) OVER (PARTITION BY s.recipient_key), s.zip, s.add1, s.add2, s.name, s.tel, "
            "coalesce(m.pinned, 0) AS pin, coalesce(m.hidden, 0) AS hide FROM slips s "
            "LEFT JOIN recipient_marks m ON m.recipient_key = s.recipient_key WHERE true" +
            where + " ORDER BY s.recipient_key, s.printed_at DESC, s.id DESC) book";
        if (!q.withHidden)
            sqlText += " WHERE hide = 0";
        sqlText += " ORDER BY pin DESC, printed_at DESC LIMIT NULLIF($1::bigint, 0) OFFSET $2";
        auto r = m_c.exec(sqlText, params);
        std::vector<Recipient> out;
        for (int i = 0; i < r->rows(); ++i) {
            Recipient e;
            e.key = r->text(i, 0);
            e.lastAt = r->integer(i, 1);
            e.count = static_cast<int>(r->integer(i, 2));
            e.latest.Edit_Zip = sjisOf(r->text(i, 3));
            e.latest.Edit_Add1 = sjisOf(r->text(i, 4));
            e.latest.Edit_Add2 = sjisOf(r->text(i, 5));
            e.latest.Edit_Custo1 = sjisOf(r->text(i, 6));
            e.latest.Edit_tel = sjisOf(r->text(i, 7));
            e.pinned = r->integer(i, 8) != 0;
            e.hidden = r->integer(i, 9) != 0;
            out.push_back(std::move(e));
        }
        return out;
    }

    void markRecipient(const std::string& key, bool pinned, bool hidden) override {
        m_c.exec("INSERT INTO recipient_marks(recipient_key, pinned, hidden) VALUES($1, $2, $3) "
                 "ON CONFLICT(recipient_key) DO UPDATE SET pinned = excluded.pinned, "
                 "hidden = excluded.hidden",
                 {key, pinned ? "1" : "0", hidden ? "1" : "0"});
    }

private:
    void prepare() {
        Transaction tx(m_c);
        m_c.exec(std::string("SELECT pg_advisory_xact_lock(") + kMigrationLock + ")");
        const bool fresh = m_c.exec("SELECT to_regclass('slips') IS NULL AND "
                                    "to_regclass('meta') IS NULL")
                               ->text(0, 0) == "t";
        int version = 0;
        if (!fresh) {
            const auto owner = [&](const char* key) {
                auto r = m_c.exec("SELECT value FROM meta WHERE key = $1", {key});
                return r->rows() == 1 ? r->text(0, 0) : std::string();
            };
            // A database of another program is never written to.
            if (m_c.exec("SELECT to_regclass('meta') IS NULL")->text(0, 0) == "t" ||
                owner("application") != kApplication)
                throw HistoryError("履歴サーバーのデータベースは別のプログラムのものです");
            version = std::atoi(owner("schema_version").c_str());
        }
        if (version > kSchemaVersion)
            throw HistoryError("履歴サーバーのデータベースは新しい版のプログラムのものです (版 " +
                                   std::to_string(version) + ")。このプログラムでは使えません",
                               HistoryError::Kind::Newer);
        for (int v = version; v < kSchemaVersion; ++v)
            m_c.exec(migration(v, Dialect::Postgres));
        if (version < kSchemaVersion) {
            const char* upsert = "INSERT INTO meta(key, value) VALUES($1, $2) ON CONFLICT(key) "
                                 "DO UPDATE SET value = excluded.value";
            m_c.exec(upsert, {"application", kApplication});
            m_c.exec(upsert, {"schema_version", std::to_string(kSchemaVersion)});
        }
        tx.commit();
    }

    std::vector<SlipRecord> select(const Query& q, const char* order, bool trackingOnly) {
        std::string sqlText = std::string("SELECT ") + kColumns + " FROM slips WHERE true";
        Params params;
        const auto param = [&](std::string value) {
            params.push_back(std::move(value));
            return "$" + std::to_string(params.size());
        };
        if (q.from)
            sqlText += " AND printed_at >= " + param(std::to_string(*q.from)) + "::bigint";
        if (q.to)
            sqlText += " AND printed_at < " + param(std::to_string(*q.to)) + "::bigint";
        sqlText += allTermsCondition(Dialect::Postgres, "search_text", searchTerms(q.text), param);
        if (trackingOnly)
            sqlText += " AND tracking <> ''";
        sqlText += std::string(" ") + order;
        if (q.limit > 0)
            sqlText += " LIMIT " + std::to_string(q.limit) + " OFFSET " + std::to_string(q.offset);
        auto r = m_c.exec(sqlText, params);
        std::vector<SlipRecord> out;
        out.reserve(static_cast<std::size_t>(r->rows()));
        for (int i = 0; i < r->rows(); ++i)
            out.push_back(readRecord(PgRow(*r, i)));
        return out;
    }

    template <typename Change> bool update(std::int64_t id, Change change) {
        Transaction tx(m_c);
        auto found =
            m_c.exec(std::string("SELECT ") + kColumns + " FROM slips WHERE id = $1 FOR UPDATE",
                     {std::to_string(id)});
        if (found->rows() == 0)
            return false;
        SlipRecord r = readRecord(PgRow(*found, 0));
        change(r);
        m_c.exec("UPDATE slips SET tracking = $1, note = $2, search_text = $3 WHERE id = $4",
                 {r.tracking, r.note, searchText(r), std::to_string(id)});
        tx.commit();
        return true;
    }

    Connection m_c;
    std::string m_desk;
    int m_claimWaitMs;
    std::int64_t m_leaseMs;
    friend class PgClaim;
};

PgClaim::~PgClaim() {
    if (m_holder.empty())
        return;
    try {
        m_store.giveBack(m_holder);
    } catch (const HistoryError&) {
        // Left taken: reported as interrupted, never printed again unasked.
    }
    m_store.unlock(m_holder);
}

void PgClaim::record(std::vector<SlipRecord>& records) {
    {
        Transaction tx(m_store.m_c);
        m_store.insert(records);
        m_store.giveBack(m_holder); // taken but not printed after all
        tx.commit();
    }
    m_store.unlock(std::exchange(m_holder, std::string()));
}

} // namespace

std::unique_ptr<HistoryStore> openPostgresHistory(const std::string& url,
                                                  const OpenOptions& options) {
    return std::make_unique<PgHistoryStore>(url, options);
}

} // namespace history
