// The history in one SQLite file in the program's folder, in WAL mode: a slip is recorded in
// one transaction, so a process killed at any moment leaves the file as before or after it.
#include "records.h"
#include "sqlite_db.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <system_error>

namespace history {
namespace {

// PRAGMA application_id: "mivo". A database with other tables and another id is not ours.
constexpr std::int64_t kApplicationId = 0x6D69766F;

// Schema steps, version n+1 made by kMigrations[n]. Only text, integer and one primary key, so
// that another database server can hold the same tables.
const char* const kMigrations[] = {
    R"(CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
       CREATE TABLE slips(
         id INTEGER PRIMARY KEY,
         uid TEXT NOT NULL UNIQUE,
         desk TEXT NOT NULL,
         printed_at INTEGER NOT NULL,
         printer TEXT NOT NULL,
         job_id INTEGER NOT NULL,
         output_file TEXT NOT NULL,
         source TEXT NOT NULL,
         source_file TEXT NOT NULL,
         order_number TEXT NOT NULL,
         slip_type TEXT NOT NULL,
         slip_type_index INTEGER NOT NULL,
         zip TEXT NOT NULL, add1 TEXT NOT NULL, add2 TEXT NOT NULL,
         name TEXT NOT NULL, tel TEXT NOT NULL,
         sender_zip TEXT NOT NULL, sender_add1 TEXT NOT NULL, sender_add2 TEXT NOT NULL,
         sender_name TEXT NOT NULL, sender_tel TEXT NOT NULL, sender_printed INTEGER NOT NULL,
         goods1 TEXT NOT NULL, goods2 TEXT NOT NULL, goods3 TEXT NOT NULL,
         slip_date TEXT NOT NULL, slip_date_printed INTEGER NOT NULL,
         delivery_month TEXT NOT NULL, delivery_day TEXT NOT NULL,
         time_slots TEXT NOT NULL,
         notice_wanted INTEGER NOT NULL, notice_not_wanted INTEGER NOT NULL,
         font_size INTEGER NOT NULL,
         offset_top TEXT NOT NULL, offset_left TEXT NOT NULL,
         dpix TEXT NOT NULL, dpiy TEXT NOT NULL,
         tracking TEXT NOT NULL DEFAULT '',
         note TEXT NOT NULL DEFAULT '',
         recipient_key TEXT NOT NULL,
         search_text TEXT NOT NULL);
       CREATE INDEX slips_time ON slips(printed_at, search_text);
       CREATE INDEX slips_recipient ON slips(recipient_key, printed_at);
       CREATE TABLE recipient_marks(
         recipient_key TEXT PRIMARY KEY,
         pinned INTEGER NOT NULL,
         hidden INTEGER NOT NULL);)",
};
static_assert(std::size(kMigrations) == kSchemaVersion);

constexpr const char* kColumns =
    "id, uid, desk, printed_at, printer, job_id, output_file, source, source_file, "
    "order_number, slip_type, slip_type_index, zip, add1, add2, name, tel, sender_zip, "
    "sender_add1, sender_add2, sender_name, sender_tel, sender_printed, goods1, goods2, goods3, "
    "slip_date, slip_date_printed, delivery_month, delivery_day, time_slots, notice_wanted, "
    "notice_not_wanted, font_size, offset_top, offset_left, dpix, dpiy, tracking, note";
constexpr int kColumnCount = 40;

struct Slot {
    const char* name;
    bool slip::SlipEntry::*box;
};
constexpr Slot kSlots[] = {
    {"t1", &slip::SlipEntry::CheckBox_t1},   {"t2", &slip::SlipEntry::CheckBox_t2},
    {"t3", &slip::SlipEntry::CheckBox_t3},   {"t4", &slip::SlipEntry::CheckBox_t4},
    {"t5", &slip::SlipEntry::CheckBox_t5},   {"t6", &slip::SlipEntry::CheckBox_t6},
    {"t71", &slip::SlipEntry::CheckBox_t71}, {"t72", &slip::SlipEntry::CheckBox_t72},
    {"t73", &slip::SlipEntry::CheckBox_t73}, {"t74", &slip::SlipEntry::CheckBox_t74},
    {"t75", &slip::SlipEntry::CheckBox_t75}, {"t76", &slip::SlipEntry::CheckBox_t76},
    {"t77", &slip::SlipEntry::CheckBox_t77},
};

std::string timeSlots(const slip::SlipEntry& s) {
    std::string out;
    for (const Slot& slot : kSlots)
        if (s.*slot.box)
            out += (out.empty() ? "" : " ") + std::string(slot.name);
    return out;
}

void setTimeSlots(slip::SlipEntry& s, const std::string& text) {
    for (const Slot& slot : kSlots) {
        const std::string name = slot.name;
        std::size_t at = 0;
        bool found = false;
        while (!found && (at = text.find(name, at)) != std::string::npos) {
            const std::size_t end = at + name.size();
            found = (at == 0 || text[at - 1] == ' ') && (end == text.size() || text[end] == ' ');
            at = end;
        }
        s.*slot.box = found;
    }
}

std::string dateText(const std::chrono::year_month_day& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buf;
}

std::chrono::year_month_day parseDate(const std::string& text) {
    int y = 2000;
    unsigned m = 1, d = 1;
    if (std::sscanf(text.c_str(), "%d-%u-%u", &y, &m, &d) != 3)
        return std::chrono::year{2000} / 1 / 1;
    return std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
}

std::string makeUid() {
    thread_local std::mt19937_64 random{[] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device() ^ static_cast<std::uint64_t>(nowMs());
    }()};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return buf;
}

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
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) || std::filesystem::file_size(file, ec) == 0)
        return true; // made afresh
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

class Foreign : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteHistoryStore final : public HistoryStore {
public:
    SqliteHistoryStore(const std::filesystem::path& file, const OpenOptions& options)
        : m_desk(options.desk.empty() ? hostDeskName() : options.desk) {
        const int rc = sqlite3_open_v2(
            file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (rc != SQLITE_OK) {
            std::string why = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
            sqlite3_close(m_db);
            m_db = nullptr;
            if (sql::isDamage(rc))
                throw Foreign(why);
            throw HistoryError("履歴ファイル " + file.string() + " を開けません (" + why + ")");
        }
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
        sql::Statement insert(m_db, std::string("INSERT INTO slips(") + kColumns +
                                        ", recipient_key, search_text) VALUES(NULL" +
                                        repeat(",?", kColumnCount + 1) + ")");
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
            r.id = sqlite3_last_insert_rowid(m_db);
            insert.reset();
        }
        tx.commit();
        records = std::move(filled);
    }

    std::vector<SlipRecord> list(const Query& q) override {
        return select(q, "ORDER BY printed_at DESC, id DESC", false);
    }

    std::vector<SlipRecord> withTracking(const Query& q) override {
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
        return update(id, [&](SlipRecord& r) { r.tracking = digits; });
    }

    bool setNote(std::int64_t id, const std::string& note) override {
        return update(id, [&](SlipRecord& r) { r.note = note; });
    }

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
        std::string where;
        const std::vector<std::string> terms = searchTerms(q.text);
        for (std::size_t i = 0; i < terms.size(); ++i)
            where += " AND instr(s.search_text, ?" + std::to_string(i + 3) + ") > 0";
        std::string sqlText =
            "SELECT s.recipient_key, max(s.printed_at), count(*), s.zip, s.add1, s.add2, s.name, "
            "s.tel, coalesce(m.pinned, 0) AS pin, coalesce(m.hidden, 0) AS hide "
            "FROM slips s LEFT JOIN recipient_marks m ON m.recipient_key = s.recipient_key "
            "WHERE 1" +
            where + " GROUP BY s.recipient_key";
        if (!q.withHidden)
            sqlText += " HAVING hide = 0";
        sqlText += " ORDER BY pin DESC, max(s.printed_at) DESC LIMIT ?1 OFFSET ?2";
        sql::Statement st(m_db, sqlText);
        st.bind(1, q.limit > 0 ? q.limit : -1).bind(2, q.offset); // -1: no limit
        for (std::size_t i = 0; i < terms.size(); ++i)
            st.bind(static_cast<int>(i) + 3, terms[i]);
        std::vector<Recipient> out;
        while (st.step()) {
            Recipient r;
            r.key = st.text(0);
            r.lastAt = st.integer(1);
            r.count = static_cast<int>(st.integer(2));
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
    static std::string repeat(const char* s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    }

    std::int64_t pragmaValue(const char* sqlText) {
        sql::Statement st(m_db, sqlText);
        return st.step() ? st.integer(0) : 0;
    }

    void prepare() {
        // Whose file it is is read before anything is written to it.
        const std::int64_t appId = pragmaValue("PRAGMA application_id");
        const bool empty = pragmaValue("SELECT count(*) FROM sqlite_master") == 0;
        if (appId != kApplicationId && !(appId == 0 && empty))
            throw Foreign("別のプログラムのデータベースです");

        sql::Statement(m_db, "PRAGMA journal_mode = WAL").step();
        // A crash of the program (kill -9) never loses a committed slip in WAL mode; FULL adds
        // a flush per slip so that a power cut does not either.
        sql::exec(m_db, "PRAGMA synchronous = FULL");

        const int version = empty ? 0 : schemaVersion();
        if (version > kSchemaVersion)
            throw HistoryError("履歴ファイルは新しい版のプログラムのものです (版 " +
                               std::to_string(version) + ")。このプログラムでは使えません");
        if (version < kSchemaVersion)
            migrate(version);
    }

    int schemaVersion() {
        sql::Statement st(m_db, "SELECT value FROM meta WHERE key = 'schema_version'");
        if (!st.step())
            throw Foreign("版の記録がありません");
        return std::atoi(st.text(0).c_str());
    }

    void migrate(int from) {
        sql::Transaction tx(m_db);
        // Another process may have migrated while this one waited for the lock.
        if (from == 0 && pragmaValue("SELECT count(*) FROM sqlite_master") != 0) {
            from = schemaVersion();
            if (from >= kSchemaVersion)
                return;
        }
        for (int v = from; v < kSchemaVersion; ++v)
            sql::exec(m_db, kMigrations[v]);
        sql::exec(m_db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
        sql::Statement st(m_db, "INSERT INTO meta(key, value) VALUES('schema_version', ?1) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        st.bind(1, std::to_string(kSchemaVersion));
        st.step();
        tx.commit();
    }

    static void bindRecord(sql::Statement& st, const SlipRecord& r) {
        const slip::SlipEntry& s = r.slip;
        int i = 0;
        const auto put = [&](const auto& value) { st.bind(++i, value); };
        const auto flag = [&](bool value) { st.bind(++i, value ? 1 : 0); };
        put(r.uid);
        put(r.desk);
        put(r.printedAt);
        put(r.printer);
        put(r.jobId);
        put(r.outputFile);
        put(std::string_view(sourceName(r.source)));
        put(r.sourceFile);
        put(r.orderNumber);
        put(utf8Of(s.ComboBox_SEL));
        put(s.ComboBox_SELIndex);
        for (const std::string* t :
             {&s.Edit_Zip, &s.Edit_Add1, &s.Edit_Add2, &s.Edit_Custo1, &s.Edit_tel, &s.Edit_MyZip,
              &s.Edit_MyADD1, &s.Edit_MyADD2, &s.Edit_My, &s.Edit_MyTEL})
            put(utf8Of(*t));
        flag(s.CheckBox_My);
        for (const std::string* t : {&s.Edit_G1, &s.Edit_G2, &s.Edit_G3})
            put(utf8Of(*t));
        put(dateText(s.DateTimePicker_1));
        flag(s.CheckBox_Date_1);
        put(utf8Of(s.Edit_de_date1));
        put(utf8Of(s.Edit_de_date2));
        put(timeSlots(s));
        flag(s.CheckBox_n1);
        flag(s.CheckBox_n2);
        put(s.ComboBox_FontSize);
        for (const std::string* t :
             {&s.Label_Prn_Top, &s.Label_Prn_Left, &s.Label_dpix, &s.Label_dpiy})
            put(utf8Of(*t));
        put(r.tracking);
        put(r.note);
        put(recipientKey(s));
        put(searchText(r));
    }

    static SlipRecord readRecord(const sql::Statement& st) {
        SlipRecord r;
        slip::SlipEntry& s = r.slip;
        int i = 0;
        r.id = st.integer(i++);
        r.uid = st.text(i++);
        r.desk = st.text(i++);
        r.printedAt = st.integer(i++);
        r.printer = st.text(i++);
        r.jobId = static_cast<int>(st.integer(i++));
        r.outputFile = st.text(i++);
        r.source = sourceFromName(st.text(i++)).value_or(Source::Window);
        r.sourceFile = st.text(i++);
        r.orderNumber = st.text(i++);
        s.ComboBox_SEL = sjisOf(st.text(i++));
        s.ComboBox_SELIndex = static_cast<int>(st.integer(i++));
        for (std::string* t :
             {&s.Edit_Zip, &s.Edit_Add1, &s.Edit_Add2, &s.Edit_Custo1, &s.Edit_tel, &s.Edit_MyZip,
              &s.Edit_MyADD1, &s.Edit_MyADD2, &s.Edit_My, &s.Edit_MyTEL})
            *t = sjisOf(st.text(i++));
        s.CheckBox_My = st.integer(i++) != 0;
        for (std::string* t : {&s.Edit_G1, &s.Edit_G2, &s.Edit_G3})
            *t = sjisOf(st.text(i++));
        s.DateTimePicker_1 = parseDate(st.text(i++));
        s.CheckBox_Date_1 = st.integer(i++) != 0;
        s.Edit_de_date1 = sjisOf(st.text(i++));
        s.Edit_de_date2 = sjisOf(st.text(i++));
        setTimeSlots(s, st.text(i++));
        s.CheckBox_n1 = st.integer(i++) != 0;
        s.CheckBox_n2 = st.integer(i++) != 0;
        s.ComboBox_FontSize = static_cast<int>(st.integer(i++));
        for (std::string* t : {&s.Label_Prn_Top, &s.Label_Prn_Left, &s.Label_dpix, &s.Label_dpiy})
            *t = sjisOf(st.text(i++));
        r.tracking = st.text(i++);
        r.note = st.text(i++);
        return r;
    }

    std::vector<SlipRecord> select(const Query& q, const char* order, bool trackingOnly) {
        std::string sqlText = std::string("SELECT ") + kColumns + " FROM slips WHERE 1";
        int n = 0;
        if (q.from)
            sqlText += " AND printed_at >= ?" + std::to_string(++n);
        if (q.to)
            sqlText += " AND printed_at < ?" + std::to_string(++n);
        const std::vector<std::string> terms = searchTerms(q.text);
        for (std::size_t i = 0; i < terms.size(); ++i)
            sqlText += " AND instr(search_text, ?" + std::to_string(++n) + ") > 0";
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
        for (const std::string& t : terms)
            st.bind(++n, t);
        std::vector<SlipRecord> out;
        while (st.step())
            out.push_back(readRecord(st));
        return out;
    }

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
};

} // namespace

std::unique_ptr<HistoryStore> openSqliteHistory(const std::filesystem::path& folder,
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
    const std::filesystem::path aside = setAside(file);
    if (report) {
        report->setAside = aside;
        report->problem = problem;
    }
    return std::make_unique<SqliteHistoryStore>(file, options);
}

} // namespace history
