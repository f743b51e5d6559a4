// Arbitrary bytes as an order export: read as a table within its bounds, its columns assigned
// from the headings, every row made a slip, with and without the orderer as sender.
#include "batch/csv.h"
#include "batch/headings.h"
#include "batch/slips.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// A slip said to be printable holds only what fits its boxes.
void checkPrintable(const batch::SlipRow& row) {
    if (!row.printable())
        return;
    const slip::SlipEntry& e = row.entry;
    if (e.Edit_Zip.size() != batch::kZipBytes || e.Edit_Add1.size() > batch::kAddressLineBytes ||
        e.Edit_Add2.size() > batch::kAddressLineBytes || e.Edit_Custo1.size() > batch::kNameBytes)
        std::abort();
    for (const std::string* g : {&e.Edit_G1, &e.Edit_G2, &e.Edit_G3})
        if (g->size() > batch::kGoodsLineBytes)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    batch::Table table;
    try {
        table = batch::readTable(bytes);
    } catch (const batch::CsvError&) {
        return 0;
    }
    const batch::Mapping mapping = batch::assign(table.header).mapping;
    if (mapping.size() != table.header.size() || table.header.size() > batch::kMaxCells)
        std::abort();
    batch::unreadableNote(table);
    slip::SlipEntry base;
    base.ComboBox_SELIndex = 0;
    std::size_t lastLine = 0;
    for (const batch::Record& r : table.rows) {
        // Rows are in the file's order, each on a line of its own, at least as wide as the
        // headings.
        if (r.line <= lastLine || r.cells.size() < table.header.size() ||
            r.cells.size() > batch::kMaxCells)
            std::abort();
        for (const std::string& cell : r.cells)
            if (cell.size() >
                batch::kMaxCellBytes * 3) // the bound in UTF-8, from Shift-JIS at most
                std::abort();
        lastLine = r.line;
        for (const bool ordererAsSender : {false, true}) {
            const batch::SlipRow row = batch::toSlip(r, mapping, base, ordererAsSender);
            if (row.line != r.line)
                std::abort();
            checkPrintable(row);
        }
    }
    return 0;
}
