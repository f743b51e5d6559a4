/*
 * Reads an order export's bytes into a Table. First the encoding is settled: a BOM decides
 * outright, then a pattern of NUL bytes points to UTF-16, then UTF-8 validity, and the choice
 * between EUC-JP and Shift-JIS comes last. Everything except plain UTF-8 is decoded to UTF-8. The
 * delimiter comes from the first line, and records are split with quoting, each keeping the line
 * it starts on and whether it holds U+FFFD. The caller's heading test then picks the header
 * record; records above it are set aside and later repeats of it dropped. unreadableNote and
 * headingNote turn those side records into messages, and errors that refuse the whole file are
 * thrown as CsvError.
 */
#include "batch/csv.h"

#include "platform/codepage.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace batch {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kUtf32LeBom("\xFF\xFE\x00\x00", 4);
constexpr std::string_view kUtf32BeBom("\x00\x00\xFE\xFF", 4);
// A spreadsheet's own file chosen instead of its CSV: a zip archive (.xlsx, .ods) or an OLE
// compound file (.xls).
constexpr std::string_view kZip = "PK\x03\x04";
constexpr std::string_view kOle = "\xD0\xCF\x11\xE0";

// The UTF-8 bytes of U+FFFD; readTable looks for them in decoded text to mark unreadable lines.
const std::string_view kReplacement = "\xEF\xBF\xBD";

// UTF-16 as UTF-8; unpaired surrogates and a last odd byte become U+FFFD.
std::string fromUtf16(std::string_view b, bool littleEndian) {
    const auto unit = [&](std::size_t k) -> char32_t {
        const auto lo = static_cast<unsigned char>(b[littleEndian ? k : k + 1]);
        const auto hi = static_cast<unsigned char>(b[littleEndian ? k + 1 : k]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    std::string out;
    // A two-byte unit gives at most three UTF-8 bytes and a four-byte pair gives four, so half the
    // input times three covers the output.
    out.reserve(b.size() / 2 * 3);
    std::size_t i = 0;
    for (; i + 1 < b.size(); i += 2) {
        char32_t c = unit(i);
        // A high surrogate joins only with a low one right after it, and i + 3 < size makes sure
        // both bytes of that unit exist. Example: D83D then DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < b.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = U'\uFFFD';
        }
        utf8::append(out, c);
    }
    // With an odd byte count, the last byte is one the loop never read.
    if (i < b.size())
        out += kReplacement;
    return out;
}

// Whether the bytes read as EUC-JP and not as Shift-JIS: Japanese text in Shift-JIS has kana and
// common kanji on lead bytes 0x81-0x9F, which EUC-JP never uses but for 0x8E and 0x8F.
bool looksEucJp(std::string_view b) {
    std::size_t chars = 0;
    const auto in = [&](std::size_t k, unsigned lo, unsigned hi) {
        return k < b.size() && static_cast<unsigned char>(b[k]) >= lo &&
               static_cast<unsigned char>(b[k]) <= hi;
    };
    // Any byte that fits none of the EUC-JP forms ends the test at once with false, so Shift-JIS
    // text usually fails on its first kana or kanji.
    for (std::size_t i = 0; i < b.size();) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0x80) {
            ++i;
        } else if (c >= 0xA1 && c <= 0xFE && in(i + 1, 0xA1, 0xFE)) {
            i += 2, ++chars;
        } else if (c == 0x8E && in(i + 1, 0xA1, 0xDF)) {
            // Half-width kana are not counted, so a file holding only those still falls back to
            // Shift-JIS.
            i += 2;
        } else if (c == 0x8F && in(i + 1, 0xA1, 0xFE) && in(i + 2, 0xA1, 0xFE)) {
            i += 3, ++chars;
        } else {
            return false;
        }
    }
    // Fewer than eight two- or three-byte characters is too little evidence, and detectEncoding
    // then takes Shift-JIS.
    return chars >= 8;
}

// EUC-JP (with the NEC and IBM characters Windows adds) as UTF-8; a byte that is none becomes
// U+FFFD.
std::string fromEucJp(std::string_view b) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "EUC-JP-MS");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw CsvError("このファイルは EUC-JP で書かれていますが、このシステムでは読めません");
    // ASCII stays one byte and a two-byte character becomes at most three, so one and a half times
    // the input is a first guess; E2BIG doubles it.
    out.resize(b.size() * 3 / 2 + 16);
    char* inPtr = const_cast<char*>(b.data());
    std::size_t inLeft = b.size();
    std::size_t done = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + done;
        std::size_t outLeft = out.size() - done;
        // iconv moves inPtr and inLeft past what it converted, so done is recomputed from outLeft
        // after every call, failed or not.
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        done = out.size() - outLeft;
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // A byte that starts no character, or a character cut at the end.
        out.resize(std::max(out.size(), done + kReplacement.size() + 16));
        out.replace(done, kReplacement.size(), kReplacement);
        done += kReplacement.size();
        // Skipping a single byte lets conversion pick up again on the next one; a character cut at
        // the end is replaced byte by byte the same way.
        ++inPtr, --inLeft;
    }
    iconv_close(cd);
    out.resize(done);
    return out;
}

// Leading and trailing empty cells aside, whether a record repeats the heading line.
bool repeatsHeader(const std::vector<std::string>& cells, const std::vector<std::string>& header) {
    const auto used = [](const std::vector<std::string>& v) {
        std::size_t n = v.size();
        while (n > 0 && v[n - 1].empty())
            --n;
        return n;
    };
    // Trailing empty cells are dropped on both sides. A header that is all empty has n = 0 and
    // matches no record.
    const std::size_t n = used(header);
    return n > 0 && used(cells) == n &&
           std::equal(header.begin(), header.begin() + n, cells.begin());
}

bool blank(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const std::string& c) {
        // Only spaces and tabs count as blank. A lone empty line gives one empty cell, so it is
        // blank too.
        return c.find_first_not_of(" \t") == std::string::npos;
    });
}

} // namespace

std::string quoteForMessage(std::string_view text, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Checked before the next character is read, so "…" appears only when text remains: with
        // maxChars 3, "abcd" gives "abc…" and "abc" gives "abc".
        if (chars == maxChars) {
            out += "…";
            break;
        }
        char32_t c = utf8::next(text, i);
        // Line breaks and tabs become spaces so the quote stays on one line of a message.
        if (c == U'\n' || c == U'\r' || c == U'\t')
            c = U' ';
        utf8::append(out, c);
        ++chars;
    }
    return out;
}

std::string unreadableNote(const Table& table) {
    if (table.unreadableLines.empty())
        return {};
    std::string lines;
    // readTable records each line once and in file order. With seven lines, the first five are
    // named and " ほか 2 行" follows.
    for (std::size_t k = 0; k < table.unreadableLines.size() && k < 5; ++k)
        lines += (k ? "、" : "") + std::to_string(table.unreadableLines[k]) + "行目";
    if (table.unreadableLines.size() > 5)
        lines += " ほか " + std::to_string(table.unreadableLines.size() - 5) + " 行";
    std::string_view name = "UTF-8";
    if (table.encoding == Encoding::ShiftJis)
        name = "Shift-JIS";
    else if (table.encoding == Encoding::Utf16Le || table.encoding == Encoding::Utf16Be)
        name = "UTF-16";
    else if (table.encoding == Encoding::EucJp)
        name = "EUC-JP";
    return lines + "に " + std::string(name) + " として読めないバイトがあります（� で表示）";
}

std::string headingNote(const Table& table) {
    if (table.above.empty())
        return {};
    const std::size_t last = table.headerLine - 1;
    std::string lines = last == 1 ? "1行目" : "1〜" + std::to_string(last) + "行目";
    std::string shown;
    // At most two skipped records are shown, each by its nonblank cells joined with spaces.
    for (std::size_t k = 0; k < table.above.size() && k < 2; ++k) {
        std::string cells;
        for (const std::string& c : table.above[k].cells)
            if (c.find_first_not_of(" \t") != std::string::npos)
                cells += (cells.empty() ? "" : " ") + c;
        shown += (shown.empty() ? "" : "、") + std::to_string(table.above[k].line) + "行目「" +
                 quoteForMessage(cells) + "」";
    }
    return std::to_string(table.headerLine) + "行目を見出しとして読みました。" + lines + "（" +
           shown + (table.above.size() > 2 ? " ほか" : "") + "）は注文ではないので読み飛ばしました";
}

Encoding detectEncoding(std::string_view bytes) {
    if (bytes.starts_with(kBom))
        return Encoding::Utf8Bom;
    // The UTF-32 little-endian mark starts with the UTF-16 little-endian one, so this test has to
    // come first.
    if (bytes.starts_with(kUtf32LeBom) || bytes.starts_with(kUtf32BeBom))
        throw CsvError("このファイルは UTF-32 で書かれていて読めません。UTF-8 か Shift-JIS の "
                       "CSV として保存し直してください");
    if (bytes.starts_with(kUtf16LeBom))
        return Encoding::Utf16Le;
    if (bytes.starts_with(kUtf16BeBom))
        return Encoding::Utf16Be;
    if (bytes.starts_with(kZip) || bytes.starts_with(kOle))
        throw CsvError("このファイルは表計算ソフトのブック（.xlsx、.xls、.ods など）で、CSV "
                       "ではありません。表計算ソフトで CSV として保存してから開いてください");
    // UTF-16 without BOM: the delimiters, line ends and digits of an order export each put a
    // NUL byte beside them, all on the same side of the byte pairs.
    const std::size_t sample = std::min<std::size_t>(bytes.size(), 64 << 10);
    std::size_t even = 0, odd = 0;
    for (std::size_t i = 0; i < sample; ++i)
        if (bytes[i] == '\0')
            ++(i % 2 ? odd : even);
    // NULs must make up at least one byte in sixteen, and one side must hold four times as many as
    // the other. A mix of both counts as binary and is refused.
    if ((even + odd) * 16 >= sample && even + odd > 0) {
        if (odd >= 4 * even)
            return Encoding::Utf16Le;
        if (even >= 4 * odd)
            return Encoding::Utf16Be;
        throw CsvError("このファイルには文字でないバイト（NUL）が多く、UTF-8、Shift-JIS、"
                       "UTF-16 のどのテキストとしても読めません");
    }
    // Pure ASCII is valid UTF-8, so a file without any multibyte byte is read as UTF-8.
    if (utf8::isValid(bytes))
        return Encoding::Utf8;
    return looksEucJp(bytes) ? Encoding::EucJp : Encoding::ShiftJis;
}

char detectDelimiter(std::string_view text) {
    std::size_t tabs = 0, commas = 0;
    bool quoted = false;
    // Only the first record is looked at. A quote flips the state, so a doubled quote leaves it
    // unchanged and a line break inside quotes does not end the scan.
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == '\t')
            ++tabs;
        else if (!quoted && c == ',')
            ++commas;
    }
    // Ties, including a line with neither, go to the comma: "a\tb,c" reads as comma-separated.
    return tabs > commas ? '\t' : ',';
}

std::string_view encodingName(Encoding e) {
    switch (e) {
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Utf8Bom:
        return "UTF-8 (BOM)";
    case Encoding::ShiftJis:
        return "Shift-JIS";
    case Encoding::Utf16Le:
        return "UTF-16LE";
    case Encoding::Utf16Be:
        return "UTF-16BE";
    case Encoding::EucJp:
        return "EUC-JP";
    }
    // Reached only by a value outside the listed enumerators.
    return "";
}

Table readTable(std::string_view bytes, const HeadingTest& isHeading) {
    Table table;
    table.encoding = detectEncoding(bytes);
    std::string decoded;
    std::string_view text;
    if (table.encoding == Encoding::ShiftJis) {
        // Bytes that are not Shift-JIS either become U+FFFD, which no slip can hold: the row
        // is refused by name instead of the file being refused whole.
        decoded = cp932::toUtf8Lossy(bytes);
        text = decoded;
    } else if (table.encoding == Encoding::Utf16Le || table.encoding == Encoding::Utf16Be) {
        const bool le = table.encoding == Encoding::Utf16Le;
        const std::string_view bom = le ? kUtf16LeBom : kUtf16BeBom;
        // The BOM is stripped before decoding; UTF-16 guessed from NUL bytes has none.
        decoded = fromUtf16(bytes.starts_with(bom) ? bytes.substr(bom.size()) : bytes, le);
        text = decoded;
    } else if (table.encoding == Encoding::EucJp) {
        decoded = fromEucJp(bytes);
        text = decoded;
    } else if (table.encoding == Encoding::Utf8Bom) {
        // A BOM says UTF-8 outright, so bytes that are not are broken text, not Shift-JIS.
        decoded = utf8::withReplacement(bytes.substr(kBom.size()));
        text = decoded;
    } else {
        // Plain UTF-8 already passed detectEncoding's validity check, so the bytes are used as
        // they are.
        text = bytes;
    }
    table.delimiter = detectDelimiter(text);

    std::vector<Record> records;
    // A record carries the line it starts on. After a line break the next record opens with the
    // line already advanced, so a quoted field spanning lines does not shift later numbers.
    Record current{1, {}};
    std::string cell;
    std::size_t line = 1;
    std::size_t quoteLine = 0;
    bool quoted = false;
    bool cellStarted = false;
    const auto tooLong = [&] {
        throw CsvError(std::to_string(line) + "行目のセルが長すぎます（" +
                       std::to_string(kMaxCellBytes) + " バイトまで）。ファイルを確認してください");
    };
    const auto endCell = [&] {
        if (cell.size() > kMaxCellBytes)
            tooLong();
        if (current.cells.size() == kMaxCells)
            throw CsvError(std::to_string(current.line) + "行目の列が多すぎます（" +
                           std::to_string(kMaxCells) + " 列まで）。ファイルを確認してください");
        current.cells.push_back(std::move(cell));
        cell.clear();
        cellStarted = false;
    };
    const auto endRecord = [&] {
        endCell();
        if (!blank(current.cells))
            records.push_back(std::move(current));
        current = Record{line, {}};
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Checked on every byte so an endless cell is refused while it grows, not only when it
        // ends.
        if (cell.size() > kMaxCellBytes)
            tooLong();
        // This check comes before the quote handling, so a replacement character inside or outside
        // quotes marks the record and its line. A line is pushed once however many it holds.
        if (c == kReplacement[0] && text.substr(i, kReplacement.size()) == kReplacement) {
            current.unreadable = true;
            if (table.unreadableLines.empty() || table.unreadableLines.back() != line)
                table.unreadableLines.push_back(line);
        }
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A line break inside quotes is part of the field, written as LF.
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    continue;
                if (c == '\n' || c == '\r') {
                    ++line;
                    cell += '\n';
                } else {
                    cell += c;
                }
            }
        } else if (c == '"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
            quoteLine = line;
        } else if (c == table.delimiter) {
            endCell();
        } else if (c == '\r' || c == '\n') {
            // CRLF, a lone CR and a lone LF each end a record once.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++line;
            endRecord();
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    // An open quote at the end would have swallowed the rest of the file into one cell, so the
    // whole read is refused, naming the line where the quote opened.
    if (quoted)
        throw CsvError(std::to_string(quoteLine) +
                       "行目で始まる引用符 \" が閉じられていません。ファイルを確認してください");
    // A last line without a line break still ends its record. Text that ends with a line break
    // leaves current empty and adds nothing.
    if (cellStarted || !current.cells.empty())
        endRecord();

    if (records.empty())
        return table;
    // When no test is given, or no record within the first kHeadingSearch passes it, the first
    // record is the heading.
    std::size_t heading = 0;
    if (isHeading)
        for (std::size_t r = 0; r < records.size() && r < kHeadingSearch; ++r)
            if (isHeading(records[r].cells)) {
                heading = r;
                break;
            }
    for (std::size_t r = 0; r < heading; ++r)
        table.above.push_back(std::move(records[r]));
    table.header = std::move(records[heading].cells);
    table.headerLine = records[heading].line;
    for (std::size_t r = heading + 1; r < records.size(); ++r) {
        Record& rec = records[r];
        // A heading line repeated further down, as in exports joined into one file, is dropped
        // instead of being read as an order.
        if (repeatsHeader(rec.cells, table.header))
            continue;
        // Short rows are padded with empty cells so each heading column can be indexed; longer
        // rows keep their extra cells.
        if (rec.cells.size() < table.header.size())
            rec.cells.resize(table.header.size());
        table.rows.push_back(std::move(rec));
    }
    return table;
}

} // namespace batch
