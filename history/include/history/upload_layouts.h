#pragma once
// The shop systems whose order exports CSV取込 knows by their headings, and the files that carry
// the tracking numbers back: each shop system takes its own upload layout, and the generic CSV
// (trackingCsv) suits the rest.
#include "history/store.h"
#include "history/tracking.h"

#include <string>
#include <vector>

namespace history {

// The shop system of an order export from its column headings (UTF-8): "rakuten", "yahoo",
// "amazon", "base", "stores", "shopify", "colorme"; empty when the headings name none.
std::string shopSystemOfHeadings(const std::vector<std::string>& headings);
// Its name for people ("楽天市場 (RMS)" …); the name itself when unknown.
std::string shopSystemLabel(const std::string& system);

struct UploadLayout {
    std::string name;       // for --format: "generic", "amazon"
    std::string label;      // for F6's list
    std::string shopSystem; // the shop system that takes it; empty for the generic CSV
    std::string suffix;     // of the file name: ".csv", ".txt"
};
// The generic CSV first, then each shop system's own.
const std::vector<UploadLayout>& uploadLayouts();
const UploadLayout* uploadLayout(const std::string& name);
// The layout for slips of these shop systems: the shop system's own when all of them came from
// the one system that has one, else the generic CSV.
const UploadLayout& uploadLayoutFor(const std::vector<SlipRecord>& records);

struct UploadFile {
    std::string bytes;
    int lines = 0;   // of data, the heading aside
    int skipped = 0; // records the layout cannot name (no order number)
};
// The file of the layout for records with tracking numbers. The generic CSV is written in the
// chosen encoding; a shop system's layout in its own. Throws HistoryError for an unknown layout
// or a text the encoding cannot hold.
UploadFile writeUpload(const std::string& layout, const std::vector<SlipRecord>& records,
                       CsvEncoding genericEncoding);

// Amazon's shipment confirmation flat file: tab-separated, a line per item of each order (one
// line for the whole order when its items are not known), ship-date yyyy-mm-dd from the slip's
// date, carrier-code "Japan Post".
UploadFile amazonShipConfirmation(const std::vector<SlipRecord>& records);

} // namespace history
