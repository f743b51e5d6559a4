#pragma once
// Code page 932 (Shift-JIS as Windows writes it) <-> Unicode.
// Core texts are CP932 byte strings in std::string; conversion happens only at the edges.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cp932 {

// A character that code page 932 cannot hold. The message names the character.
class UnencodableError : public std::runtime_error {
public:
    UnencodableError(char32_t ch, std::size_t utf8Offset);
    char32_t character() const { return m_ch; }
    std::size_t offset() const { return m_offset; }

private:
    char32_t m_ch;
    std::size_t m_offset;
};

// Bytes that are not valid Shift-JIS (or, for UTF-8 input, not valid UTF-8).
class DecodeError : public std::runtime_error {
public:
    DecodeError(const std::string& what, std::size_t byteOffset);
    std::size_t offset() const { return m_offset; }

private:
    std::size_t m_offset;
};

// Strict conversions: throw on anything that would lose or invent a character.
std::string fromUtf8(std::string_view utf8); // UTF-8 -> CP932
std::string toUtf8(std::string_view sjis);   // CP932 -> UTF-8
std::string fromUtf16(std::u16string_view utf16);
std::u16string toUtf16(std::string_view sjis);

// Lenient encode for pasted text: keeps every character it can and lists those it left out
// (in order of appearance, duplicates kept out). Invalid UTF-8 bytes count as U+FFFD.
std::string fromUtf8Lossy(std::string_view utf8, std::vector<char32_t>* leftOut);

// Text in another character set (an iconv name such as "EUC-JISX0213") -> CP932, appended to
// out. Returns the number of input bytes converted: all of them, or up to the first character
// that cannot be read or that CP932 cannot hold.
std::size_t appendFromCharset(std::string_view in, const char* charset, std::string& out);

// Lenient decode for drawing and display: invalid bytes become U+FFFD, nothing throws.
std::string toUtf8Lossy(std::string_view sjis);
std::u16string toUtf16Lossy(std::string_view sjis);

// Unicode look-alikes that other encoders produce, mapped to the character CP932 holds: dashes
// to "－" (U+FF0D), the Unicode spaces to a blank, 巿 to 市.
char32_t mapLookAlike(char32_t ch);

// Zero-width and format characters: they show nothing, so encoding drops them without a word.
bool isInvisible(char32_t ch);

// True for a byte that starts a two-byte character (0x81-0x9F, 0xE0-0xFC).
inline bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Length in bytes of the character at pos (1 or 2; 1 for a lone lead byte at the end).
inline std::size_t charLength(std::string_view s, std::size_t pos) {
    return (isLeadByte(static_cast<unsigned char>(s[pos])) && pos + 1 < s.size()) ? 2 : 1;
}

// Largest prefix of at most maxBytes bytes that does not cut a two-byte character.
std::size_t prefixBytes(std::string_view s, std::size_t maxBytes);

// "U+301C" style name of a character, for messages.
std::string describe(char32_t ch);

} // namespace cp932
