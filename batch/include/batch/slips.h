#pragma once
// An order row becomes a slip of the current slip type, or is refused with the reasons: a
// character Shift-JIS cannot hold, a field longer than its place on the slip, a missing or
// malformed postal code. Nothing is ever cut to make a row fit.
#include "batch/csv.h"
#include "batch/mapping.h"
#include "batch/shipments.h"
#include "postal/postal.h"
#include "slip/slip_entry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace batch {

// Bytes of CP932 text: おところ① is warned above 40 bytes in the window, and its second line
// has the same room on the form.
inline constexpr std::size_t kAddressLineBytes = 40;
inline constexpr std::size_t kNameBytes = 80;
inline constexpr std::size_t kGoodsLineBytes = 24;
inline constexpr std::size_t kZipBytes = 8; // "123-4567"

struct AddressLines {
    std::string line1;
    std::string line2;
    bool fits = true; // false: even split over both lines the address is too long
};

// Address parts (CP932) joined into two lines. The parts of the first group (prefecture, city,
// street, address) fill line 1 while they fit; a part that does not fit is broken after a
// blank, after 都道府県市区町村郡, or before its house number, else at the last whole
// character; what is left starts line 2, followed by the second group (address 2, building).
// When that leaves line 2 too long, the address is broken instead where both lines hold their
// part: between town and block number, else before the building, else between words, else
// between two characters. Nothing is cut; fits is false only when no such place exists.
AddressLines joinAddress(const std::vector<std::string>& firstGroup,
                         const std::vector<std::string>& secondGroup,
                         std::size_t lineBytes = kAddressLineBytes);

// What the user chose for a row whose delivery day or time slot the slip cannot take.
struct RowChoice {
    static constexpr int kWithout = -1;
    // A box of the slip type's time-slot set (0 = 午前中), or kWithout: no slot printed.
    std::optional<int> slot;
    // A month and day, or {kWithout, kWithout}: no delivery day printed.
    std::optional<std::pair<int, int>> day;
};

struct SlipRow {
    std::size_t line = 0;           // of the file: the first of the slip's rows
    std::vector<std::size_t> lines; // every row of the slip's parcel, ascending
    slip::SlipEntry entry;
    std::vector<std::string> problems; // UTF-8, for the list; empty: printable
    // What was restored from a form a spreadsheet left (a postal code's or telephone's leading
    // zero), UTF-8, so that the user sees it beside the row.
    std::vector<std::string> notes;
    std::string orderNumber; // UTF-8, as the file writes it; empty when none
    // The row's recipient cells are empty and the orderer's filled the slip in their place:
    // printed only when the user says so.
    bool recipientFromOrderer = false;
    // The file's delivery day or time slot could not be used (a problem says why), so a
    // RowChoice may stand in for it.
    bool dayRefused = false;
    bool slotRefused = false;
    // The delivery day and time slot cells as the file writes them (UTF-8, trimmed), by which a
    // choice made for one slip is offered for every slip of the same value.
    std::string dayText, slotText;
    bool printable() const { return problems.empty(); }
};

// The postal dictionary, asked only for a row that needs it; nothing when it is not installed.
using PostalSource = std::function<std::shared_ptr<const postal::Dictionary>()>;

// base carries what every slip shares: slip type, sender, date, notice, print size, offsets.
// Its recipient, goods, requested day and time slot are replaced by the row's. With
// ordererAsSender the row's orderer is the sender when the row names one. A choice replaces
// the day or slot the row's cells give.
// Spreadsheets store codes and telephones as numbers: a postal code of five or six digits gets
// its leading zeros back only when that code is in the dictionary and agrees with the row's
// address; a telephone gets its leading 0 back where Japanese numbering leaves no doubt; a
// number in exponent form (9.01235E+09) has lost digits and refuses the row. Each restoration
// is named in notes.
SlipRow toSlip(const Record& record, const Mapping& mapping, const slip::SlipEntry& base,
               bool ordererAsSender, const RowChoice& choice = {}, const PostalSource& postal = {});

// The slip of a parcel (batch/shipments.h): the recipient of its lead row, the delivery day and
// time slot of the lead row or else of the first row that names them, and, for a parcel of
// several rows, the goods of its items in order, an item a line, the rest summed up ("他2点")
// where they do not all fit.
SlipRow toSlip(const Table& table, const Shipment& shipment, const Mapping& mapping,
               const slip::SlipEntry& base, bool ordererAsSender, const RowChoice& choice = {},
               const PostalSource& postal = {});

} // namespace batch
