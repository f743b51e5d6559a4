/*
 * Sorts pasted order text into zip, address, name and phone fields by chaining handler functions
 * that all read and write one TransferState. BitBtn_1Click sets the order: Memo21 drops blank and
 * mark-bearing lines into Memo2, Memo22 wraps them back into Memo1, then the trim and one-line
 * steps normalise seven slots before two classification passes. Handlers pass values through state
 * fields, so each test writes an input field, calls a handler, reads its output field and leaves
 * those fields changed. Text stays in code page 932 bytes throughout.
 */
#include "transfer/transfer.h"

#include "numedit/num_edit_model.h"
#include "platform/codepage.h"
#include "text/text_ops.h"
#include "transfer/classifiers.h"
#include "transfer/labels.h"

#include <array>

namespace transfer {

using text::CharCount;
using text::RemoveAll;
using text::StrToIntOrZero;
using text::Trim;
using text::TrimZen;
using text::ZenToHan;

namespace {

// Only this many memo lines are filtered, and only this many wrapped lines are kept afterwards.
constexpr std::size_t kMemoScanLines = 16;
// Number of memo lines that the trim, one-line and classification steps look at; writeSlots drops
// any later lines.
constexpr std::size_t kSlots = 7;
// Byte length of the slot head that SpeedButton_1lineClick tests as a zip.
constexpr std::size_t kZipHeadBytes = 8;
constexpr std::size_t kRestBytes = 80;

struct Texts {
    // BitBtn_1Click writes this into both the zip/tel input and the verdict after each match.
    std::string zipTelReset = cp932::fromUtf8("〒電話番工判断");
    std::string zip = ZipTelVerdictText(ZipTel::Zip);
    std::string tel = ZipTelVerdictText(ZipTel::Tel);
};

// Built once on first use, so the UTF-8 conversions run a single time.
const Texts& texts() {
    static const Texts t;
    return t;
}

// Pixel widths used for wrapping: 11 for a two-byte character, 6 for a one-byte one.
int glyphWidth(std::size_t charBytes) {
    return charBytes == 2 ? 11 : 6;
}

// A blank is a one-byte space or the two-byte sequence 81 40; WrapMemo2Line breaks only at these.
bool isBlankChar(std::string_view s, std::size_t pos, std::size_t len) {
    return (len == 1 && s[pos] == ' ') || (len == 2 && s.substr(pos, 2) == "\x81\x40");
}

// MemoLine returns missing lines as empty, so all seven slots are always filled; lines past the
// seventh are not read.
std::array<std::string, kSlots> readSlots(const std::vector<std::string>& memo) {
    std::array<std::string, kSlots> slots;
    for (std::size_t k = 0; k < kSlots; ++k)
        slots[k] = Trim(MemoLine(memo, k));
    return slots;
}

// Replaces the whole memo with exactly seven lines, so anything past the seventh is lost; slots is
// left moved-from.
void writeSlots(std::vector<std::string>& memo, std::array<std::string, kSlots>& slots) {
    memo.assign(std::make_move_iterator(slots.begin()), std::make_move_iterator(slots.end()));
}

// Runs the slot through the half-width handler by way of Edit_M, which keeps the converted text
// afterwards.
void toHalfWidth(TransferState& s, std::string& slot) {
    s.Edit_M = slot;
    SpeedButton_ZenMClick(s);
    slot = s.Edit_M;
}

} // namespace

// An out-of-range index gives an empty line; any other line is cut to at most kMemoLineBytes at a
// character boundary.
std::string MemoLine(const std::vector<std::string>& memo, std::size_t index) {
    if (index >= memo.size())
        return {};
    const std::string& line = memo[index];
    return line.substr(0, cp932::prefixBytes(line, kMemoLineBytes));
}

// Greedy wrap to kMemo2TextWidth pixels: on overflow the line ends just after the last blank seen,
// or before the overflowing character if there was none. Characters between the cut and pos are
// measured again into the next line's width, and the same character is then retried. For example,
// with a blank ending at byte 10 and overflow at byte 20, bytes 10 to 19 open the next line
// already counted. Empty input yields one empty line.
std::vector<std::string> WrapMemo2Line(std::string_view line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    std::size_t pos = 0;
    std::size_t breakAfterSpace = std::string_view::npos;
    int width = 0;
    while (pos < line.size()) {
        const std::size_t len = cp932::charLength(line, pos);
        const int w = glyphWidth(len);
        if (width + w > kMemo2TextWidth) {
            const std::size_t cut =
                breakAfterSpace != std::string_view::npos ? breakAfterSpace : pos;
            out.emplace_back(line.substr(start, cut - start));
            start = cut;
            breakAfterSpace = std::string_view::npos;
            width = 0;
            for (std::size_t p = start; p < pos; p += cp932::charLength(line, p))
                width += glyphWidth(cp932::charLength(line, p));
            continue;
        }
        width += w;
        pos += len;
        // Tested after advancing, so breakAfterSpace points past the blank and the blank stays at
        // the end of the emitted line.
        if (isBlankChar(line, pos - len, len))
            breakAfterSpace = pos;
    }
    out.emplace_back(line.substr(start));
    return out;
}

// Every Memo2 entry yields at least one line, so the empty padding from SpeedButton_Memo21Click
// shows up as empty lines.
std::vector<std::string> Memo2Lines(const TransferState& state) {
    std::vector<std::string> lines;
    for (const std::string& added : state.Memo2)
        for (std::string& shown : WrapMemo2Line(added))
            lines.push_back(std::move(shown));
    return lines;
}

// Keeps what numedit::FilterText passes with default options and removes leading zeros; the trim
// step compares the result's length with 2.
std::string NumericPrefixValue(std::string_view line) {
    return numedit::StripLeadingZeros(numedit::FilterText(line, numedit::FilterOptions{}));
}

void SpeedButton_ZipTel_ChkClick(TransferState& s) {
    s.SpeedButton_ZipTel_Chk = ZipTelVerdictText(ClassifyZipTel(s.Edit_ZipTel_chk));
}

void SpeedButton_46Click(TransferState& s) {
    // "0" marks a match, and BitBtn_1Click tests for exactly that text.
    s.Label_46 = IsPrefecture(s.Edit_46) ? "0" : "xxxx";
}

void SpeedButton_Name_AddrClick(TransferState& s) {
    const NameAddrCount c = CountNameAddr(s.Edit_HowManyWords);
    // Both counts are stored as decimal text, which BitBtn_1Click parses back with StrToIntOrZero.
    s.Label_na_1 = std::to_string(c.characters);
    s.Label_na_2 = std::to_string(c.marks);
}

void SpeedButton_HowManyWordsClick(TransferState& s) {
    s.SpeedButton_HowManyWords = std::to_string(CountMailWebMarks(s.Edit_HowManyWords));
}

void SpeedButton_ZenMClick(TransferState& s) {
    s.Edit_M = ZenToHan(s.Edit_M);
}

// Scans only the first 16 lines of Memo1, drops blank lines and lines with any mail or web mark,
// and stores the rest trimmed. A dropped line resets Edit_HowManyWords to empty and its count to
// "0".
void SpeedButton_Memo21Click(TransferState& s) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < kMemoScanLines; ++i) {
        std::string line = Trim(MemoLine(s.Memo1, i));
        if (line.empty())
            continue;
        s.Edit_HowManyWords = line;
        SpeedButton_HowManyWordsClick(s);
        if (StrToIntOrZero(s.SpeedButton_HowManyWords) > 0) {
            s.Edit_HowManyWords.clear();
            s.SpeedButton_HowManyWords = "0";
            continue;
        }
        kept.push_back(std::move(line));
    }
    // Pads with empty strings to exactly 16 entries.
    kept.resize(kMemoScanLines);
    s.Memo2 = std::move(kept);
}

// Rebuilds Memo1 from the first 16 wrapped lines, counting blank ones, and keeps only the
// non-blank ones. For example, three kept lines that each wrap in two, plus 13 empty padding
// lines, give 19 wrapped lines; the first 16 hold 6 texts, so Memo1 gets 6 lines.
void SpeedButton_Memo22Click(TransferState& s) {
    const std::vector<std::string> shown = Memo2Lines(s);
    s.Memo1.clear();
    for (std::size_t i = 0; i < kMemoScanLines && i < shown.size(); ++i) {
        std::string line = Trim(shown[i]);
        if (!line.empty())
            s.Memo1.push_back(std::move(line));
    }
}

// If a slot's first 8 bytes are judged a zip and the rest has more than 6 characters, the slot is
// cut to those bytes. Up to 80 bytes of the rest then go into the first blank slot after it; if
// there is none, they are dropped. The loop examines a moved tail again when it reaches that slot.
void SpeedButton_1lineClick(TransferState& s) {
    std::array<std::string, kSlots> slots = readSlots(s.Memo1);
    for (std::size_t k = 0; k < kSlots; ++k) {
        const std::string_view slot(slots[k]);
        const std::string head(slot.substr(0, kZipHeadBytes));
        std::string_view rest = slot.substr(std::min(slot.size(), kZipHeadBytes));
        // A character straddling the byte limit is left out whole.
        rest = rest.substr(0, cp932::prefixBytes(rest, kRestBytes));
        s.Edit_ZipTel_chk = head;
        SpeedButton_ZipTel_ChkClick(s);
        if (s.SpeedButton_ZipTel_Chk != texts().zip || CharCount(rest) <= 6)
            continue;
        // rest views slots[k], so it is copied before slots[k] is overwritten.
        std::string restCopy(rest);
        slots[k] = head;
        for (std::size_t j = k + 1; j < kSlots; ++j) {
            if (Trim(slots[j]).empty()) {
                slots[j] = std::move(restCopy);
                break;
            }
        }
    }
    writeSlots(s.Memo1, slots);
}

void BitBtn_MemoCLSClick(TransferState& s) {
    s.Memo1.clear();
    s.Memo2.clear();
}

// Strips labels from each of the seven slots and trims them; a slot whose numeric value has more
// than two characters is turned half-width. MvNumEdit_ZenChk ends up holding the last slot's
// value.
void SpeedButton_trimClick(TransferState& s) {
    std::array<std::string, kSlots> slots = readSlots(s.Memo1);
    for (std::size_t k = 0; k < kSlots; ++k) {
        std::string& slot = slots[k];
        slot = TrimZen(RemoveLabels(slot));
        s.MvNumEdit_ZenChk = NumericPrefixValue(slot);
        if (s.MvNumEdit_ZenChk.size() > 2)
            toHalfWidth(s, slot);
        // The last line is always half-width, already before its own labels are removed.
        toHalfWidth(s, slots[kSlots - 1]);
    }
    writeSlots(s.Memo1, slots);
}

// Filtering and wrapping come first, so NoText is returned only when no usable line remains, and
// the output fields are cleared only after that check.
TransferResult BitBtn_1Click(TransferState& s) {
    const Texts& t = texts();
    SpeedButton_Memo21Click(s);
    SpeedButton_Memo22Click(s);
    s.Label_46 = "46";
    if (s.Memo1.empty())
        return TransferResult::NoText;

    s.Edit_Zip.clear();
    s.Edit_Add1.clear();
    s.Edit_Add2.clear();
    s.Edit_Custo1.clear();
    s.Edit_tel.clear();

    SpeedButton_trimClick(s);
    SpeedButton_1lineClick(s);
    std::array<std::string, kSlots> slots = readSlots(s.Memo1);

    // Each field keeps only the first line that matches it; later matches are still removed from
    // their slots.
    std::string zip, prefecture, addressA, addressB, name, phone;
    for (std::string& slot : slots) {
        s.Label_org = Trim(slot);
        s.Edit_ZipTel_chk = s.Label_org;
        SpeedButton_ZipTel_ChkClick(s);
        if (s.SpeedButton_ZipTel_Chk == t.zip) {
            if (zip.empty())
                zip = s.Label_org;
            slot.clear();
            s.Edit_ZipTel_chk = t.zipTelReset;
            s.SpeedButton_ZipTel_Chk = t.zipTelReset;
        }
        // Tests Label_org rather than the slot, so the phone test sees the original text even
        // after a zip match has cleared the slot.
        s.Edit_ZipTel_chk = s.Label_org;
        SpeedButton_ZipTel_ChkClick(s);
        if (s.SpeedButton_ZipTel_Chk == t.tel) {
            if (phone.empty())
                phone = s.Label_org;
            slot.clear();
            s.Edit_ZipTel_chk = t.zipTelReset;
            s.SpeedButton_ZipTel_Chk = t.zipTelReset;
        }
    }

    // Second pass over the slots not taken as zip or phone. The first prefecture match wins;
    // otherwise a line with no marks or at most 6 characters becomes the name, and other lines
    // fill addressA and then addressB. For example, n = 12 with m = 0 gives a name and n = 12 with
    // m = 2 an address; a third address line is dropped.
    for (const std::string& slot : slots) {
        if (slot.empty())
            continue;
        s.Label_org = Trim(slot);
        s.Edit_46 = Trim(slot);
        SpeedButton_46Click(s);
        if (s.Label_46 == "0") {
            if (prefecture.empty())
                prefecture = s.Label_org;
            continue;
        }
        s.Edit_HowManyWords = s.Label_org;
        SpeedButton_Name_AddrClick(s);
        const int n = StrToIntOrZero(s.Label_na_1);
        const int m = StrToIntOrZero(s.Label_na_2);
        if (m == 0 || n <= 6) {
            if (name.empty())
                name = s.Label_org;
        } else if (addressA.empty()) {
            addressA = s.Label_org;
        } else if (addressB.empty()) {
            addressB = s.Label_org;
        }
    }

    if (s.Edit_Zip.empty())
        s.Edit_Zip = zip;
    if (s.Edit_Add1.empty())
        s.Edit_Add1 = Trim(prefecture) + Trim(addressA);
    if (s.Edit_Add2.empty())
        s.Edit_Add2 = addressB;
    if (s.Edit_Custo1.empty())
        s.Edit_Custo1 = name;
    if (s.Edit_tel.empty())
        s.Edit_tel = phone;
    // Converted after assignment, so zip and phone always come out half-width.
    s.Edit_Zip = ZenToHan(s.Edit_Zip);
    s.Edit_tel = ZenToHan(s.Edit_tel);
    return TransferResult::Transferred;
}

// Runs the filter and wrap steps on a fresh state and leaves the caller's data alone. Returns true
// when more than seven lines survive, more than the slots hold, or when a non-blank, mark-free
// line lies beyond the 16 scanned lines.
bool LeavesLinesUnread(const std::vector<std::string>& memo) {
    TransferState s;
    s.Memo1 = memo;
    SpeedButton_Memo21Click(s);
    SpeedButton_Memo22Click(s);
    if (s.Memo1.size() > kSlots)
        return true;
    for (std::size_t i = kMemoScanLines; i < memo.size(); ++i)
        if (!Trim(memo[i]).empty() && CountMailWebMarks(memo[i]) == 0)
            return true;
    return false;
}

// Splits at CR, LF or CRLF, with the pair counting once. A trailing break adds no empty line and
// empty text gives no lines; "a\r\n\nb" gives "a", "", "b".
std::vector<std::string> SplitMemoText(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

} // namespace transfer
