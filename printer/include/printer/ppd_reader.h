#pragma once
// A small reader of the PPD files a print server keeps for its driver queues: only the few
// entries the program needs, from text that may be damaged or hostile (any bytes, any length,
// any numbers). Nothing in it reads past the text or trusts a number it has not checked.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mvprn {

// One "*Keyword Option/Text: Value" entry. A quoted value that goes on over several lines is
// given as its first line only.
struct PpdEntry {
    std::string_view keyword; // without the '*'
    std::string_view option;  // empty when the entry has none
    std::string_view text;    // the option's readable text; the option itself when it has none
    std::string_view value;   // trimmed, quotes kept
};

// Calls visit for every entry in the order of the file; comments and other lines are skipped.
void forEachPpdEntry(std::string_view ppd, const std::function<void(const PpdEntry&)>& visit);

// A paper and its unprintable borders, in hundredths of millimetres as the print server states
// sizes.
struct PpdPaper {
    std::string name; // the PageSize choice, e.g. "A4" or "Custom.210x120mm"
    int width = 0;
    int length = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

// The paper the queue's driver prints on when a job names none: the PPD's *DefaultPageSize,
// a named size measured by its *PaperDimension and bordered by its *ImageableArea, or a custom
// size "Custom.WxH[unit]" bordered by the *HWMargins. Empty when the PPD names no default or
// its measures are missing, unreadable or out of bounds.
std::optional<PpdPaper> ppdDefaultPaper(std::string_view ppd);

// The paper of one PageSize choice ("A5", "Custom.210x120mm"), measured and bordered as above;
// empty when the PPD does not describe it.
std::optional<PpdPaper> ppdPaper(std::string_view ppd, std::string_view name);

} // namespace mvprn
