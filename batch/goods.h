#pragma once
// The goods lines of a parcel of several items, written the way a person fills the slip's
// 品名 lines: an item a line while they last, the rest summed up as "他2点".
#include <cstddef>
#include <string>
#include <vector>

namespace batch::goods {

struct Item {
    std::string name; // CP932, one line
    int quantity = 1;
};

// The item as one goods text: its name, and "×3" after it when more than one is sent.
std::string itemText(const Item& item);

// At most `lines` lines of at most lineBytes bytes each (CP932), never a character cut in two:
// - every item whole, a long one continued on the next line, when all fit;
// - else an item a line, a name too long for its line shortened with "…";
// - else the first lines - 1 items so, and the last line "他N点" for the N items left.
std::vector<std::string> linesFor(const std::vector<Item>& items, std::size_t lines,
                                  std::size_t lineBytes);

} // namespace batch::goods
