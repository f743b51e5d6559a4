// Arbitrary bytes, valid Shift-JIS or not, through each classifier and the whole transfer.
#include "text/text_ops.h"
#include "transfer/classifiers.h"
#include "transfer/order_reader.h"
#include "transfer/postal_towns.h"
#include "transfer/transfer.h"
#include "transfer/transfer_json.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    transfer::ClassifyZipTel(bytes);
    transfer::IsPrefecture(bytes);
    transfer::CountNameAddr(bytes);
    transfer::CountMailWebMarks(bytes);
    transfer::NumericPrefixValue(bytes);
    text::TrimZen(bytes);
    if (text::ZenToHan(bytes).size() > bytes.size())
        std::abort();

    transfer::TransferState s;
    s.Memo1 = transfer::SplitMemoText(bytes);
    bool hadText = false;
    for (std::size_t i = 0; i < 16 && i < s.Memo1.size(); ++i)
        hadText |= !text::Trim(s.Memo1[i]).empty();
    const transfer::TransferResult r = transfer::BitBtn_1Click(s);
    if (r == transfer::TransferResult::Transferred && s.Memo1.size() != 7)
        std::abort();
    // Mail and web lines can empty an otherwise non-blank memo, never the other way round.
    if (!hadText && r != transfer::TransferResult::NoText)
        std::abort();

    // おまかせ転送 on the same lines: it reads every line and never invents a field.
    const std::vector<std::string> lines = transfer::SplitMemoText(bytes);
    // With a small town dictionary too, so that the anchor's look-ups run.
    static const transfer::PostalTowns towns(
        postal::Dictionary::load({TRANSFER_FIXTURES "/towns.zipcode"}));
    for (const transfer::TownDictionary* dictionary :
         {static_cast<const transfer::TownDictionary*>(nullptr),
          static_cast<const transfer::TownDictionary*>(&towns)}) {
        const transfer::OrderReading reading = transfer::ReadOrderText(lines, dictionary);
        const transfer::RecipientFields& f = reading.fields;
        for (const std::string* field : {&f.zip, &f.add1, &f.add2, &f.name, &f.tel})
            if (field->size() > bytes.size() + 8)
                std::abort();
        if (!f.zip.empty() && f.zip.size() != 8)
            std::abort();
    }

    // The same bytes read as pasted UTF-8, through both transfers.
    transfer::TransferToJson(bytes);
    transfer::SmartTransferToJson(bytes);
    return 0;
}
