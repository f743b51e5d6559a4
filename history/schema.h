#pragma once
// The tables every back-end holds, and a record as the row of its columns (not part of the
// interface). Both back-ends keep the same tables and columns; only the types of the id and of
// integers differ in spelling.
#include "history/store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace history {

enum class Dialect { Sqlite, Postgres };

// The SQL condition that the text in column holds every term: a test per term, or for many
// terms one test against them all in one value (a JSON array for SQLite, a text[] for
// PostgreSQL), since SQLite takes at most 1000 terms in one expression and libpq 65535
// parameters. param takes a value to bind and gives its placeholder.
std::string allTermsCondition(Dialect dialect, std::string_view column,
                              const std::vector<std::string>& terms,
                              const std::function<std::string(std::string)>& param);

// The statements that turn schema version `from` into from + 1.
std::string migration(int from, Dialect dialect);

// The record's columns, id first, in the order of the cells below.
extern const char* const kColumns;
inline constexpr int kColumnCount = 42;
// Every column but id, then recipient_key and search_text: what an insert binds.
inline constexpr int kInsertCount = 43;

using Cell = std::variant<std::string, std::int64_t>;
std::vector<Cell> recordCells(const SlipRecord& r);

// A record from a row of kColumns; Row has text(i) and integer(i).
struct RowReader {
    virtual ~RowReader() = default;
    virtual std::string text(int col) const = 0;
    virtual std::int64_t integer(int col) const = 0;
};
SlipRecord readRecord(const RowReader& row);

// A slip's items as one text (a line each) and back.
std::string itemsText(const std::vector<SlipItem>& items);
std::vector<SlipItem> itemsOfText(const std::string& text);

// Unique across desks: 128 random bits as hex.
std::string makeUid();

} // namespace history
