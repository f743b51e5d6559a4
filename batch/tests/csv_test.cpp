// Order exports as shops and spreadsheets write them.
#include "batch/csv.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

using batch::Encoding;

namespace {

struct Quirk {
    const char* name;
    std::string bytes;
    Encoding encoding;
    char delimiter;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::size_t> lines; // where each row starts in the file
};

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

TEST(CsvRead, MessagesQuoteInputShortAndWhole) {
    EXPECT_EQ(batch::quoteForMessage("12時～14時"), "12時～14時");
    EXPECT_EQ(batch::quoteForMessage(std::string(50 << 20, 'x')), std::string(40, 'x') + "…");
    EXPECT_EQ(batch::quoteForMessage("あいうえおか", 5), "あいうえお…");
    EXPECT_EQ(batch::quoteForMessage("a\nb\xFF", 5), "a b\xEF\xBF\xBD");
}
