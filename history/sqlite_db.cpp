/*
 * Wraps one SQLite connection in three pieces. fail turns a result code into the HistoryError
 * family. Statement owns one prepared statement: it binds parameters counted from 1, steps through
 * rows and reads columns counted from 0, and reset lets it run again. Transaction holds a write
 * transaction that is rolled back unless commit() is reached.
 */
#include "sqlite_db.h"

namespace history::sql {

// rc & 0xff reduces an extended code to its primary code, so every BUSY or CORRUPT variant is
// sorted alike. Without a connection the message comes from the code alone. A lock is checked
// before damage, so a busy file is never reported as broken.
void fail(sqlite3* db, int rc, std::string_view what) {
    const int primary = rc & 0xff;
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw HistoryBusy("履歴ファイルは他のプログラムが使用中です (" + std::string(what) + ")");
    if (isDamage(rc))
        throw Damaged("履歴ファイルが壊れています (" + std::string(what) + ": " + reason + ")");
    if (primary == SQLITE_FULL)
        throw HistoryError("履歴ファイルに書き込めません (ディスクがいっぱいです)",
                           HistoryError::Kind::Full);
    throw HistoryError("履歴ファイルを使えません (" + std::string(what) + ": " + reason + ")",
                       primary == SQLITE_READONLY ? HistoryError::Kind::ReadOnly
                                                  : HistoryError::Kind::Other);
}

Statement::Statement(sqlite3* db, std::string_view sql) : m_db(db) {
    const int rc =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(db, rc, "prepare");
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int i, std::string_view text) {
    const int rc =
        sqlite3_bind_text(m_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(m_db, rc, "bind");
    return *this;
}

Statement& Statement::bind(int i, std::int64_t value) {
    const int rc = sqlite3_bind_int64(m_stmt, i, value);
    if (rc != SQLITE_OK)
        fail(m_db, rc, "bind");
    return *this;
}

// On an error the statement is reset before fail throws. SQLITE_DONE and SQLITE_ROW are the only
// results that return.
bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    fail(m_db, rc, "step");
}

// Bindings are cleared too, so a parameter left unbound on the next run is NULL rather than the
// previous value.
void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

std::string Statement::text(int col) const {
    const auto* p = sqlite3_column_text(m_stmt, col);
    const int n = sqlite3_column_bytes(m_stmt, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string();
}

std::int64_t Statement::integer(int col) const {
    return sqlite3_column_int64(m_stmt, col);
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        fail(db, rc, "exec");
}

// IMMEDIATE takes the write lock at BEGIN. Two writers then wait here, under the busy timeout,
// instead of failing later when a read would have to become a write.
Transaction::Transaction(sqlite3* db) : m_db(db) {
    exec(db, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (m_open)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// If COMMIT throws, m_open stays true and the destructor rolls back.
void Transaction::commit() {
    exec(m_db, "COMMIT");
    m_open = false;
}

} // namespace history::sql
