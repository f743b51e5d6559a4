// Order exports as shops and spreadsheets write them.
#include "batch/csv.h"

#include "platform/codepage.h"
#include "platform/utf8.h"

#include <gtest/gtest.h>

using batch::Encoding;

namespace {

// Describes one reader case: the file's bytes, the encoding and delimiter readTable should detect,
// the header, and the data rows as UTF-8 cells. It also gives, for each row, the file line it
// starts on, counted from 1.
struct Quirk {
    const char* name;
    std::string bytes;
    Encoding encoding;
    char delimiter;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    // Because these are file lines, a quoted line break or skipped blank lines raise the numbers
    // of every later row.
    std::vector<std::size_t> lines; // where each row starts in the file
};

// Writes test text as code page 932 bytes, so the Shift-JIS cases stay readable in the source.
std::string sjis(const char* utf8) {
    return cp932::fromUtf8(utf8);
}

const Quirk kQuirks[] = {
    {"UTF-8, LF",
     "郵便番号,氏名\n100-0001,山田\n",
     Encoding::Utf8,
     ',',
     {"郵便番号", "氏名"},
     {{"100-0001", "山田"}},
     {2}},
    {"UTF-8 with BOM, CR LF",
     "\xEF\xBB\xBF郵便番号,氏名\r\n100-0001,山田\r\n200-0002,佐藤\r\n",
     Encoding::Utf8Bom,
     ',',
     {"郵便番号", "氏名"},
     {{"100-0001", "山田"}, {"200-0002", "佐藤"}},
     {2, 3}},
    {"Shift-JIS, CR LF, half-width katakana",
     sjis("郵便番号,氏名\r\n100-0001,ﾔﾏﾀﾞ\r\n"),
     Encoding::ShiftJis,
     ',',
     {"郵便番号", "氏名"},
     {{"100-0001", "ﾔﾏﾀﾞ"}},
     {2}},
    {"quotes: delimiter, doubled quote, line break inside",
     "住所,氏名\n\"東京都千代田区1-1\r\nABCビル\",\"山田 \"\"太郎\"\"\"\n\"a,b\",c\n",
     Encoding::Utf8,
     ',',
     {"住所", "氏名"},
     {{"東京都千代田区1-1\nABCビル", "山田 \"太郎\""}, {"a,b", "c"}},
     {2, 4}},
    {"empty lines and blank records, no line end at the end",
     "a,b\n\n1,2\n,\n \t, \n3,4",
     Encoding::Utf8,
     ',',
     {"a", "b"},
     {{"1", "2"}, {"3", "4"}},
     {3, 6}},
    {"short row padded, long row kept",
     "a,b,c\n1\n1,2,3,4\n",
     Encoding::Utf8,
     ',',
     {"a", "b", "c"},
     {{"1", "", ""}, {"1", "2", "3", "4"}},
     {2, 3}},
    {"TSV, Shift-JIS, commas inside cells",
     sjis("住所\t氏名\r\n東京都1,2\t\"山田\t太郎\"\r\n"),
     Encoding::ShiftJis,
     '\t',
     {"住所", "氏名"},
     {{"東京都1,2", "山田\t太郎"}},
     {2}},
    {"empty quoted cells",
     "a,b,c\n\"\",x,\"\"\n",
     Encoding::Utf8,
     ',',
     {"a", "b", "c"},
     {{"", "x", ""}},
     {2}},
    {"only a header", "a,b\r\n", Encoding::Utf8, ',', {"a", "b"}, {}, {}},
};

} // namespace

// ASSERT_EQ on the row count returns from the whole test, so a wrong count in one case skips all
// later cases. SCOPED_TRACE names the case in each failure.
TEST(CsvRead, Quirks) {
    for (const Quirk& q : kQuirks) {
        SCOPED_TRACE(q.name);
        const batch::Table t = batch::readTable(q.bytes);
        EXPECT_EQ(t.encoding, q.encoding);
        EXPECT_EQ(t.delimiter, q.delimiter);
        EXPECT_EQ(t.header, q.header);
        ASSERT_EQ(t.rows.size(), q.rows.size());
        for (std::size_t i = 0; i < q.rows.size(); ++i) {
            EXPECT_EQ(t.rows[i].cells, q.rows[i]) << "row " << i;
            EXPECT_EQ(t.rows[i].line, q.lines[i]) << "row " << i;
        }
    }
}

TEST(CsvRead, ShiftJisThatIsNotValidUtf8IsDetectedEvenWhenShort) {
    // Two-byte Shift-JIS characters whose bytes could start UTF-8 sequences.
    for (const char* text : {"氏名\n鈴木\n", "ア\n", "表示\n", "ｱ"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(batch::detectEncoding(sjis(text)), Encoding::ShiftJis);
    }
    // Plain ASCII is valid UTF-8 and is reported as Utf8.
    EXPECT_EQ(batch::detectEncoding("plain ascii"), Encoding::Utf8);
}

TEST(CsvRead, AQuoteNeverClosedIsRefusedNamingItsLine) {
    try {
        batch::readTable("a,b\n1,2\n\"3,4\n5,6\n");
        FAIL() << "no error";
    } catch (const batch::CsvError& e) {
        EXPECT_NE(std::string(e.what()).find("3行目"), std::string::npos) << e.what();
    }
}

// kMaxCells bounds the cells in a row and kMaxCellBytes the bytes in a cell. Going one over either
// limit fails the whole read, naming the row's line and the limit in a short message.
TEST(CsvRead, RowsAndCellsBeyondWhatASlipHoldsAreRefusedWithTheirLine) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* said;
    };
    const std::string wide = "a,b\n1,2\n" + std::string(batch::kMaxCells, ',') + "\n";
    const std::string longCell =
        "a,b\n1,2\n3,\"" + std::string(batch::kMaxCellBytes + 1, 'x') + "\"\n";
    const Case cases[] = {
        {"one cell too many", wide, "3行目の列が多すぎます（1000 列まで）"},
        {"a quoted cell one byte too long", longCell,
         "3行目のセルが長すぎます（65536 バイトまで）"},
        {"an unquoted cell at the end of the file",
         "a\n" + std::string(batch::kMaxCellBytes + 1, 'y'), "2行目のセルが長すぎます"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            batch::readTable(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const batch::CsvError& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
            EXPECT_LT(std::string(e.what()).size(), 200u); // the cell is not quoted whole
        }
    }
    // Exactly at the bounds is read.
    const std::string most = "a\n1" + std::string(batch::kMaxCells - 1, ',') + "\n\"" +
                             std::string(batch::kMaxCellBytes, 'z') + "\"\n";
    const batch::Table t = batch::readTable(most);
    EXPECT_EQ(t.rows.at(0).cells.size(), batch::kMaxCells);
    EXPECT_EQ(t.rows.at(1).cells.at(0).size(), batch::kMaxCellBytes);
}

TEST(CsvRead, BytesThatAreNotUtf8AfterABomAreReplacedAndTheirLinesNamed) {
    const batch::Table t = batch::readTable(
        "\xEF\xBB\xBF氏名,郵便番号\r\n山田,100-0001\r\n\"\xE5\xB1\r\n\",\xFF\r\n鈴木,2\r\n");
    EXPECT_EQ(t.encoding, Encoding::Utf8Bom);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[1].cells,
              (std::vector<std::string>{"\xEF\xBF\xBD\xEF\xBF\xBD\n", "\xEF\xBF\xBD"}));
    EXPECT_FALSE(t.rows[0].unreadable);
    EXPECT_TRUE(t.rows[1].unreadable);
    EXPECT_FALSE(t.rows[2].unreadable);
    EXPECT_EQ(t.unreadableLines, (std::vector<std::size_t>{3, 4}));
    EXPECT_EQ(batch::unreadableNote(t),
              "3行目、4行目に UTF-8 として読めないバイトがあります（� で表示）");
    // Shift-JIS bytes that are no character are named alike.
    const batch::Table s = batch::readTable(sjis("氏名\r\n山田") + "\x85\x40\r\n");
    EXPECT_EQ(s.unreadableLines, (std::vector<std::size_t>{2}));
}

// The default limit keeps 40 characters here and marks the cut with "…". A given limit counts
// characters, not bytes, so five kana survive. A line break becomes a space, and a bad byte is
// replaced.
TEST(CsvRead, MessagesQuoteInputShortAndWhole) {
    EXPECT_EQ(batch::quoteForMessage("12時～14時"), "12時～14時");
    EXPECT_EQ(batch::quoteForMessage(std::string(50 << 20, 'x')), std::string(40, 'x') + "…");
    EXPECT_EQ(batch::quoteForMessage("あいうえおか", 5), "あいうえお…");
    EXPECT_EQ(batch::quoteForMessage("a\nb\xFF", 5), "a b\xEF\xBF\xBD");
}

namespace {

// UTF-8 text as UTF-16 bytes, as a spreadsheet's "Unicode text" writes it.
std::string utf16(std::string_view utf8, bool littleEndian, bool bom) {
    std::string out;
    // put writes one 16-bit unit in the chosen byte order.
    const auto put = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
    };
    if (bom)
        put(0xFEFF);
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = utf8::next(utf8, i);
        // A character beyond the BMP becomes a surrogate pair. For example, for U+20BB7, c -
        // 0x10000 is 0x10BB7, which gives 0xD800 + 0x42 = 0xD842 and 0xDC00 + 0x3B7 = 0xDFB7.
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

} // namespace

TEST(CsvRead, Utf16WithAndWithoutBomIsReadAsText) {
    // Kanji only in a cell, NEC extension characters and a character beyond the BMP.
    const std::string text = "お届け先郵便番号\tお届け先氏名\t備考\r\n"
                             "060-0001\t㈱髙橋\t\"a\tb\"\r\n"
                             "530-0001\t﨑山①\t𠮷\r\n"
                             "\t\t\r\n"
                             "100-0005\t鈴木\t"; // a last line without its end
    struct Case {
        const char* name;
        bool le, bom;
        Encoding encoding;
    };
    for (const Case& c : {Case{"LE with BOM", true, true, Encoding::Utf16Le},
                          Case{"LE without BOM", true, false, Encoding::Utf16Le},
                          Case{"BE with BOM", false, true, Encoding::Utf16Be},
                          Case{"BE without BOM", false, false, Encoding::Utf16Be}}) {
        SCOPED_TRACE(c.name);
        const batch::Table t = batch::readTable(utf16(text, c.le, c.bom));
        EXPECT_EQ(t.encoding, c.encoding);
        EXPECT_EQ(t.delimiter, '\t');
        EXPECT_EQ(t.header, (std::vector<std::string>{"お届け先郵便番号", "お届け先氏名", "備考"}));
        ASSERT_EQ(t.rows.size(), 3u);
        EXPECT_EQ(t.rows[0].cells, (std::vector<std::string>{"060-0001", "㈱髙橋", "a\tb"}));
        EXPECT_EQ(t.rows[1].cells, (std::vector<std::string>{"530-0001", "﨑山①", "𠮷"}));
        EXPECT_EQ(t.rows[2].cells, (std::vector<std::string>{"100-0005", "鈴木", ""}));
        EXPECT_EQ(t.rows[2].line, 5u);
        EXPECT_TRUE(t.unreadableLines.empty());
    }
    // An unpaired surrogate is named like any byte the encoding cannot read.
    const batch::Table t = batch::readTable(utf16("a\tb\r\n1\t2\r\n", true, true) +
                                            std::string("\x00\xD8\r\0\n\0", 6));
    EXPECT_EQ(t.unreadableLines, (std::vector<std::size_t>{3}));
    EXPECT_NE(batch::unreadableNote(t).find("UTF-16 として読めない"), std::string::npos);
}

// Each input begins like a kind of file this reader does not read as text, and the CsvError
// message names the kind it found.
TEST(CsvRead, FilesOfNoEncodingReadHereAreRefusedNamingWhatTheyAre) {
    const struct {
        const char* name;
        std::string bytes;
        const char* said;
    } cases[] = {
        {"UTF-32 with BOM", std::string("\xFF\xFE\0\0a\0\0\0", 8), "UTF-32"},
        {"a workbook", "PK\x03\x04\x14\0\x06\0", "ブック"},
        {"an old workbook", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "ブック"},
        {"NUL bytes on both sides", std::string("a\0\0b,\0\0c\n\0\0", 12), "NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            batch::readTable(c.bytes);
            ADD_FAILURE() << "read as text";
        } catch (const batch::CsvError& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
    }
}

// A row equal to the header, even with trailing empty cells, is dropped as a repeated heading; a
// row that matches it only in part stays an order.
TEST(CsvRead, AHeadingLineRepeatedInsideTheFileIsNoOrder) {
    // Two exports pasted together, the second heading with a spreadsheet's empty columns.
    const batch::Table t =
        batch::readTable("郵便番号,氏名\r\n100-0005,山田\r\n郵便番号,氏名,,\r\n530-0001,鈴木\r\n"
                         "郵便番号,鈴木\r\n");
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].line, 2u);
    EXPECT_EQ(t.rows[1].line, 4u);
    EXPECT_EQ(t.rows[2].cells, (std::vector<std::string>{"郵便番号", "鈴木"}));
}

TEST(CsvRead, EucJpFromUnixSystemsIsReadAndShiftJisIsNotTakenForIt) {
    // "お届け先郵便番号,お届け先氏名 / 100-0005,山田① / 060-0001,ｱｲｳ / 1,髙﨑" in EUC-JP with the
    // NEC and IBM characters, as back offices on Unix write it.
    const std::string euc =
        "\xA4\xAA\xC6\xCF\xA4\xB1\xC0\xE8\xCD\xB9\xCA\xD8\xC8\xD6\xB9\xE6,\xA4\xAA\xC6\xCF\xA4\xB1"
        "\xC0\xE8\xBB\xE1\xCC\xBE\r\n100-0005,\xBB\xB3\xC5\xC4\xAD\xA1\r\n060-0001,\x8E\xB1\x8E\xB2"
        "\x8E\xB3\r\n1,\x8F\xF4\xFB\x8F\xF4\xBD\r\n";
    // Detection must choose EucJp, decode the extension and half-width characters, and flag no
    // line.
    const batch::Table t = batch::readTable(euc);
    EXPECT_EQ(t.encoding, Encoding::EucJp);
    EXPECT_EQ(t.header, (std::vector<std::string>{"お届け先郵便番号", "お届け先氏名"}));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].cells[1], "山田①");
    EXPECT_EQ(t.rows[1].cells[1], "ｱｲｳ");
    EXPECT_EQ(t.rows[2].cells[1], "髙﨑");
    EXPECT_TRUE(t.unreadableLines.empty());
    // Shift-JIS text, half-width katakana in pairs included, stays Shift-JIS.
    for (const char* text : {"お届け先郵便番号,氏名\r\n100-0005,山田\r\n",
                             "ﾔﾏﾀﾞ,ﾀﾛｳ,ﾊﾅｺ,ｽｽﾞｷ\r\nｲﾁﾛｳ,ｼﾞﾛｳ\r\n", "髙橋,﨑山,①\r\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(batch::detectEncoding(sjis(text)), Encoding::ShiftJis);
    }
}
