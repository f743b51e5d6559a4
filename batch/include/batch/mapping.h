#pragma once
// Which column of an order export holds which part of a slip: recognised from the header
// names shops commonly export, corrected by the user, and remembered per header set.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

enum class Column : std::uint8_t {
    Ignore,
    // Recipient
    Zip,
    Prefecture,
    City,
    Street,
    Address1,
    Address2,
    Building,
    Company,
    Name,
    Tel,
    // The order
    Goods,
    DeliveryDate,
    TimeSlot,
    // The orderer, printed as the sender when the user wants it
    SenderZip,
    SenderPrefecture,
    SenderCity,
    SenderStreet,
    SenderAddress1,
    SenderAddress2,
    SenderBuilding,
    SenderCompany,
    SenderName,
    SenderTel,
};
inline constexpr int kColumnKinds = static_cast<int>(Column::SenderTel) + 1;

// One entry per header cell.
using Mapping = std::vector<Column>;

// Name shown in the dialog (UTF-8), and the key written to the memory file (ASCII).
std::string_view columnLabel(Column c);
std::string_view columnKey(Column c);
std::optional<Column> columnFromKey(std::string_view key);

// Columns that may take several cells: a split name, several goods columns.
bool takesSeveralCells(Column c);

// The mapping read from the header names (UTF-8). Names are compared without blanks,
// brackets and their contents ("氏名(姓)"), with full-width letters and digits as ASCII; a
// recipient prefix (お届け先, 送付先, 配送先 …) or none means the recipient, an orderer prefix
// (注文者, ご依頼主, 購入者 …) the orderer. A kind that takes one cell goes to the first
// column that names it; later ones are ignored.
Mapping recognise(const std::vector<std::string>& header);

// The mappings the user corrected, one per header set, in a small profile file beside the
// program's other files. Written atomically, so a crash never leaves a torn file.
class MappingMemory {
public:
    static constexpr std::string_view kFileName = "mivo_csvmap.ini";

    explicit MappingMemory(std::filesystem::path path) : m_path(std::move(path)) {}

    // The remembered mapping of exactly this header, if any and if it still fits it.
    std::optional<Mapping> recall(const std::vector<std::string>& header) const;
    // Throws mivo::FileError when the file cannot be written; the old file then stays.
    void remember(const std::vector<std::string>& header, const Mapping& mapping) const;

private:
    std::filesystem::path m_path;
};

// The remembered mapping, or the recognised one.
Mapping mappingFor(const MappingMemory& memory, const std::vector<std::string>& header);

} // namespace batch
