#pragma once
// The one error for a text that should hold an integer and does not, shared by the renderer's
// state values and the window's printer registration so both say the same words.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mivo {

// "'abc' は有効な整数値ではありません". what() is UTF-8.
class ConvertError : public std::runtime_error {
public:
    // The text that failed, as CP932 bytes; the message shows it decoded.
    explicit ConvertError(std::string_view sjisText);
    // The same error for a text the caller already holds as UTF-8 (a field of the window).
    static ConvertError fromUtf8(std::string_view utf8Text);
    // The error for a value read from a file, which names where it was read (UTF-8, such as
    // "<file> の [<section>] の <key>") in front: "<where> の値 'abc'
    // は有効な整数値ではありません".
    static ConvertError readFrom(std::string_view where, std::string_view sjisText);

private:
    struct Message {
        std::string text;
    };
    explicit ConvertError(Message message);
};

// parseInt32, or ConvertError naming the text, and where it was read when where is not empty.
std::int32_t toInt32OrThrow(std::string_view sjisText, std::string_view where = {});

} // namespace mivo
