#pragma once
// Reading a shop's order export: CSV or TSV, UTF-8 (with or without BOM) or Shift-JIS, quoted
// fields that hold delimiters, doubled quotes and line breaks, CR LF or LF line ends.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// The largest order export read, by the window's import and the batch tool alike: a day's
// orders of a large shop are a few megabytes.
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

enum class Encoding { Utf8, Utf8Bom, ShiftJis };

// A file that cannot be read as a table. what() is a UTF-8 sentence for the user.
class CsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One data record: its cells as UTF-8, and the line of the file it starts on (from 1), which
// is how the user finds it again in the file.
struct Record {
    std::size_t line = 0;
    std::vector<std::string> cells;
};

struct Table {
    Encoding encoding = Encoding::Utf8;
    char delimiter = ',';
    std::vector<std::string> header; // the first record that is not blank
    std::vector<Record> rows;        // the records after it; blank ones are left out
};

// UTF-8 when the bytes are valid UTF-8 (a BOM says so outright), Shift-JIS otherwise.
Encoding detectEncoding(std::string_view bytes);

// Tab when the first line holds more tabs than commas outside quotes, else comma.
char detectDelimiter(std::string_view utf8);

// The whole file as a table. A short record is padded with empty cells to the header's
// width. Throws CsvError for a quote that is never closed: taking the rest of the file as
// one field would swallow every later order without a word.
Table readTable(std::string_view bytes);

// Encoding names as the dialog shows them.
std::string_view encodingName(Encoding e);

} // namespace batch
