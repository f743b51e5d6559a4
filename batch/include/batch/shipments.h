#pragma once
// A slip is a parcel, not a row. Marketplace and cart exports write one row per item: the order
// number repeats, and the shipping columns are repeated on every row or filled only on the
// order's first. The rows are grouped here into shipments, one slip each:
// - rows of one order number and one recipient are one shipment, wherever they stand;
// - a row whose recipient cells are all empty belongs to its order's shipment (the one before
//   it in the file, else the first after it);
// - one order with several recipients (a 送り先番号 column, or recipient cells that differ)
//   gives one shipment per recipient;
// - different order numbers stay different shipments, even to the same person;
// - without an order-number column, or a row without an order number, a row is a shipment.
// A shipment keeps its rows and its items, so that the shop's upload of tracking numbers can
// name every item line of the order.
#include "batch/csv.h"
#include "batch/mapping.h"

#include <cstddef>
#include <string>
#include <vector>

namespace batch {

// One item row of a shipment.
struct ShipmentItem {
    std::size_t row = 0;  // index into Table::rows
    std::size_t line = 0; // the file's line the row starts on, from 1
    // UTF-8, trimmed, as the file writes them; empty when the export has no such column.
    std::string itemId; // the ItemId column: order-item-id, 明細ID, 商品ID or SKU
    std::string name;   // the Goods cells, lines and cells joined with a blank
    // The Quantity column's whole number; 1 when the export has none or the cell holds none.
    int quantity = 1;
};

struct Shipment {
    std::string orderNumber;     // UTF-8, trimmed; empty: the row named no order
    std::string recipientNumber; // the RecipientNumber column's cell, when it has one
    // Indexes into Table::rows in file order; every row of the export is in one shipment.
    std::vector<std::size_t> rows;
    // The row whose recipient, delivery day and time slot fill the slip: the first that names
    // the recipient (the first row when none does).
    std::size_t lead = 0;
    // Rows that name goods, an item id or a quantity, in file order. A row that carries only
    // the shipping (an order's heading row in some carts) is no item.
    std::vector<ShipmentItem> items;
};

// The shipments of a table in the order of their first rows. Every row is in exactly one.
std::vector<Shipment> groupShipments(const Table& table, const Mapping& mapping);

// The file lines of a shipment's rows, ascending.
std::vector<std::size_t> linesOf(const Table& table, const Shipment& shipment);

// "2, 3, 5行目" or "2〜4行目" for messages and the list.
std::string describeLines(const std::vector<std::size_t>& lines);

} // namespace batch
