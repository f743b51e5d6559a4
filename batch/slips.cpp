#include "batch/slips.h"

#include "cells.h"
#include "goods.h"

#include "platform/codepage.h"
#include "platform/utf8.h"
#include "slip/slip_types.h"
#include "text/text_ops.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>

namespace batch {

namespace {

using namespace cells;
using slip::SlipEntry;

const std::string kFullSpace = cp932::fromUtf8("　");
const std::string kFullHyphen = cp932::fromUtf8("－");
const std::string kLongVowel = cp932::fromUtf8("ー");

// Characters after which an address reads well when broken.
const std::array<std::string, 9> kBreakAfter = {
    cp932::fromUtf8("都"), cp932::fromUtf8("道"), cp932::fromUtf8("府"),
    cp932::fromUtf8("県"), cp932::fromUtf8("市"), cp932::fromUtf8("区"),
    cp932::fromUtf8("町"), cp932::fromUtf8("村"), cp932::fromUtf8("郡")};

bool isDigitAt(std::string_view s, std::size_t pos) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b >= '0' && b <= '9')
        return true;
    // Full-width digits: 82 4F .. 82 58
    return b == 0x82 && pos + 1 < s.size() && static_cast<unsigned char>(s[pos + 1]) >= 0x4F &&
           static_cast<unsigned char>(s[pos + 1]) <= 0x58;
}

// The last position within room bytes where the part reads well when broken; 0 for none.
std::size_t naturalBreak(std::string_view part, std::size_t room) {
    std::size_t best = 0;
    bool prevNumber = false; // a digit or a hyphen between the numbers of one house number
    for (std::size_t pos = 0; pos < part.size();) {
        const std::size_t len = cp932::charLength(part, pos);
        const std::string_view ch = part.substr(pos, len);
        const bool digit = isDigitAt(part, pos);
        if (pos > 0 && pos <= room && digit && !prevNumber)
            best = pos; // before a house number
        const std::size_t end = pos + len;
        if (end > room)
            break;
        if (end < part.size() && (ch == " " || ch == kFullSpace))
            best = end;
        for (const std::string& mark : kBreakAfter)
            if (ch == mark && end < part.size())
                best = end;
        prevNumber = digit || ch == "-" || ch == kFullHyphen || ch == kLongVowel;
        pos = end;
    }
    return best;
}

std::string trimmed(std::string_view s) {
    return text::TrimZen(s);
}

enum class Script { Other, Digit, Hyphen, Blank, Kanji, Katakana, Letter };

Script scriptOf(std::string_view ch) {
    const auto b0 = static_cast<unsigned char>(ch[0]);
    if (isDigitAt(ch, 0))
        return Script::Digit;
    if (ch == "-" || ch == kFullHyphen)
        return Script::Hyphen;
    if (ch == " " || ch == kFullSpace)
        return Script::Blank;
    if (ch.size() == 1) {
        if (b0 >= 0xA6 && b0 <= 0xDF)
            return Script::Katakana;
        return std::isalpha(b0) ? Script::Letter : Script::Other;
    }
    const auto b1 = static_cast<unsigned char>(ch[1]);
    if ((b0 == 0x83 && b1 <= 0x96) || ch == kLongVowel)
        return Script::Katakana;
    if (b0 == 0x82 && ((b1 >= 0x60 && b1 <= 0x79) || (b1 >= 0x81 && b1 <= 0x9A)))
        return Script::Letter; // full-width Latin letters
    if ((b0 >= 0x88 && b0 <= 0x9F) || (b0 >= 0xE0 && b0 <= 0xEA) || (b0 >= 0xFA && b0 <= 0xFC))
        return Script::Kanji;
    return Script::Other;
}

// Characters that make a number part of the town's block or of a building ("3丁目", "18階",
// "2号棟"): a break right after the number would tear them apart.
bool isNumberSuffix(std::string_view ch) {
    static const std::array<std::string, 13> suffixes = {cp932::fromUtf8("丁"),
                                                         cp932::fromUtf8("番"),
                                                         cp932::fromUtf8("地"),
                                                         cp932::fromUtf8("号"),
                                                         cp932::fromUtf8("階"),
                                                         cp932::fromUtf8("条"),
                                                         cp932::fromUtf8("線"),
                                                         cp932::fromUtf8("棟"),
                                                         cp932::fromUtf8("館"),
                                                         cp932::fromUtf8("室"),
                                                         cp932::fromUtf8("Ｆ"),
                                                         "F",
                                                         "f"};
    for (const std::string& s : suffixes)
        if (ch == s)
            return true;
    return false;
}

// The number at pos counts a building's floor, wing or room ("18階", "3F", "2号棟").
bool isFloorOrRoom(std::string_view t, std::size_t pos) {
    while (pos < t.size() && isDigitAt(t, pos))
        pos += cp932::charLength(t, pos);
    if (pos == t.size())
        return false;
    const std::string_view ch = t.substr(pos, cp932::charLength(t, pos));
    static const std::array<std::string, 6> building = {
        cp932::fromUtf8("階"), cp932::fromUtf8("棟"), cp932::fromUtf8("館"),
        cp932::fromUtf8("室"), cp932::fromUtf8("Ｆ"), "F"};
    return std::find(building.begin(), building.end(), ch) != building.end();
}

// How well an address reads when broken at a place; a lower rank reads better.
enum Rank { kBeforeBlock, kBeforeBuilding, kBetweenWords, kAnyCharacter };

// The address as one text (line 1's parts run together, the second group after a full-width
// blank) with the rank of breaking it before each of its characters.
struct RankedAddress {
    std::string text;
    std::vector<std::pair<std::size_t, Rank>> breaks; // position, rank; ascending positions
};

RankedAddress rankBreaks(const std::vector<std::string>& first,
                         const std::vector<std::string>& second) {
    RankedAddress out;
    std::vector<std::size_t> partStarts, groupStart;
    for (const std::string& p : first)
        partStarts.push_back(out.text.size()), out.text += p;
    for (const std::string& p : second) {
        if (!out.text.empty())
            out.text += kFullSpace;
        groupStart.push_back(out.text.size());
        out.text += p;
    }
    const std::string_view t = out.text;
    std::string_view prev;
    for (std::size_t pos = 0; pos < t.size();) {
        const std::size_t len = cp932::charLength(t, pos);
        const std::string_view ch = t.substr(pos, len);
        if (pos > 0) {
            const Script a = scriptOf(prev), b = scriptOf(ch);
            const bool numberBefore = a == Script::Digit || a == Script::Hyphen;
            Rank rank = kAnyCharacter;
            if (b == Script::Digit && !numberBefore && !isFloorOrRoom(t, pos))
                rank = kBeforeBlock;
            else if (std::find(groupStart.begin(), groupStart.end(), pos) != groupStart.end() ||
                     (a == Script::Digit && b != Script::Digit && b != Script::Hyphen &&
                      !isNumberSuffix(ch)) ||
                     (numberBefore && b == Script::Blank))
                rank = kBeforeBuilding;
            else if (b == Script::Blank || a == Script::Blank ||
                     std::find(partStarts.begin(), partStarts.end(), pos) != partStarts.end() ||
                     std::find(kBreakAfter.begin(), kBreakAfter.end(), prev) != kBreakAfter.end() ||
                     (a != b && (a == Script::Katakana || b == Script::Katakana ||
                                 a == Script::Letter || b == Script::Letter)))
                rank = kBetweenWords;
            out.breaks.emplace_back(pos, rank);
        }
        prev = ch;
        pos += len;
    }
    return out;
}

// The best place to break an address that the first-fit join could not hold: of the places where
// both lines fit, one of the best rank, the last of them so that line 1 is the fuller.
std::optional<AddressLines> bestFit(const std::vector<std::string>& first,
                                    const std::vector<std::string>& second, std::size_t lineBytes) {
    const RankedAddress address = rankBreaks(first, second);
    const std::string_view t = address.text;
    std::optional<AddressLines> best;
    Rank bestRank = kAnyCharacter;
    for (const auto& [pos, rank] : address.breaks) {
        if (best && rank > bestRank)
            continue;
        AddressLines lines{trimmed(t.substr(0, pos)), trimmed(t.substr(pos)), true};
        if (lines.line1.empty() || lines.line1.size() > lineBytes || lines.line2.size() > lineBytes)
            continue;
        if (!best || rank <= bestRank)
            best = std::move(lines), bestRank = rank;
    }
    return best;
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line = trimmed(text.substr(start, end - start));
        if (!line.empty())
            out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

std::string bytesText(std::size_t n) {
    return std::to_string(n) + " バイト";
}

// Reads one row into CP932 fields, collecting every reason it cannot be printed.
class RowReader {
public:
    RowReader(const Record& record, const Mapping& mapping)
        : m_record(record), m_mapping(mapping) {}

    std::vector<std::string> problems;
    std::vector<std::string> notes;

    // The cells of that kind, each converted and trimmed; empty cells left out.
    std::vector<std::string> cells(Column kind, std::string_view label) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < m_mapping.size() && i < m_record.cells.size(); ++i)
            if (m_mapping[i] == kind) {
                std::string text = toSjis(withoutSpreadsheetMark(m_record.cells[i]), label);
                if (!trimmed(text).empty())
                    out.push_back(std::move(text));
            }
        return out;
    }

    // The original text of the first cell of that kind, for messages.
    std::string original(Column kind) const {
        for (std::size_t i = 0; i < m_mapping.size() && i < m_record.cells.size(); ++i)
            if (m_mapping[i] == kind)
                return m_record.cells[i];
        return {};
    }

    // The cells of that kind as written, for messages: each quoted short, joined.
    std::string quoted(Column kind) const {
        std::string out;
        for (std::size_t i = 0; i < m_mapping.size() && i < m_record.cells.size(); ++i)
            if (m_mapping[i] == kind && !m_record.cells[i].empty())
                out += (out.empty() ? "" : " ") + quoteForMessage(m_record.cells[i]);
        return out;
    }

    bool has(Column kind) const {
        for (std::size_t i = 0; i < m_mapping.size() && i < m_record.cells.size(); ++i)
            if (m_mapping[i] == kind &&
                m_record.cells[i].find_first_not_of(" \t\r\n") != std::string::npos)
                return true;
        return false;
    }

private:
    std::string toSjis(const std::string& utf8, std::string_view label) {
        std::vector<char32_t> leftOut;
        std::string sjis = cp932::fromUtf8Lossy(utf8, &leftOut);
        // Bytes the reader could not read are named once for the row, not per character.
        std::erase(leftOut, U'\uFFFD');
        constexpr std::size_t kNamed = 3; // a cell of emoji is not listed whole
        for (std::size_t k = 0; k < leftOut.size() && k < kNamed; ++k) {
            const char32_t ch = leftOut[k];
            std::string shown;
            utf8::append(shown, ch);
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
            problems.push_back(std::string(label) + "の「" + shown + "」(" + code +
                               ")は Shift-JIS で印字できません");
        }
        if (leftOut.size() > kNamed)
            problems.push_back(std::string(label) + "にほか " +
                               std::to_string(leftOut.size() - kNamed) +
                               " 種類の Shift-JIS で印字できない文字があります");
        return sjis;
    }

    const Record& m_record;
    const Mapping& m_mapping;
};

// A postal code in any form the slip's boxes take, as "123-4567"; nullopt otherwise.
std::optional<std::string> postalCode(std::string_view sjis) {
    if (!text::PostalCodeDigits(sjis))
        return std::nullopt;
    return text::PostalCodeForBoxes(sjis);
}

using Flag = bool SlipEntry::*;
constexpr std::array<Flag, 6> kBoxes6 = {&SlipEntry::CheckBox_t1, &SlipEntry::CheckBox_t2,
                                         &SlipEntry::CheckBox_t3, &SlipEntry::CheckBox_t4,
                                         &SlipEntry::CheckBox_t5, &SlipEntry::CheckBox_t6};
constexpr std::array<Flag, 7> kBoxes7 = {&SlipEntry::CheckBox_t71, &SlipEntry::CheckBox_t72,
                                         &SlipEntry::CheckBox_t73, &SlipEntry::CheckBox_t74,
                                         &SlipEntry::CheckBox_t75, &SlipEntry::CheckBox_t76,
                                         &SlipEntry::CheckBox_t77};

// The box of the slip type's set that the text names: 午前中, 希望なし, or its hours.
template <std::size_t N>
std::optional<std::size_t> timeBox(std::string_view utf8,
                                   const std::array<std::string_view, N>& captions) {
    if (utf8.find("午前") != std::string_view::npos)
        return 0;
    if (utf8.find("なし") != std::string_view::npos ||
        utf8.find("しない") != std::string_view::npos ||
        utf8.find("指定無") != std::string_view::npos)
        return N - 1;
    std::vector<std::string> n = numbersIn(utf8);
    if (n.size() == 1 && n[0].size() == 4)
        n = {n[0].substr(0, 2), n[0].substr(2)};
    if (n.empty() || n.size() > 2)
        return std::nullopt;
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < N; ++i) {
        const std::vector<std::string> hours = numbersIn(captions[i]);
        if (hours.size() != 2)
            continue;
        const bool same = std::stoi(hours[0]) == std::stoi(n[0]) &&
                          (n.size() == 1 || std::stoi(hours[1]) == std::stoi(n[1]));
        if (same && found)
            return std::nullopt; // one hour names two slots
        if (same)
            found = i;
    }
    return found;
}

struct AddressKinds {
    Column prefecture, city, street, address1, address2, building;
};
constexpr AddressKinds kRecipientAddress = {Column::Prefecture, Column::City,     Column::Street,
                                            Column::Address1,   Column::Address2, Column::Building};
constexpr AddressKinds kOrdererAddress = {Column::SenderPrefecture, Column::SenderCity,
                                          Column::SenderStreet,     Column::SenderAddress1,
                                          Column::SenderAddress2,   Column::SenderBuilding};

// A building named in the same cell as the town and block number ("川名1-10-1　シャトー城南 101",
// "1-2-3ハイム若葉205"): where it starts, so that it goes to おところ② as a building column's
// does; 0 for none. It starts after the first block number that follows the town's name, at
// the first character after it that is no blank, no number and no number's word (丁目, 番地,
// 号, 階).
std::size_t buildingStart(std::string_view cell) {
    static const std::array<std::string, 7> numberWords = {
        cp932::fromUtf8("丁"), cp932::fromUtf8("目"), cp932::fromUtf8("番"), cp932::fromUtf8("地"),
        cp932::fromUtf8("号"), cp932::fromUtf8("の"), cp932::fromUtf8("ノ")};
    const auto inNumber = [&](std::size_t pos, std::string_view ch) {
        return isDigitAt(cell, pos) || ch == "-" || ch == kFullHyphen || ch == kLongVowel ||
               std::find(numberWords.begin(), numberWords.end(), ch) != numberWords.end();
    };
    bool town = false, number = false;
    for (std::size_t pos = 0; pos < cell.size();) {
        const std::size_t len = cp932::charLength(cell, pos);
        const std::string_view ch = cell.substr(pos, len);
        if (number && !inNumber(pos, ch)) {
            if (isNumberSuffix(ch)) { // 18階, 3条: the number goes on
                number = false;
            } else {
                std::size_t start = pos;
                while (start < cell.size() &&
                       (cell[start] == ' ' || cell.substr(start, kFullSpace.size()) == kFullSpace))
                    start += cell[start] == ' ' ? 1 : kFullSpace.size();
                return start < cell.size() && !isDigitAt(cell, start) ? start : 0;
            }
        } else if (!number && isDigitAt(cell, pos)) {
            if (!town)
                return 0; // a cell that starts with its number names no town before it
            number = true;
        } else if (!number) {
            town = true;
        }
        pos += len;
    }
    return 0;
}

AddressLines readAddress(RowReader& row, const AddressKinds& k, std::string_view label) {
    std::vector<std::string> first, carried, second;
    // A line break inside a cell ends the line: what follows it starts おところ②.
    for (const Column c : {k.prefecture, k.city, k.street, k.address1})
        for (const std::string& cell : row.cells(c, label)) {
            std::vector<std::string> lines =
                linesOf(c == k.prefecture ? prefectureOfCode(cell) : cell);
            if (!lines.empty() && (c == k.street || c == k.address1))
                if (const std::size_t at = buildingStart(lines[0]); at > 0) {
                    lines.insert(lines.begin() + 1, lines[0].substr(at));
                    lines[0] = trimmed(lines[0].substr(0, at));
                }
            for (std::size_t i = 0; i < lines.size(); ++i)
                (i == 0 ? first : carried).push_back(lines[i]);
        }
    second = carried;
    for (const Column c : {k.address2, k.building})
        for (const std::string& cell : row.cells(c, label))
            for (std::string& line : linesOf(cell))
                second.push_back(std::move(line));
    return joinAddress(first, second);
}

// Family and given name joined with a blank (full-width beside Japanese), after the company.
std::string readName(RowReader& row, Column company, Column family, Column given, Column name,
                     std::string_view label) {
    std::vector<std::string> parts;
    for (const std::string& cell : row.cells(company, label))
        parts.push_back(joinWith(linesOf(cell), kFullSpace));
    std::vector<std::string> halves;
    for (const Column c : {family, given})
        for (const std::string& cell : row.cells(c, label))
            halves.push_back(joinWith(linesOf(cell), kFullSpace));
    const bool latin = std::all_of(halves.begin(), halves.end(), [](const std::string& h) {
        return std::all_of(h.begin(), h.end(), [](char ch) { return (ch & 0x80) == 0; });
    });
    if (!halves.empty())
        parts.push_back(joinWith(halves, latin ? " " : kFullSpace));
    for (const std::string& cell : row.cells(name, label))
        parts.push_back(joinWith(linesOf(cell), kFullSpace));
    return joinWith(parts, kFullSpace);
}

// A name written with the 様 that the slip prints after it: "小野 真由美 様".
std::string withoutHonorific(std::string name) {
    static const std::string kSama = cp932::fromUtf8("様"), kDono = cp932::fromUtf8("殿");
    for (const std::string& h : {kSama, kDono})
        if (name.size() > h.size() && name.ends_with(h)) {
            name.resize(name.size() - h.size());
            return trimmed(name);
        }
    return name;
}

// Whether two names are the same person's as written: blanks aside.
bool sameName(const std::string& a, const std::string& b) {
    const auto bare = [](const std::string& n) {
        std::string out;
        for (std::size_t pos = 0; pos < n.size();) {
            const std::size_t len = cp932::charLength(n, pos);
            const std::string_view ch = std::string_view(n).substr(pos, len);
            if (ch != " " && ch != kFullSpace)
                out += ch;
            pos += len;
        }
        return out;
    };
    return !a.empty() && bare(a) == bare(b);
}

void checkLength(RowReader& row, std::string_view label, const std::string& text,
                 std::size_t limit) {
    if (text.size() > limit)
        row.problems.push_back(std::string(label) + "が長すぎます（" + bytesText(text.size()) +
                               "、" + bytesText(limit) + "まで）");
}

void checkAddress(RowReader& row, std::string_view label, const AddressLines& lines) {
    if (!lines.fits)
        row.problems.push_back(std::string(label) + "が長すぎます（" +
                               bytesText(lines.line1.size() + lines.line2.size()) +
                               "、おところ①②に " + bytesText(kAddressLineBytes) + "ずつまで）");
}

// One party of the order, the recipient or the orderer: its columns, the words that name it in
// messages, and the fields of the slip it fills.
struct Party {
    Column zip, company, family, given, name, tel;
    AddressKinds address;
    std::string_view prefix;
    using Field = std::string SlipEntry::*;
    Field zipField, address1Field, address2Field, nameField, telField;
    Column telOther; // the other number, which fills the slip when the first holds none
};
constexpr Party kRecipient = {
    Column::Zip,          Column::Company,       Column::FamilyName,    Column::GivenName,
    Column::Name,         Column::Tel,           kRecipientAddress,     "",
    &SlipEntry::Edit_Zip, &SlipEntry::Edit_Add1, &SlipEntry::Edit_Add2, &SlipEntry::Edit_Custo1,
    &SlipEntry::Edit_tel, Column::TelOther};
constexpr Party kOrderer = {Column::SenderZip,        Column::SenderCompany,
                            Column::SenderFamilyName, Column::SenderGivenName,
                            Column::SenderName,       Column::SenderTel,
                            kOrdererAddress,          "ご依頼主の",
                            &SlipEntry::Edit_MyZip,   &SlipEntry::Edit_MyADD1,
                            &SlipEntry::Edit_MyADD2,  &SlipEntry::Edit_My,
                            &SlipEntry::Edit_MyTEL,   Column::SenderTelOther};
// The orderer's columns on the recipient's place of the slip.
constexpr Party kOrdererAsRecipient = {
    Column::SenderZip,    Column::SenderCompany, Column::SenderFamilyName, Column::SenderGivenName,
    Column::SenderName,   Column::SenderTel,     kOrdererAddress,          "",
    &SlipEntry::Edit_Zip, &SlipEntry::Edit_Add1, &SlipEntry::Edit_Add2,    &SlipEntry::Edit_Custo1,
    &SlipEntry::Edit_tel, Column::SenderTelOther};

// Whether the row holds anything of that party's name, address or postal code.
bool namesParty(const RowReader& row, const Party& c) {
    for (const Column k :
         {c.zip, c.company, c.family, c.given, c.name, c.address.prefecture, c.address.city,
          c.address.street, c.address.address1, c.address.address2, c.address.building})
        if (row.has(k))
            return true;
    return false;
}

// Fills one party's fields, every reason they cannot be printed noted. A missing postal code
// is a reason only when required: a slip cannot go without the recipient's. Postal code parts
// in several cells ("100", "0005") are read as one.
void readParty(RowReader& row, const Party& c, bool zipRequired, SlipEntry& e,
               const PostalSource& postal) {
    const std::string p(c.prefix);
    e.*c.zipField = {};
    const std::vector<std::string> zip = row.cells(c.zip, p + "郵便番号");
    std::string joinedZip;
    for (const std::string& part : zip)
        joinedZip += trimmed(part);
    // The address comes first, as a code that lost its zeros is checked against it; the
    // code's reason still comes first in the list.
    const std::size_t zipProblemAt = row.problems.size();
    const AddressLines address = readAddress(row, c.address, p + "おところ");
    checkAddress(row, p + "おところ", address);
    e.*c.address1Field = address.line1;
    e.*c.address2Field = address.line2;
    std::string zipProblem;
    if (zip.empty()) {
        if (zipRequired)
            zipProblem = p + "郵便番号がありません";
    } else if (auto z = postalCode(joinedZip)) {
        e.*c.zipField = *z;
    } else if (exponentForm(joinedZip)) {
        zipProblem = p + "郵便番号「" + row.quoted(c.zip) +
                     "」は指数表記で、桁が失われています（表計算ソフトが数値として保存した形）。"
                     "元のデータの郵便番号を入れてください";
    } else if (onlyDigits(joinedZip) && (joinedZip.size() == 5 || joinedZip.size() == 6)) {
        // A code of Hokkaido or Tohoku (0…) or Sapporo (00…) read as a number by a spreadsheet.
        const std::string code = std::string(7 - joinedZip.size(), '0') + joinedZip;
        const std::string said =
            p + "郵便番号「" + joinedZip + "」が " + std::to_string(joinedZip.size()) + " 桁です。";
        const std::shared_ptr<const postal::Dictionary> dict = postal ? postal() : nullptr;
        const postal::Agreement a =
            dict ? dict->check(code, address.line1 + address.line2) : postal::Agreement{};
        if (!dict) {
            zipProblem = said + "表計算ソフトが先頭の 0 を落とした形かもしれませんが、"
                                "郵便番号辞書がないため確かめられません";
        } else if (a.verdict == postal::Verdict::Agree) {
            e.*c.zipField = postal::formatCode(code);
            row.notes.push_back(p + "郵便番号 " + joinedZip + " → " + postal::formatCode(code) +
                                "（先頭の 0 を補いました。住所と一致）");
        } else {
            std::string why = " を住所と照らし合わせられないため補いません";
            if (a.verdict == postal::Verdict::UnknownCode)
                why = " は郵便番号辞書にありません";
            else if (a.verdict == postal::Verdict::Disagree)
                why = " はこの住所と一致しないため補いません";
            zipProblem = said + "先頭に 0 を補った " + postal::formatCode(code) + why;
        }
    } else {
        zipProblem = p + "郵便番号「" + row.quoted(c.zip) + "」が 123-4567 の形ではありません";
    }
    if (!zipProblem.empty())
        row.problems.insert(row.problems.begin() + static_cast<std::ptrdiff_t>(zipProblemAt),
                            std::move(zipProblem));
    e.*c.nameField =
        withoutHonorific(readName(row, c.company, c.family, c.given, c.name, p + "おなまえ"));
    checkLength(row, p + "おなまえ", e.*c.nameField, kNameBytes);
    std::vector<std::string> tel = row.cells(c.tel, p + "でんわ");
    if (telephone(tel).empty())
        tel = row.cells(c.telOther, p + "でんわ");
    e.*c.telField = telephone(tel);
    if (std::any_of(tel.begin(), tel.end(), [](const std::string& t) { return exponentForm(t); }))
        row.problems.push_back(p + "でんわ「" + row.quoted(c.tel) +
                               "」は指数表記で、桁が失われています（表計算ソフトが数値として"
                               "保存した形）。元のデータの電話番号を入れてください");
    else if (auto withZero = telephoneWithZero(e.*c.telField)) {
        row.notes.push_back(p + "でんわ " + cp932::toUtf8Lossy(e.*c.telField) + " → " +
                            cp932::toUtf8Lossy(*withZero) + "（先頭の 0 を補いました）");
        e.*c.telField = *withZero;
    }
}
} // namespace

AddressLines joinAddress(const std::vector<std::string>& firstGroup,
                         const std::vector<std::string>& secondGroup, std::size_t lineBytes) {
    std::vector<std::string> first, second;
    for (const std::string& p : firstGroup)
        if (std::string t = trimmed(p); !t.empty())
            first.push_back(std::move(t));
    for (const std::string& p : secondGroup)
        if (std::string t = trimmed(p); !t.empty())
            second.push_back(std::move(t));
    if (first.empty())
        first.swap(second);

    AddressLines out;
    std::vector<std::string> rest;
    std::size_t k = 0;
    for (; k < first.size() && out.line1.size() + first[k].size() <= lineBytes; ++k)
        out.line1 += first[k];
    if (k < first.size()) {
        std::string_view part = first[k];
        if (out.line1.empty()) {
            // A single part longer than the line: break it where it reads well.
            std::size_t cut = naturalBreak(part, lineBytes);
            if (cut == 0)
                cut = cp932::prefixBytes(part, lineBytes);
            out.line1 = trimmed(part.substr(0, cut));
            part.remove_prefix(cut);
        }
        std::string carried = trimmed(part);
        for (std::size_t i = k + 1; i < first.size(); ++i)
            carried += first[i];
        rest.push_back(std::move(carried));
    }
    rest.insert(rest.end(), second.begin(), second.end());
    out.line2 = joinWith(rest, kFullSpace);
    out.fits = out.line1.size() <= lineBytes && out.line2.size() <= lineBytes;
    if (out.fits)
        return out;
    // Filling line 1 first left too much for line 2: break where both lines hold their part.
    if (std::optional<AddressLines> fit = bestFit(first, second, lineBytes))
        return *fit;
    return out;
}

namespace {

// A shipment of several item rows: its goods come from every item.
struct ItemRows {
    const Table& table;
    const Shipment& shipment;
};

// The goods lines of a shipment's items, each item's name read as its row's goods cells; the
// rows' characters Shift-JIS cannot hold are named with their line.
std::vector<std::string> itemGoods(const ItemRows& items, const Mapping& mapping,
                                   std::size_t goodsLines, std::vector<std::string>& problems) {
    std::vector<goods::Item> list;
    for (const ShipmentItem& item : items.shipment.items) {
        RowReader reader(items.table.rows[item.row], mapping);
        std::vector<std::string> parts;
        for (const std::string& cell : reader.cells(Column::Goods, "品名"))
            parts.push_back(joinWith(linesOf(cell), kFullSpace));
        for (const std::string& why : reader.problems)
            problems.push_back(std::to_string(item.line) + "行目の" + why);
        list.push_back({joinWith(parts, kFullSpace), item.quantity});
    }
    std::vector<std::string> lines = goods::linesFor(list, goodsLines, kGoodsLineBytes);
    // One item is never shortened: as on a slip of one row, what does not fit refuses it.
    if (list.size() == 1 && lines.size() == goodsLines) {
        const std::size_t whole = goods::linesFor(list, 100, kGoodsLineBytes).size();
        if (whole > goodsLines)
            problems.push_back("品名が入りきりません（" + std::to_string(whole) +
                               " 行分、この送り状は " + std::to_string(goodsLines) + " 行まで）");
    }
    return lines;
}

SlipRow slipOf(const Record& record, const Mapping& mapping, const slip::SlipEntry& base,
               bool ordererAsSender, const RowChoice& choice, const PostalSource& postal,
               const ItemRows* items) {
    SlipRow out;
    out.line = record.line;
    out.lines = {record.line};
    SlipEntry& e = out.entry;
    e = base;
    e.Edit_Zip.clear(), e.Edit_Add1.clear(), e.Edit_Add2.clear(), e.Edit_Custo1.clear();
    e.Edit_tel.clear(), e.Edit_G1.clear(), e.Edit_G2.clear(), e.Edit_G3.clear();
    e.Edit_de_date1.clear(), e.Edit_de_date2.clear();
    for (const Flag f : kBoxes6)
        e.*f = false;
    for (const Flag f : kBoxes7)
        e.*f = false;

    RowReader row(record, mapping);
    auto& problems = row.problems;
    if (record.unreadable)
        problems.push_back("この行に読めないバイトがあります（ファイルの " +
                           std::to_string(record.line) + "行目、� で表示）");
    out.orderNumber = text::Trim(row.original(Column::OrderNumber));

    // The recipient's columns fill the recipient; when this row leaves them all empty and
    // names an orderer, the orderer stands in, marked so that it is never printed unasked.
    const bool ordererNamed = namesParty(row, kOrderer);
    if (!namesParty(row, kRecipient) && ordererNamed) {
        out.recipientFromOrderer = true;
        readParty(row, kOrdererAsRecipient, true, e, postal);
    } else {
        readParty(row, kRecipient, true, e, postal);
        // A recipient without a telephone who is the orderer (the same name) has the orderer's;
        // a gift's recipient never gets the orderer's number.
        if (e.Edit_tel.empty() && ordererNamed) {
            RowReader orderer(record, mapping);
            std::vector<std::string> tel = orderer.cells(Column::SenderTel, "");
            if (telephone(tel).empty())
                tel = orderer.cells(Column::SenderTelOther, "");
            const std::string number = telephone(tel);
            if (!number.empty() && !exponentForm(number) &&
                sameName(withoutHonorific(readName(orderer, kOrderer.company, kOrderer.family,
                                                   kOrderer.given, kOrderer.name, "")),
                         e.Edit_Custo1) &&
                orderer.problems.empty()) {
                e.Edit_tel = telephoneWithZero(number).value_or(number);
                row.notes.push_back("でんわは注文者（同じお名前）の番号です");
            }
        }
    }

    // Goods: each line of each goods cell, a line longer than its box continued on the next.
    const slip::SlipType* type = slip::findSlipType(base.ComboBox_SEL);
    const std::size_t goodsLines = type ? static_cast<std::size_t>(type->goodsLines) : 3;
    std::vector<std::string> goods;
    if (items)
        goods = itemGoods(*items, mapping, goodsLines, problems);
    else
        for (const std::string& cell : row.cells(Column::Goods, "品名"))
            for (const std::string& line : linesOf(cell))
                for (std::string_view rest = line; !rest.empty();) {
                    const std::size_t cut = cp932::prefixBytes(rest, kGoodsLineBytes);
                    goods.emplace_back(rest.substr(0, cut));
                    rest.remove_prefix(cut);
                }
    if (goods.size() > goodsLines)
        problems.push_back("品名が入りきりません（" + std::to_string(goods.size()) +
                           " 行分、この送り状は " + std::to_string(goodsLines) + " 行まで）");
    std::string* const goodsFields[] = {&e.Edit_G1, &e.Edit_G2, &e.Edit_G3};
    for (std::size_t i = 0; i < goods.size() && i < 3; ++i)
        *goodsFields[i] = goods[i];

    // Requested day and time slot; the user's choice stands in for one the slip cannot take.
    out.dayText = text::Trim(row.original(Column::DeliveryDate));
    out.slotText = text::Trim(row.original(Column::TimeSlot));
    // A cell that says there is no wish ("指定なし", "-") asks for no day: nothing to refuse.
    if (row.has(Column::DeliveryDate) && !saysNoWish(row.original(Column::DeliveryDate))) {
        const std::string text = row.original(Column::DeliveryDate);
        if (auto day = deliveryDay(withoutSpreadsheetMark(text))) {
            e.Edit_de_date1 = day->first;
            e.Edit_de_date2 = day->second;
        } else if (!choice.day) {
            out.dayRefused = true;
            // A spreadsheet's date serial: its day depends on the workbook's date system (1900
            // or 1904), which the file does not say, so it is never turned into a day here.
            const std::string t = text::Trim(text);
            problems.push_back("配達希望日「" + quoteForMessage(text) + "」が読めません" +
                               (t.size() == 5 && onlyDigits(t)
                                    ? "（表計算ソフトの日付の通し番号のようです。列を日付の書式にし"
                                      "て保存し直すか、"
                                      "日付を選んでください）"
                                    : ""));
        } else {
            out.dayRefused = true;
        }
    }
    if (out.dayRefused && choice.day && choice.day->first != RowChoice::kWithout) {
        e.Edit_de_date1 = twoDigits(choice.day->first);
        e.Edit_de_date2 = twoDigits(choice.day->second);
    }
    const bool six = type && type->timeSet == slip::TimeSet::Six;
    const std::size_t boxes = six ? kBoxes6.size() : kBoxes7.size();
    const auto tick = [&](std::size_t box) { e.*(six ? kBoxes6[box] : kBoxes7[box]) = true; };
    if (row.has(Column::TimeSlot) && saysNone(row.original(Column::TimeSlot))) {
        tick(boxes - 1); // 希望なし, as the cell says
    } else if (row.has(Column::TimeSlot) && !saysNoWish(row.original(Column::TimeSlot))) {
        const std::string text = row.original(Column::TimeSlot);
        std::optional<std::size_t> box;
        if (type)
            box = six ? timeBox(text, slip::kTimeSlots6) : timeBox(text, slip::kTimeSlots7);
        if (box) {
            tick(*box);
        } else {
            out.slotRefused = true;
            if (!choice.slot)
                problems.push_back("配達時間帯「" + quoteForMessage(text) +
                                   "」はこの送り状の時間帯にありません");
        }
    }
    if (out.slotRefused && choice.slot && *choice.slot >= 0 &&
        static_cast<std::size_t>(*choice.slot) < boxes && type)
        tick(static_cast<std::size_t>(*choice.slot));

    // The orderer as the sender, when wanted and named in the row.
    if (ordererAsSender && ordererNamed) {
        e.CheckBox_My = true;
        readParty(row, kOrderer, false, e, postal);
    }

    out.problems = std::move(problems);
    out.notes = std::move(row.notes);
    return out;
}

} // namespace

SlipRow toSlip(const Record& record, const Mapping& mapping, const slip::SlipEntry& base,
               bool ordererAsSender, const RowChoice& choice, const PostalSource& postal) {
    return slipOf(record, mapping, base, ordererAsSender, choice, postal, nullptr);
}

SlipRow toSlip(const Table& table, const Shipment& shipment, const Mapping& mapping,
               const slip::SlipEntry& base, bool ordererAsSender, const RowChoice& choice,
               const PostalSource& postal) {
    // The lead row's cells, with the delivery day or time slot that only another row of the
    // parcel names taken from the first row that names it.
    Record merged = table.rows.at(shipment.lead);
    const auto blankCell = [](const std::string& c) {
        return c.find_first_not_of(" \t\r\n") == std::string::npos;
    };
    for (const Column kind : {Column::DeliveryDate, Column::TimeSlot}) {
        bool named = false;
        for (std::size_t i = 0; i < mapping.size() && i < merged.cells.size(); ++i)
            named = named || (mapping[i] == kind && !blankCell(merged.cells[i]));
        if (named)
            continue;
        for (const std::size_t r : shipment.rows) {
            const Record& other = table.rows[r];
            bool has = false;
            for (std::size_t i = 0; i < mapping.size() && i < other.cells.size(); ++i)
                has = has || (mapping[i] == kind && !blankCell(other.cells[i]));
            if (!has)
                continue;
            for (std::size_t i = 0; i < mapping.size() && i < other.cells.size(); ++i)
                if (mapping[i] == kind)
                    merged.cells[i] = other.cells[i];
            break;
        }
    }
    for (const std::size_t r : shipment.rows)
        merged.unreadable = merged.unreadable || table.rows[r].unreadable;
    const ItemRows items{table, shipment};
    SlipRow out = slipOf(merged, mapping, base, ordererAsSender, choice, postal,
                         shipment.rows.size() > 1 ? &items : nullptr);
    out.lines = linesOf(table, shipment);
    out.line = out.lines.front();
    if (out.orderNumber.empty())
        out.orderNumber = shipment.orderNumber;
    return out;
}

} // namespace batch
