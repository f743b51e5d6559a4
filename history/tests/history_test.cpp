/*
 * Tests the history store and the tracking-number helpers: the check-digit rule and its printed
 * form, a full slip surviving a round trip through the SQLite file, text and date-range search,
 * the merged recipient book with pinning and hiding, notes, tracking and removal, the tracking CSV
 * in two encodings, and how opening treats damaged, foreign, newer or locked files. Each test
 * makes its own TempFolder, so no two tests share a history file. The test literals are UTF-8
 * while slip fields hold CP932 bytes, so values go through sj before they are stored and through
 * cp932::toUtf8 before they are compared as text. Closing and reopening a store shows that data
 * reached the file.
 */
#include "history/store.h"
#include "history/tracking.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using history::Query;
using history::SlipRecord;

namespace {

// Makes a unique directory under the system temp folder when constructed and removes it, with
// everything in it, when destroyed.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "mivo-history-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX inside the buffer it is given, so the pattern has
        // to live in a modifiable std::string.
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// Slip fields hold CP932 bytes, so the UTF-8 test literals are converted first; assertions on
// stored fields then compare the same bytes.
std::string sj(const char* utf8) {
    return cp932::fromUtf8(utf8);
}

// Only the recipient's name, postal code, first address line and phone are set, and printedAt
// defaults to 0. Every other slip field keeps its default; the CSV test depends on this for the
// slip date.
SlipRecord slipTo(const char* name, const char* zip, const char* add1, const char* tel,
                  history::TimeMs at = 0) {
    SlipRecord r;
    r.printedAt = at;
    r.printer = "PDF";
    r.slip.Edit_Custo1 = sj(name);
    r.slip.Edit_Zip = sj(zip);
    r.slip.Edit_Add1 = sj(add1);
    r.slip.Edit_tel = sj(tel);
    return r;
}

// A query filtered by text alone, with every other filter left at its default.
Query text(const char* t) {
    Query q;
    q.text = t;
    return q;
}

// Either end may be nullopt, which leaves that side open. The search test shows that from is
// inclusive and to is exclusive.
Query range(std::optional<history::TimeMs> from, std::optional<history::TimeMs> to) {
    Query q;
    q.from = from;
    q.to = to;
    return q;
}

// Names the desk that gets stamped on each record, and sets how many milliseconds a write waits
// for a lock held elsewhere before failing.
history::OpenOptions desk(const char* name, int busyWaitMs = 300) {
    history::OpenOptions o;
    o.desk = name;
    o.busyWaitMs = busyWaitMs;
    return o;
}

// record takes a vector and writes id, uid and desk back into its elements. Those values are lost
// here, so callers that need the id look it up again through list.
void recordOne(history::HistoryStore& store, SlipRecord r) {
    std::vector<SlipRecord> one{std::move(r)};
    store.record(one);
}

// Reads the bytes in binary mode, so CRLF line ends and damaged database pages compare exactly.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// trackingDigits strips hyphens and blanks and turns full-width digits into ASCII digits.
// checkTracking then returns an empty string for a valid number and a message otherwise. A valid
// number has 11 or 12 digits, and its last digit equals the preceding digits mod 7; for example
// 12345678901 mod 7 = 3 gives 123456789013.
TEST(Tracking, CheckDigitRule) {
    struct Case {
        const char* typed;
        bool valid;
    };
    const Case cases[] = {
        {"12345678903", true},              // 1234567890 mod 7 = 3
        {"123456789013", true},             // 12345678901 mod 7 = 3
        {"999999999994", true},             // the largest body
        {"00000000000", true},              // 0 mod 7 = 0
        {"1234-5678-9013", true},           // as printed
        {"１２３４５６７８９０１３", true}, // full-width, as an input method types it
        {"1234 5678 9013", true},           // blanks between groups
        {"123456789012", false},            // last digit wrong
        {"12345678904", false},
        {"1234567893", false},    // 10 digits
        {"1234567890133", false}, // 13 digits
        {"12345678901A", false},  // a letter
        {"", false},
    };
    for (const Case& c : cases) {
        const std::string digits = history::trackingDigits(c.typed);
        // An empty message means valid. The typed input is streamed so a failure shows which case
        // broke.
        EXPECT_EQ(history::checkTracking(digits).empty(), c.valid) << c.typed;
    }
    // Twelve digits are grouped 4-4-4 with hyphens, which is the printed form the case list shows
    // trackingDigits accepting.
    EXPECT_EQ(history::formatTracking("123456789013"), "1234-5678-9013");
}

TEST(HistoryStore, KeepsTheWholeSlipAndItsSource) {
    TempFolder dir;
    // The desk name given here should come back on the record after it is reopened.
    auto store = history::openSqliteHistory(dir.path, desk("desk-1"));
    SlipRecord r = slipTo("山田 太郎", "123-4567", "東京都千代田区丸の内1-1", "03-1234-5678");
    slip::SlipEntry& s = r.slip;
    s.Edit_Add2 = sj("丸の内ビル 5F");
    s.Edit_My = sj("送り主商店");
    s.CheckBox_My = false;
    s.Edit_G1 = sj("りんご");
    s.Edit_G3 = sj("ワレモノ");
    // A year/month/day chrono date. Together with CheckBox_Date_1 = false, it checks that a date
    // survives even while its checkbox is off.
    s.DateTimePicker_1 = std::chrono::year{2026} / 12 / 13;
    s.CheckBox_Date_1 = false;
    s.Edit_de_date1 = "12";
    s.Edit_de_date2 = "24";
    s.CheckBox_t72 = s.CheckBox_t77 = true;
    s.CheckBox_n2 = true;
    // A full-width space and half-width katakana check that CP932 bytes outside ASCII come back
    // unchanged.
    s.ComboBox_SEL = sj("元払い(B)　ﾕ00712");
    s.ComboBox_SELIndex = 0;
    s.ComboBox_FontSize = 2;
    // The Label_ fields are strings, so a negative offset such as "-12" must come back as the same
    // text.
    s.Label_Prn_Top = "-12";
    s.Label_Prn_Left = "7";
    s.Label_dpix = "360";
    s.Label_dpiy = "180";
    r.source = history::Source::CsvImport;
    r.sourceFile = "/home/shop/注文.csv";
    r.orderNumber = "ORD-1001";
    r.jobId = 42;
    // Copied into a vector because record fills in id, uid and desk on the elements. r itself
    // stays without an id.
    std::vector<SlipRecord> job{r};
    store->record(job);
    // record must give each slip a positive id, a 32-character uid and the desk from the open
    // options.
    ASSERT_GT(job[0].id, 0);
    EXPECT_EQ(job[0].uid.size(), 32u);
    EXPECT_EQ(job[0].desk, "desk-1");

    // Reopened: the record is on disk, not in the object.
    store.reset();
    // Reopened without desk options, so the desk checked below must have been read from the file.
    store = history::openSqliteHistory(dir.path);
    const std::optional<SlipRecord> back = store->get(job[0].id);
    ASSERT_TRUE(back);
    const slip::SlipEntry& b = back->slip;
    EXPECT_EQ(b.Edit_Custo1, s.Edit_Custo1);
    EXPECT_EQ(b.Edit_Add2, s.Edit_Add2);
    EXPECT_EQ(b.Edit_My, s.Edit_My);
    EXPECT_FALSE(b.CheckBox_My);
    EXPECT_EQ(b.Edit_G3, s.Edit_G3);
    EXPECT_EQ(b.DateTimePicker_1, s.DateTimePicker_1);
    EXPECT_FALSE(b.CheckBox_Date_1);
    EXPECT_EQ(b.Edit_de_date2, "24");
    EXPECT_TRUE(b.CheckBox_t72 && b.CheckBox_t77);
    // Checkboxes that were never set must still read false, so setting their neighbours leaks into
    // no other field.
    EXPECT_FALSE(b.CheckBox_t71 || b.CheckBox_t1);
    EXPECT_TRUE(b.CheckBox_n2 && !b.CheckBox_n1);
    EXPECT_EQ(b.ComboBox_SEL, s.ComboBox_SEL);
    EXPECT_EQ(b.ComboBox_FontSize, 2);
    EXPECT_EQ(b.Label_Prn_Top, "-12");
    EXPECT_EQ(b.Label_dpiy, "180");
    EXPECT_EQ(back->source, history::Source::CsvImport);
    EXPECT_EQ(back->sourceFile, r.sourceFile);
    EXPECT_EQ(back->orderNumber, "ORD-1001");
    EXPECT_EQ(back->jobId, 42);
    EXPECT_EQ(back->desk, "desk-1");
    EXPECT_EQ(back->uid, job[0].uid);
}

TEST(HistoryStore, SearchesEveryKindOfText) {
    TempFolder dir;
    auto store = history::openSqliteHistory(dir.path);
    SlipRecord a = slipTo("山田 太郎", "123-4567", "東京都千代田区丸の内1-1", "03-1234-5678", 1000);
    a.orderNumber = "ORD-1001";
    SlipRecord b =
        slipTo("ＡＢＣ商事　佐藤", "987-6543", "大阪府大阪市北区梅田2", "06(6111)2222", 2000);
    b.orderNumber = "ORD-2002";
    recordOne(*store, a);
    recordOne(*store, b);
    // list returns the newest first. b was printed at 2000 and a at 1000, so front() is b.
    const std::int64_t idB = store->list({}).front().id;
    // setTracking returns true only when a slip with that id exists. The hyphenated query below
    // then finds b by this number.
    ASSERT_TRUE(store->setTracking(idB, "999999999994"));

    struct Case {
        const char* query;
        std::vector<std::string> names; // newest first
    };
    const Case cases[] = {
        {"山田", {"山田 太郎"}},
        {"山田太郎", {"山田 太郎"}},          // blanks ignored
        {"12345678", {"山田 太郎"}},          // phone digits without hyphens
        {"0661112222", {"ＡＢＣ商事　佐藤"}}, // 06(6111)2222 by its digits
        {"1234567", {"山田 太郎"}},           // postal code without hyphen
        {"〒123-4567", {"山田 太郎"}},
        {"ord-2002", {"ＡＢＣ商事　佐藤"}}, // order number, any case
        {"9999-9999-9994", {"ＡＢＣ商事　佐藤"}},
        {"abc", {"ＡＢＣ商事　佐藤"}},       // full-width letters
        {"梅田 佐藤", {"ＡＢＣ商事　佐藤"}}, // every word must match
        {"区", {"ＡＢＣ商事　佐藤", "山田 太郎"}},
        {"名古屋", {}},
    };
    // Every case expects the slips whose name, address, phone, postal code, order number or
    // tracking number contains all the words, compared without blanks, hyphens or case, and with
    // full-width letters treated like ASCII.
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const SlipRecord& r : store->list(text(c.query)))
            names.push_back(cp932::toUtf8(r.slip.Edit_Custo1));
        EXPECT_EQ(names, c.names) << c.query;
    }

    // Date range: [from, to)
    EXPECT_EQ(store->list(range(1500, std::nullopt)).size(), 1u);
    EXPECT_EQ(store->list(range(std::nullopt, 1500)).size(), 1u);
    EXPECT_EQ(store->list(range(1000, 2000)).size(), 1u);
}

// A search pasted from a long text: thousands of words, each held by one slip's note, among
// them a quote and a backslash.
TEST(HistoryStore, ASearchOfThousandsOfWordsRuns) {
    TempFolder dir;
    auto store = history::openSqliteHistory(dir.path);
    SlipRecord a = slipTo("山田 太郎", "123-4567", "東京都千代田区丸の内1-1", "03-1234-5678");
    // A fixed-seed linear congruential sequence gives the same 6000 letters on every run. Bits 16
    // and up, mod 26, pick each letter.
    unsigned x = 1;
    for (int i = 0; i < 6000; ++i) {
        x = x * 1103515245u + 12345u;
        a.note += static_cast<char>('a' + (x >> 16) % 26);
    }
    // The quote and backslash check that characters with special meaning in quoted text still
    // match as plain characters.
    a.note += "q\"u\\o";
    std::string words = "q\"u\\o";
    // Six-letter windows at every even offset give 2998 words, plus the quoted one, making 2999.
    // Each is a substring of a's note alone.
    for (std::size_t i = 0; i + 6 <= 6000; i += 2)
        words += " " + a.note.substr(i, 6);
    recordOne(*store, a);
    recordOne(*store, slipTo("鈴木 花子", "987-6543", "大阪府大阪市北区梅田2", "06-1111-2222"));

    Query q;
    q.text = words;
    // Every word must match. list and recipients both apply the same filter, so each returns only
    // a's slip or recipient.
    ASSERT_EQ(store->list(q).size(), 1u);
    EXPECT_EQ(store->recipients(q).size(), 1u);
    // One word that no slip holds makes both results empty, however many other words match.
    q.text = words + " 名古屋";
    EXPECT_TRUE(store->list(q).empty());
    EXPECT_TRUE(store->recipients(q).empty());
}

// Slips merge into one recipient when name, postal code and address agree once blanks and the
// postal hyphen are ignored. A different phone does not split them, but a different address does.
TEST(HistoryStore, AddressBookMergesTheSameRecipient) {
    TempFolder dir;
    auto store = history::openSqliteHistory(dir.path);
    recordOne(*store, slipTo("山田 太郎", "123-4567", "東京都千代田区丸の内1-1", "03-1", 1000));
    // The same person written with other blanks and a postal code without hyphen.
    recordOne(*store, slipTo("山田　太郎", "1234567", "東京都千代田区 丸の内1-1", "03-2", 3000));
    // Same name, other address: another entry.
    recordOne(*store, slipTo("山田 太郎", "123-4567", "東京都千代田区丸の内2-2", "03-3", 2000));
    recordOne(*store, slipTo("佐藤 花子", "987-6543", "大阪府大阪市北区梅田2", "06-1", 500));

    // Ordered by latest use: the merged entry (lastAt 3000, count 2), then the 2000 slip, then the
    // 500 one.
    std::vector<history::Recipient> book = store->recipients({});
    ASSERT_EQ(book.size(), 3u);
    EXPECT_EQ(book[0].count, 2);
    EXPECT_EQ(book[0].lastAt, 3000);
    // The merged entry shows the fields of its newest slip, so the phone is 03-2 and not 03-1.
    EXPECT_EQ(book[0].latest.Edit_tel, "03-2"); // the latest slip's fields
    EXPECT_EQ(book[1].count, 1);
    EXPECT_EQ(book[2].latest.Edit_Custo1, sj("佐藤 花子"));

    // Pinned first; hidden left out unless asked for.
    store->markRecipient(book[2].key, true, false);
    store->markRecipient(book[1].key, false, true);
    book = store->recipients({});
    // The hidden entry is left out and the pinned one moves to the front, ahead of newer entries.
    ASSERT_EQ(book.size(), 2u);
    EXPECT_TRUE(book[0].pinned);
    EXPECT_EQ(book[0].latest.Edit_Custo1, sj("佐藤 花子"));
    Query all;
    all.withHidden = true;
    EXPECT_EQ(store->recipients(all).size(), 3u);
    // The text filter narrows the recipient book as well.
    EXPECT_EQ(store->recipients(text("大阪")).size(), 1u);
}

TEST(HistoryStore, TrackingNoteAndDelete) {
    TempFolder dir;
    auto store = history::openSqliteHistory(dir.path);
    recordOne(*store, slipTo("山田 太郎", "123-4567", "東京都", "03", 1000));
    const std::int64_t id = store->list({}).front().id;
    EXPECT_TRUE(store->setNote(id, "再送分"));
    EXPECT_TRUE(store->setTracking(id, "12345678903"));
    EXPECT_EQ(store->get(id)->note, "再送分");
    EXPECT_EQ(store->list(text("再送")).size(), 1u);
    EXPECT_EQ(store->list(text("12345678903")).size(), 1u);
    // An id that does not exist is reported with false rather than creating a row.
    EXPECT_FALSE(store->setTracking(id + 99, "12345678903"));
    EXPECT_TRUE(store->remove(id));
    // remove reports whether a row went. A second removal of the same id returns false.
    EXPECT_FALSE(store->remove(id));
    EXPECT_EQ(store->count(), 0);
}

TEST(TrackingCsv, BothEncodingsReadBack) {
    TempFolder dir;
    auto store = history::openSqliteHistory(dir.path);
    SlipRecord a = slipTo("山田 太郎", "123-4567", "東京都", "03", 0);
    // The comma forces CSV quoting of this field.
    a.orderNumber = "ORD,1";
    SlipRecord b = slipTo("佐藤 花子", "987-6543", "大阪府", "06", 0);
    SlipRecord c = slipTo("鈴木 一郎", "530-0001", "大阪府", "06", 0); // no order number
    std::vector<SlipRecord> job{a, b, c};
    store->record(job);
    // b never gets a number, so withTracking leaves it out and returns only a and c.
    store->setTracking(job[0].id, "12345678903");
    store->setTracking(job[2].id, "123456789013");
    const std::vector<SlipRecord> rows = store->withTracking({});
    ASSERT_EQ(rows.size(), 2u);
    // The ship date is the slip's date, not the day it was printed.
    const std::string date = "2000/01/01";

    // CRLF line ends. A slip without an order number starts its line with an empty field. The
    // carrier column is the same fixed text on every line.
    const std::string expected = "注文番号,お届け先,発送日,配送業者,お問い合わせ番号\r\n"
                                 "\"ORD,1\",山田 太郎," +
                                 date + ",ゆうパック,12345678903\r\n" + ",鈴木 一郎," + date +
                                 ",ゆうパック,123456789013\r\n";
    // The UTF-8 form starts with the UTF-8 byte order mark. The rest is byte-identical to the
    // expected text.
    EXPECT_EQ(history::trackingCsv(rows, history::CsvEncoding::Utf8Bom), "\xEF\xBB\xBF" + expected);
    // The Shift-JIS form is converted back to UTF-8 so it can be compared with the same expected
    // text.
    EXPECT_EQ(cp932::toUtf8(history::trackingCsv(rows, history::CsvEncoding::ShiftJis)), expected);

    // An order number Shift-JIS cannot hold is refused in that encoding, not dropped.
    SlipRecord odd = rows[0];
    odd.orderNumber = "注文\xF0\x9F\x93\xA6"; // U+1F4E6
    // The export throws HistoryError instead of writing a line with the character lost.
    EXPECT_THROW(history::trackingCsv({odd}, history::CsvEncoding::ShiftJis),
                 history::HistoryError);
}

TEST(HistoryFile, DamagedOrForeignFilesAreSetAsideNeverOverwritten) {
    // A valid SQLite database holding an unrelated table, so it is not a history file.
    const auto foreignDb = [](const fs::path& file) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE accounts(x); INSERT INTO accounts VALUES(1)", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    };
    const auto textFile = [](const fs::path& file) { std::ofstream(file) << "not a database\n"; };
    // Builds a real history file of 50 slips, then keeps its first 4096 bytes and overwrites the
    // rest.
    const auto truncated = [](const fs::path& file) {
        {
            // The inner block closes the store before the file's bytes are read and changed.
            auto store = history::openSqliteHistory(file.parent_path());
            for (int i = 0; i < 50; ++i)
                recordOne(*store, slipTo("山田", "123-4567", "東京都", "03"));
        }
        std::string bytes = readFile(file);
        for (std::size_t i = 4096; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(0xA5); // the tables' pages overwritten
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };
    // Each kind of bad file is tried in a fresh folder.
    for (const auto& make : {std::function<void(const fs::path&)>(foreignDb),
                             std::function<void(const fs::path&)>(textFile),
                             std::function<void(const fs::path&)>(truncated)}) {
        TempFolder dir;
        const fs::path file = dir.path / history::kHistoryFileName;
        make(file);
        const std::string before = readFile(file);
        history::OpenReport report;
        // Opening still succeeds. It reports the problem and the path where the old file was
        // moved, and starts a new history.
        auto store = history::openSqliteHistory(dir.path, {}, &report);
        ASSERT_FALSE(report.setAside.empty());
        EXPECT_FALSE(report.problem.empty());
        // The set-aside copy must equal the bad file byte for byte, and its name keeps
        // kHistoryFileName.
        EXPECT_TRUE(readFile(report.setAside) == before) << report.problem;
        EXPECT_NE(report.setAside.filename().string().find(history::kHistoryFileName),
                  std::string::npos);
        // The new file in the old one's place takes records as usual.
        recordOne(*store, slipTo("山田", "123-4567", "東京都", "03"));
        EXPECT_EQ(store->count(), 1);
    }
}

TEST(HistoryFile, NewerSchemaIsRefusedAndLeftAlone) {
    TempFolder dir;
    // Creates the file and closes the store at the end of the statement, so sqlite3 opens it
    // alone.
    history::openSqliteHistory(dir.path).reset();
    const fs::path file = dir.path / history::kHistoryFileName;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Sets schema_version in the meta table to 99, higher than this build expects.
    sqlite3_exec(db, "UPDATE meta SET value = '99' WHERE key = 'schema_version'", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    // A newer schema is refused with HistoryError instead of being moved aside. Afterwards the
    // folder holds only the history file.
    EXPECT_THROW(history::openSqliteHistory(dir.path), history::HistoryError);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()),
              1); // nothing set aside
}

TEST(HistoryFile, ALockHeldElsewhereIsWaitedForBrieflyAndReported) {
    TempFolder dir;
    // An empty desk name, and a 50 ms wait so the busy case fails quickly.
    auto store = history::openSqliteHistory(dir.path, desk("", 50));
    sqlite3* other = nullptr;
    sqlite3_open((dir.path / history::kHistoryFileName).c_str(), &other);
    // A second connection takes the write lock and holds it until the ROLLBACK below.
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Once the 50 ms wait runs out, the write throws HistoryBusy instead of blocking.
    EXPECT_THROW(recordOne(*store, slipTo("山田", "123-4567", "東京都", "03")),
                 history::HistoryBusy);
    // Readers go on while another writes (WAL).
    EXPECT_EQ(store->count(), 0);
    // With the lock released, the same write succeeds.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    recordOne(*store, slipTo("山田", "123-4567", "東京都", "03"));
    EXPECT_EQ(store->count(), 1);
}
