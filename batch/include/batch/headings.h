#pragma once
// Which column of an order export holds which part of a slip, read from what each heading says:
// whose it is, which field, which part.
#include "batch/csv.h"
#include "batch/mapping.h"

#include <string>
#include <string_view>
#include <vector>

namespace batch {

// Whose a heading says its column is.
enum class Role : std::uint8_t { None, Recipient, Orderer };
Role roleOf(std::string_view heading);

struct Assignment {
    Mapping mapping;
    // The file names an orderer (buyer, billing) and no recipient: the orderer's columns were
    // taken as the recipient's, for a shop that ships to the one who paid.
    bool buyerIsRecipient = false;
};

// The assignment read from the headings (UTF-8). A heading is split into whose it is (a
// recipient word such as お届け先, 送付先, 配送先, Ship, recipient, or an orderer word such as
// 注文者, 購入者, ご依頼主, Bill, buyer; as prefix, suffix or bracketed qualifier), its field,
// and its part (1/2/3, 姓/名). Reading columns (フリガナ, カナ) are never a name. When both an
// orderer and a recipient block exist the recipient's fills the slip.
Assignment assign(const std::vector<std::string>& header);

// Whether a record reads as column headings: two or more cells name fields of a slip or an
// order, and none holds a number of five digits or more, as a postal code, a telephone or a
// title's date does.
bool namesKnownFields(const std::vector<std::string>& cells);
// An export read with its heading found that way: a spreadsheet's title line and blank lines
// above the headings are no orders.
Table readExport(std::string_view bytes);
Mapping recognise(const std::vector<std::string>& header);

} // namespace batch
