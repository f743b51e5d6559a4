#pragma once
// A thin owner of an SQLite connection and its statements; errors become HistoryError in
// Japanese, a held lock HistoryBusy.
#include "history/store.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace history::sql {

// The file is damaged or is no database (SQLITE_CORRUPT, SQLITE_NOTADB).
class Damaged : public HistoryError {
public:
    using HistoryError::HistoryError;
};

[[noreturn]] void fail(sqlite3* db, int rc, std::string_view what);

// Damage and foreign files show themselves by these codes.
inline bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, std::string_view text);
    Statement& bind(int i, std::int64_t value);
    Statement& bind(int i, int value) { return bind(i, std::int64_t{value}); }
    // true while there is a row
    bool step();
    void reset();

    std::string text(int col) const;
    std::int64_t integer(int col) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

void exec(sqlite3* db, const char* sql);

// BEGIN IMMEDIATE … COMMIT, rolled back unless commit() was reached.
class Transaction {
public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    void commit();

private:
    sqlite3* m_db;
    bool m_open = true;
};

} // namespace history::sql
