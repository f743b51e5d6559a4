#pragma once
// The pasted-text transfer and its memo tools, free of any window. The entry window copies the
// memo and the five recipient fields into a TransferState, runs a reaction and copies them back;
// the hidden controls the reactions talk through are plain members under their control names.
// All texts are code page 932 byte strings.
#include <string>
#include <string_view>
#include <vector>

namespace transfer {

struct TransferState {
    // The transfer memo, one entry per line (no wrap).
    std::vector<std::string> Memo1;
    // The hidden wrapping memo, as the lines that were added to it; Memo2Lines() gives what it
    // displays.
    std::vector<std::string> Memo2;

    // Recipient fields of the entry window.
    std::string Edit_Zip;
    std::string Edit_Add1;
    std::string Edit_Add2;
    std::string Edit_Custo1;
    std::string Edit_tel;

    // Hidden controls: classifier inputs and verdicts, and the values between the steps.
    std::string Label_org;
    std::string Edit_ZipTel_chk;
    std::string SpeedButton_ZipTel_Chk;
    std::string Edit_46;
    std::string Label_46;
    std::string Edit_HowManyWords;
    std::string Label_na_1;
    std::string Label_na_2;
    std::string SpeedButton_HowManyWords;
    std::string Edit_M;
    std::string MvNumEdit_ZenChk;
};

// Reading a memo line gives at most this many bytes (never half a character); past the last
// line it gives the empty text.
constexpr std::size_t kMemoLineBytes = 4096;
std::string MemoLine(const std::vector<std::string>& memo, std::size_t index);

// Width of the hidden memo's text area and the measure of its font, in pixels: every
// single-byte character is 6 wide, every double-byte character 11.
constexpr int kMemo2TextWidth = 554;
// Displayed lines of one text line in the hidden memo: broken behind the last space (" " or
// "　") that still fits, or behind the last character that fits when there is no such space.
std::vector<std::string> WrapMemo2Line(std::string_view line);
std::vector<std::string> Memo2Lines(const TransferState& state);

// The value the hidden numeric edit box holds after it was given the line: its leading number
// (full-width digits read as half-width), at most 9 integer digits and 3 decimals, leading zeros
// dropped.
std::string NumericPrefixValue(std::string_view line);

// Classifiers on the hidden boxes.
void SpeedButton_ZipTel_ChkClick(TransferState& s);   // Edit_ZipTel_chk -> SpeedButton_ZipTel_Chk
void SpeedButton_46Click(TransferState& s);           // Edit_46 -> Label_46 ("0" or "xxxx")
void SpeedButton_Name_AddrClick(TransferState& s);    // Edit_HowManyWords -> Label_na_1, _2
void SpeedButton_HowManyWordsClick(TransferState& s); // -> SpeedButton_HowManyWords
void SpeedButton_ZenMClick(TransferState& s);         // Edit_M := ZenToHan(Edit_M)

// Memo tools.
void SpeedButton_Memo21Click(TransferState& s); // usable lines of Memo1 into Memo2
void SpeedButton_Memo22Click(TransferState& s); // non-blank displayed lines of Memo2 into Memo1
void SpeedButton_1lineClick(TransferState& s);  // split a leading postal code; Memo1 = 7 lines
void BitBtn_MemoCLSClick(TransferState& s);     // empties both memos

// Label clean-up of the first seven memo lines (RemoveLabels, then TrimZen, then half-width when
// the line starts with a number of three or more characters); Memo1 afterwards holds exactly
// seven lines.
void SpeedButton_trimClick(TransferState& s);

enum class TransferResult {
    NoText,     // nothing usable in the memo: the fields were left as they were
    Transferred // fields cleared and filled; the window moves the focus to Edit_Zip
};
// The transfer. The window shows "転送テキストがありません" on NoText and refreshes the
// address warning in either case.
TransferResult BitBtn_1Click(TransferState& s);

// True when the memo holds a line the transfer does not read: more than seven lines after the
// pre-cleaning, or a usable line past the sixteenth, which the pre-cleaning never looks at.
bool LeavesLinesUnread(const std::vector<std::string>& memo);

// Splits pasted text into memo lines at CR LF, LF or CR. A final line break opens no new line.
std::vector<std::string> SplitMemoText(std::string_view text);

} // namespace transfer
