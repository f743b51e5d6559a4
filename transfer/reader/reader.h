#pragma once
// The reader's state while it goes through a text line by line: the blocks (recipient,
// orderer, unnamed, someone else) and what each holds. lines.cpp tells what a line is,
// messages.cpp reads sentences, corrections and chats,
// blocks.cpp puts its values into a block, assembly.cpp chooses a block and writes the fields.
#include "reader/address.h"
#include "reader/text.h"
#include "reader/vocabulary.h"
#include "transfer/order_reader.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace transfer::reader {

enum class Kind : std::uint8_t { Zip, Tel, Name, Address, Company, SameAs };

struct Item {
    Kind kind;
    Text text;
    int score = 0;
    int para = 0;
    int line = 0;
    bool building = false;  // an address piece that goes to the second line
    bool onchu = false;     // a name with 御中: a company or office
    bool corrected = false; // told after the writer said an earlier value was wrong
    bool given = false;     // a given name labelled apart from the family name
};

struct Block {
    std::vector<Item> items;
    bool addrStarted = false;
    bool addrComplete = false;
    int lastAddrLine = -10;
    int lastAddrPiece = -10;
    bool closed = false;      // its record is complete; what follows is another party's
    int placePara = -1;       // the paragraph of its last postal code or address
    bool placeNamed = false;  // its address names a municipality or prefecture
    bool streetFirst = false; // the street number came before any of them, as abroad
    U16 heading;              // the heading or label that named it first

    bool has(Kind k) const {
        return std::any_of(items.begin(), items.end(), [&](const Item& i) { return i.kind == k; });
    }
};

inline constexpr int kLabelled = 100;
inline constexpr int kHonorific = 90;
inline constexpr int kBlockLabelled = 80;
inline constexpr int kUnlabelled = 40;
inline constexpr int kKana = 10;
inline constexpr int kAside = 50; // a name with 様 away from the address

class Reader {
public:
    explicit Reader(const TownDictionary* towns = nullptr) : m_towns(towns) {}
    // The postal codes of the whole text, before its lines are read: a town told before its
    // code ("…, 小布施町, 長野県, 381-0206") is known as one.
    void codesOf(const std::vector<U16>& lines);
    // "会社ではなく自宅に送ってください": which of the writer's places the text sends to.
    void sendToOf(const std::vector<U16>& lines);
    // Which input line each line fed stands for (a number broken over two lines is one).
    void linesFrom(std::vector<int> origin) { m_origin = std::move(origin); }
    void feed(V line);
    OrderReading finish();

private:
    Block& block(Blk b) { return m_blocks[static_cast<std::size_t>(b)]; }
    void add(Blk b, Item item);
    void push(Blk b, Item item);
    Blk route(Blk b, Kind kind, const Text& t, bool building);
    void addAddress(Blk b, const Text& t, bool building);
    void feedCells(const std::vector<Text>& cells);
    bool blockColumns(const std::vector<Text>& all, const std::vector<Text>& cells);
    void feedCore(const Text& line);
    void labelled(Blk b, Fld f, const Text& value, bool fromHeader);
    void unlabelled(Blk b, const Text& value, int nameScore);
    void piece(Blk b, const Text& p, int nameScore);
    bool takeZip(Blk b, Text& p);
    bool header(const Text& core);
    void sentence(const Text& line);
    bool toldField(const Text& clause);
    bool listedRecord(const Text& c);
    bool correction(const Text& line);
    Block chosen(bool& fromOrderer) const;
    // The fields a block's items give, and the input lines they were taken from.
    Candidate assemble(Block b) const;
    // Every located record of every block as a candidate, the reading's first kept first unless
    // the writer says otherwise.
    void rank(OrderReading& reading, const Block& chosenBlock) const;
    // The block a heading or label names is the current one from here on.
    void enter(Blk b, const Text& words);

    TownAnchor m_towns;
    std::array<Block, 4> m_blocks;
    Blk m_current = Blk::None;
    int m_para = 0;
    int m_line = 0;
    bool m_correcting = false;                  // the writer said an earlier value was wrong
    std::vector<std::pair<U16, U16>> m_replace; // "201じゃなくて202": one part of a value
    int m_piece = 0;          // pieces of values looked at, to tell what stood right before
    U16 m_zipHead;            // the first three digits of a code told in two fields
    V m_sendTo;               // the place the text sends to: "自宅", "会社"
    bool m_placeRead = false; // a place of the writer's was read
    Fld m_pending = Fld::None;
    bool m_pendingSoft = false; // the label stood alone: its value may follow a blank line
    Blk m_pendingBlk = Blk::None;
    std::vector<Label> m_columns;    // header row of a spreadsheet copy
    std::vector<Blk> m_blockColumns; // blocks side by side, one column each
    std::vector<int> m_origin;       // input line of each line fed
    std::vector<U16> m_keys;         // the folded key of each line fed
};

// A block's items split where the text anchors a second address: one record each.
std::vector<Block> records(const Block& b);
// +1 when a line sends to the record it speaks of ("今回のみ", "変更後"), -1 when it says that
// one is not to be sent to now ("発送済み", "旧住所"), else 0.
int instruction(V k);
// "2件目のみ": the record a line counts to, from 1; 0 when it counts none.
int ordinal(V k);

// A row split into its cells, trimmed, without the quotes round a cell; a separator inside
// quotes is part of the cell. Commas that group thousands do not split.
std::vector<Text> splitCells(const Text& line, char16_t sep);

// The text with [begin, end) replaced by one space.
Text cut(const Text& t, std::size_t begin, std::size_t end);

// "…でお願いします", "…です": a value without the words of the sentence after it.
Text withoutEnding(const Text& t);
// The clauses of a sentence, split at its commas.
std::vector<Text> clauses(const Text& t);
// The phrases of a sentence without commas, each starting at a word that names a field.
std::vector<Text> words(const Text& t);

// A chat history: the speaker and the time before each message go, the shop's messages too.
void dropChatSpeakers(std::vector<U16>& lines);
// A reply that gives its own postal code: the quoted older mail below it is not read.
void dropQuotedReply(std::vector<U16>& lines);

} // namespace transfer::reader
