/*
 * Builds the Japanese "not a valid integer" errors for text that fails to parse as a 32-bit
 * integer, decoding Shift-JIS text lossily for the message.
 */
#include "platform/convert_error.h"

#include "platform/codepage.h"
#include "platform/intparse.h"

namespace mivo {

namespace {

std::string messageFor(std::string_view utf8Text) {
    return "'" + std::string(utf8Text) + "' は有効な整数値ではありません";
}

} // namespace

// Lossy decoding puts U+FFFD in place of bad bytes, so building the message never throws a
// DecodeError itself.
ConvertError::ConvertError(std::string_view sjisText)
    : ConvertError(Message{messageFor(cp932::toUtf8Lossy(sjisText))}) {}

ConvertError::ConvertError(Message message) : std::runtime_error(message.text) {}

ConvertError ConvertError::fromUtf8(std::string_view utf8Text) {
    return ConvertError(Message{messageFor(utf8Text)});
}

// An empty where gives the plain message; otherwise it is prefixed with "<where> の値".
ConvertError ConvertError::readFrom(std::string_view where, std::string_view sjisText) {
    if (where.empty())
        return ConvertError(sjisText);
    return ConvertError(
        Message{std::string(where) + " の値 " + messageFor(cp932::toUtf8Lossy(sjisText))});
}

std::int32_t toInt32OrThrow(std::string_view sjisText, std::string_view where) {
    // Returns the parsed value when there is one; any other text throws, naming where.
    if (const auto v = parseInt32(sjisText))
        return *v;
    throw ConvertError::readFrom(where, sjisText);
}

} // namespace mivo
