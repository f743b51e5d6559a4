#pragma once
// Reading a shop's order export: CSV or TSV, UTF-8 (with or without BOM), Shift-JIS, EUC-JP or
// UTF-16
// (a spreadsheet's "Unicode text", with or without BOM), quoted
// fields that hold delimiters, doubled quotes and line breaks, CR LF or LF line ends.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// The largest order export read, by the window's import and the batch tool alike: a day's
// orders of a large shop are a few megabytes.
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

// A row of more cells, or a cell of more bytes, than any slip holds is refused with its line:
// a file of one 50 MB line would otherwise take gigabytes as millions of cells.
inline constexpr std::size_t kMaxCells = 1000;
inline constexpr std::size_t kMaxCellBytes = std::size_t{64} << 10;

enum class Encoding { Utf8, Utf8Bom, ShiftJis, Utf16Le, Utf16Be, EucJp };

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
    // Bytes of the row that are not text of the file's encoding; each is U+FFFD in cells.
    bool unreadable = false;
};

struct Table {
    Encoding encoding = Encoding::Utf8;
    char delimiter = ',';
    std::vector<std::string> header; // the heading record: see readTable
    std::size_t headerLine = 0;      // its line, from 1
    // Records above the heading (a title line of a spreadsheet), not read as orders.
    std::vector<Record> above;
    std::vector<Record> rows; // the records after it; blank ones are left out
    // Lines that hold bytes the encoding cannot read (shown as U+FFFD), in file order.
    std::vector<std::size_t> unreadableLines;
};

// "3行目, 7行目 に UTF-8 として読めないバイトがあります（� で表示）" for the table's unreadable
// lines, the first few named; empty when there are none.
std::string unreadableNote(const Table& table);

// "4行目を見出しとして読みました。1〜3行目（1行目「2026年12月出荷分」）は注文ではないので読み
// 飛ばしました" when records stand above the heading; empty otherwise.
std::string headingNote(const Table& table);

// UTF-8 when the bytes are valid UTF-8 (a BOM says so outright); UTF-16 when a BOM says so, or
// when NUL bytes (which no text of the other encodings holds) stand mostly on one side of the
// byte pairs; EUC-JP when every byte above ASCII forms EUC-JP characters (at least eight of
// two bytes) and none is one Shift-JIS text always has (0x80-0xA0 leads); Shift-JIS otherwise.
// Throws CsvError, naming the encoding, for a file in UTF-32 or of NUL bytes that are no UTF-16:
// read as Shift-JIS it would be nothing but mojibake.
Encoding detectEncoding(std::string_view bytes);

// Tab when the first line holds more tabs than commas outside quotes, else comma.
char detectDelimiter(std::string_view utf8);

// Whether a record's cells are column headings.
using HeadingTest = std::function<bool(const std::vector<std::string>& cells)>;
// Records looked at for the heading: a title and a note above it, never a page of them.
inline constexpr std::size_t kHeadingSearch = 20;

// The whole file as a table. The heading is the first record that isHeading accepts, among the
// first kHeadingSearch; without one (or without isHeading) the first record that is not blank.
// A short record is padded with empty cells to the header's
// width. Throws CsvError for a quote that is never closed (taking the rest of the file as
// one field would swallow every later order without a word) and for a row or cell beyond
// kMaxCells or kMaxCellBytes. After a UTF-8 BOM, bytes that are not UTF-8 become U+FFFD, and
// so do unpaired surrogates of UTF-16. A record repeating the heading line (two exports
// pasted together) is no order and is left out.
Table readTable(std::string_view bytes, const HeadingTest& isHeading = {});

// A heading or cell as messages quote it: at most maxChars characters, longer ones cut with
// "…", line breaks shown as blanks, bytes that are not UTF-8 as U+FFFD.
std::string quoteForMessage(std::string_view text, std::size_t maxChars = 40);

// Encoding names as the dialog shows them.
std::string_view encodingName(Encoding e);

} // namespace batch
