/*
 * Lays out an order's items on a fixed number of CP932 goods lines, each of a fixed byte width.
 * linesFor turns every named item into its text through itemText, then tries three layouts in
 * turn. First every item whole, wrapped across lines; then one shortened item per line; last the
 * first items with a closing "他N点" count. continued and shortened do the cutting through
 * cp932::prefixBytes.
 */
#include "goods.h"

#include "platform/codepage.h"

namespace batch::goods {

namespace {

const std::string kEllipsis = cp932::fromUtf8("…");
const std::string kTimes = cp932::fromUtf8("×");

// The text broken into lines of lineBytes, each break between two characters.
std::vector<std::string> continued(std::string_view text, std::size_t lineBytes) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t cut = cp932::prefixBytes(text, lineBytes);
        if (cut == 0)
            break; // a line narrower than one character holds nothing
        out.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    return out;
}

std::string shortened(const std::string& text, std::size_t lineBytes) {
    if (text.size() <= lineBytes)
        return text;
    // The ellipsis's bytes are held back from the width so the shortened text with "…" still fits
    // lineBytes.
    return text.substr(0, cp932::prefixBytes(text, lineBytes - kEllipsis.size())) + kEllipsis;
}

} // namespace

std::string itemText(const Item& item) {
    // A quantity of 1 or less, zero and negatives included, shows the name alone.
    if (item.quantity <= 1)
        return item.name;
    return item.name + kTimes + std::to_string(item.quantity);
}

std::vector<std::string> linesFor(const std::vector<Item>& items, std::size_t lines,
                                  std::size_t lineBytes) {
    std::vector<std::string> texts;
    // Items with empty names take no line and are not counted in "他N点".
    for (const Item& item : items)
        if (!item.name.empty())
            texts.push_back(itemText(item));
    std::vector<std::string> whole;
    for (const std::string& t : texts)
        for (std::string& line : continued(t, lineBytes))
            whole.push_back(std::move(line));
    if (whole.size() <= lines)
        return whole;
    std::vector<std::string> out;
    if (lines == 0)
        return out;
    if (texts.size() <= lines) {
        for (const std::string& t : texts)
            out.push_back(shortened(t, lineBytes));
        return out;
    }
    for (std::size_t k = 0; k + 1 < lines; ++k)
        out.push_back(shortened(texts[k], lineBytes));
    // Example: five items on three lines give two shortened names and "他3点".
    out.push_back(cp932::fromUtf8("他") + std::to_string(texts.size() - (lines - 1)) +
                  cp932::fromUtf8("点"));
    return out;
}

} // namespace batch::goods
