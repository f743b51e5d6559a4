// おまかせ転送 in stages (transfer/reader/): the text and its folded key, the vocabulary of
// labels, numbers, addresses, names, the blocks a text's values go into, and the assembly of
// the fields from the block chosen.
#include "transfer/order_reader.h"

#include "platform/codepage.h"
#include "reader/reader.h"

namespace transfer {

using reader::Reader;

OrderReading ReadOrderText(const std::vector<std::string>& lines, const TownDictionary* towns) {
    std::vector<std::u16string> text;
    text.reserve(lines.size());
    for (const std::string& line : lines)
        text.push_back(cp932::toUtf16Lossy(line));
    reader::closeSpacedLetters(text);
    reader::dropChatSpeakers(text);
    reader::dropQuotedReply(text);
    Reader reader(towns);
    reader.codesOf(text);
    for (const std::u16string& line : text)
        reader.feed(line);
    return reader.finish();
}

std::string SmartGuidance(const OrderReading& reading) {
    if (reading.missing.empty())
        return cp932::fromUtf8("おまかせ転送しました。内容を確かめて下さい");
    std::string text;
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
    return cp932::fromUtf8("おまかせ転送: " + text + "が見つかりませんでした。入力して下さい");
}

} // namespace transfer
