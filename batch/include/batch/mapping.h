#pragma once
// Which column of an order export holds which part of a slip: the kinds of column, and the
// assignments the user corrected, remembered per heading set. What the headings say is read
// in batch/headings.h.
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
    // Added later; kept after the others so that older numbering stays valid.
    FamilyName,
    GivenName,
    SenderFamilyName,
    SenderGivenName,
    OrderNumber,
    // What an item row of an order says of its item, kept for the shop's upload of tracking
    // numbers: the item's id (order-item-id, 商品ID, SKU) and how many.
    ItemId,
    Quantity,
    // Which of the order's recipients a row goes to (送り先番号), when an order has several.
    RecipientNumber,
    // The recipient's other telephone (携帯), which fills the slip when the first holds none.
    TelOther,
    SenderTelOther,
};
inline constexpr int kColumnKinds = static_cast<int>(Column::SenderTelOther) + 1;

// One entry per heading cell.
using Mapping = std::vector<Column>;

// Name shown in the dialog (UTF-8), and the key written to the memory file (ASCII).
std::string_view columnLabel(Column c);
std::string_view columnKey(Column c);
std::optional<Column> columnFromKey(std::string_view key);
// Every kind in the order the dialog lists them.
const std::vector<Column>& columnsInListOrder();

// Kinds whose cells are joined when several columns hold them: zip and telephone parts,
// address parts, company and department, goods.
bool takesSeveralCells(Column c);
bool isOrdererColumn(Column c);
// A column of the recipient's person: name, company, address, postal code, telephone.
bool isRecipientColumn(Column c);
// The recipient's kind of an orderer's column (Zip for SenderZip); others unchanged.
Column asRecipient(Column c);
// The orderer's kind of a recipient's column (SenderZip for Zip); others unchanged.
Column asOrderer(Column c);

// The mappings the user corrected, one per heading set (the same headings in any order), in a
// small profile file beside the program's other files. Written atomically, so a crash never
// leaves a torn file.
class MappingMemory {
public:
    static constexpr std::string_view kFileName = "mivo_csvmap.ini";

    explicit MappingMemory(std::filesystem::path path) : m_path(std::move(path)) {}

    // The remembered mapping of this heading set, if any and if it still fits it.
    std::optional<Mapping> recall(const std::vector<std::string>& header) const;
    // Throws mivo::FileError when the file cannot be written; the old file then stays.
    void remember(const std::vector<std::string>& header, const Mapping& mapping) const;

private:
    std::filesystem::path m_path;
};

// The assignment as the batch tool lists it, one line per column:
// "3\t送付先郵便番号1\t郵便番号", then a line on whose columns fill the recipient.
std::string describeMapping(const std::vector<std::string>& header, const Mapping& mapping,
                            bool buyerIsRecipient, bool remembered);

// The remembered mapping, or the recognised one (batch/headings.h).
Mapping mappingFor(const MappingMemory& memory, const std::vector<std::string>& header);

} // namespace batch
