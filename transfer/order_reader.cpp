// おまかせ転送 in stages (transfer/reader/): the text and its folded key, the vocabulary of
// labels, numbers, addresses, names, the blocks a text's values go into, and the assembly of
// the fields from the block chosen.
#include "transfer/order_reader.h"

#include "platform/codepage.h"
#include "reader/delivery.h"
#include "reader/forms.h"
#include "reader/reader.h"

namespace transfer {

using reader::Reader;

// Converts each code page 932 line to UTF-16 and runs the text-wide passes over the whole text. It
// then hands the Reader the line origins, the codes and the send-to marks before feeding it the
// lines one by one. The delivery wish is read last, from the processed text, into the finished
// reading.
OrderReading ReadOrderText(const std::vector<std::string>& lines, const TownDictionary* towns) {
    std::vector<std::u16string> text;
    text.reserve(lines.size());
    for (const std::string& line : lines)
        text.push_back(cp932::toUtf16Lossy(line));
    reader::closeSpacedLetters(text);
    reader::readTextForms(text, towns);
    // origin[i] starts as the input line index of working line i; joinBrokenNumbers receives it
    // together with the text.
    std::vector<int> origin(text.size());
    for (std::size_t i = 0; i < origin.size(); ++i)
        origin[i] = static_cast<int>(i);
    reader::joinBrokenNumbers(text, &origin);
    reader::dropChatSpeakers(text);
    reader::dropQuotedReply(text);
    Reader reader(towns);
    // The appended entry equals the input's line count, so origin holds one more entry than there
    // are input lines.
    origin.push_back(static_cast<int>(lines.size()));
    reader.linesFrom(std::move(origin));
    reader.codesOf(text);
    reader.sendToOf(text);
    for (const std::u16string& line : text)
        reader.feed(line);
    OrderReading reading = reader.finish();
    reader::readDeliveryWish(text, reading);
    return reading;
}

// When the orderer's block filled the fields, its notice goes in front of either message.
std::string SmartGuidance(const OrderReading& reading) {
    // the orderer's address is a guess when no recipient was named: the user is told
    const std::string orderer =
        reading.fromOrderer ? "お届け先の記載がないため、ご注文者を入れました。" : "";
    if (reading.missing.empty())
        return cp932::fromUtf8(reading.fromOrderer
                                   ? "おまかせ転送: " + orderer + "内容を確かめて下さい"
                                   : "おまかせ転送しました。内容を確かめて下さい");
    std::string text;
    // Missing fields are joined by "・" in slip order, so Zip and Tel give
    // "郵便番号・でんわが見つかりませんでした。入力して下さい".
    for (MissingField m : reading.missing) {
        if (!text.empty())
            text += "・";
        switch (m) {
        case MissingField::Zip:
            text += "郵便番号";
            break;
        case MissingField::Address:
            text += "おところ";
            break;
        case MissingField::Name:
            text += "おなまえ";
            break;
        case MissingField::Tel:
            text += "でんわ";
            break;
        }
    }
    // The message is built in UTF-8 and converted to code page 932 once, at the end.
    return cp932::fromUtf8("おまかせ転送: " + orderer + text +
                           "が見つかりませんでした。入力して下さい");
}

// Box 0 is 午前中 and the set's ranges start at box 1. A wish of 14 to 16 gives box 2 with seven
// slots and -1 with six, whose box 2 is 14 to 17.
int TimeSlotIndex(const DeliveryWish& wish, bool sevenSlots) {
    if (wish.slotFrom == 0)
        return -1;
    if (wish.slotFrom == 8 && wish.slotTo == 12)
        return 0;
    constexpr int six[][2] = {{12, 14}, {14, 17}, {17, 19}, {19, 21}};
    constexpr int seven[][2] = {{12, 14}, {14, 16}, {16, 18}, {18, 20}, {20, 21}};
    const auto find = [&](const auto& set) {
        for (std::size_t i = 0; i < std::size(set); ++i)
            if (set[i][0] == wish.slotFrom && set[i][1] == wish.slotTo)
                return static_cast<int>(i) + 1;
        return -1;
    };
    return sevenSlots ? find(seven) : find(six);
}

std::string TimeSlotText(const DeliveryWish& wish) {
    if (wish.slotFrom == 0)
        return {};
    if (wish.slotFrom == 8 && wish.slotTo == 12)
        return cp932::fromUtf8("午前中");
    // Other ranges are written from their hours, so 14 and 16 give "14-16時".
    return std::to_string(wish.slotFrom) + "-" + std::to_string(wish.slotTo) +
           cp932::fromUtf8("時");
}

} // namespace transfer
