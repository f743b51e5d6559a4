#include "batch/csv.h"

#include "platform/codepage.h"

#include <algorithm>

namespace batch {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            n = 1, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2, cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3, cp = b & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms and surrogates are not UTF-8; Shift-JIS often looks like them.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

bool blank(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const std::string& c) {
        return c.find_first_not_of(" \t") == std::string::npos;
    });
}

} // namespace

Encoding detectEncoding(std::string_view bytes) {
    if (bytes.starts_with(kBom))
        return Encoding::Utf8Bom;
    return validUtf8(bytes) ? Encoding::Utf8 : Encoding::ShiftJis;
}

char detectDelimiter(std::string_view text) {
    std::size_t tabs = 0, commas = 0;
    bool quoted = false;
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
    }
    return "";
}

Table readTable(std::string_view bytes) {
    Table table;
    table.encoding = detectEncoding(bytes);
    std::string decoded;
    std::string_view text;
    if (table.encoding == Encoding::ShiftJis) {
        // Bytes that are not Shift-JIS either become U+FFFD, which no slip can hold: the row
        // is refused by name instead of the file being refused whole.
        decoded = cp932::toUtf8Lossy(bytes);
        text = decoded;
    } else {
        text = bytes.substr(table.encoding == Encoding::Utf8Bom ? kBom.size() : 0);
    }
    table.delimiter = detectDelimiter(text);

    std::vector<Record> records;
    Record current{1, {}};
    std::string cell;
    std::size_t line = 1;
    std::size_t quoteLine = 0;
    bool quoted = false;
    bool cellStarted = false;
    const auto endCell = [&] {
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
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++line;
            endRecord();
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    if (quoted)
        throw CsvError(std::to_string(quoteLine) +
                       "行目で始まる引用符 \" が閉じられていません。ファイルを確認してください");
    if (cellStarted || !current.cells.empty())
        endRecord();

    if (records.empty())
        return table;
    table.header = std::move(records.front().cells);
    for (std::size_t r = 1; r < records.size(); ++r) {
        Record& rec = records[r];
        if (rec.cells.size() < table.header.size())
            rec.cells.resize(table.header.size());
        table.rows.push_back(std::move(rec));
    }
    return table;
}

} // namespace batch
