#include "platform/codepage.h"

#include "platform/utf8.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace cp932 {
namespace {

// One converter per direction and thread; iconv_open is far costlier than a reset.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns the number of input bytes consumed.
    // errnoOut is 0 on full success, EILSEQ or EINVAL where it stopped.
    std::size_t run(std::string_view in, std::string& out, int& errnoOut) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        errnoOut = 0;
        char buf[1024];
        while (inLeft > 0) {
            char* outPtr = buf;
            std::size_t outLeft = sizeof buf;
            std::size_t r = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buf, static_cast<std::size_t>(outPtr - buf));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                errnoOut = errno;
                break;
            }
        }
        return in.size() - inLeft;
    }

private:
    iconv_t m_cd;
};

Converter& encoder() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}
Converter& decoder() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

std::string utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size() * 3);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        utf8::append(out, c);
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t len;
        long cp = utf8::decodeAt(s, pos, len);
        char32_t c = cp < 0 ? 0xFFFD : static_cast<char32_t>(cp);
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        pos += len;
    }
    return out;
}

// What code page 932 makes of each code point: its one or two bytes, or nothing. iconv is asked
// once per code point and thread and its answer kept. Handing it whole texts instead costs tens
// of microseconds for every character it cannot hold: it turns all the rest of its input into
// UCS-4 before it stops at such a character, and must then be started again behind it.
class EncodeTable {
public:
    static constexpr std::uint16_t kUnknown = 0xFFFF; // 0xFF leads no two-byte character
    static constexpr std::uint16_t kNone = 0xFFFE;

    // Appends the character's bytes to out; false when code page 932 cannot hold it.
    bool append(char32_t ch, std::string& out) {
        std::uint16_t& code = ch < 0x10000 ? m_bmp[ch] : other(ch);
        if (code == kUnknown)
            code = ask(ch);
        if (code == kNone)
            return false;
        if (code > 0xFF)
            out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
        return true;
    }

private:
    std::uint16_t& other(char32_t ch) { return m_other.try_emplace(ch, kUnknown).first->second; }

    static std::uint16_t ask(char32_t ch) {
        std::string utf8, bytes;
        utf8::append(utf8, ch);
        int err;
        encoder().run(utf8, bytes, err);
        if (err != 0 || bytes.empty() || bytes.size() > 2)
            return kNone;
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        return bytes.size() == 1
                   ? b0
                   : static_cast<std::uint16_t>(b0 << 8 | static_cast<unsigned char>(bytes[1]));
    }

    std::vector<std::uint16_t> m_bmp = std::vector<std::uint16_t>(0x10000, kUnknown);
    std::unordered_map<char32_t, std::uint16_t> m_other;
};

EncodeTable& encodeTable() {
    thread_local EncodeTable table;
    return table;
}

// Shared by the strict and lossy encoders: drops invisible characters, maps look-alikes and
// encodes the rest; onBad hears of each character it cannot, in the order of the text.
template <typename OnBad> std::string encode(std::string_view utf8, OnBad onBad) {
    EncodeTable& table = encodeTable();
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t len;
        const long cp = utf8::decodeAt(utf8, pos, len);
        if (cp < 0) {
            onBad(char32_t{0xFFFD}, pos, true);
        } else if (!isInvisible(static_cast<char32_t>(cp))) {
            const char32_t ch = mapLookAlike(static_cast<char32_t>(cp));
            if (!table.append(ch, out))
                onBad(ch, pos, false);
        }
        pos += len;
    }
    return out;
}

} // namespace

UnencodableError::UnencodableError(char32_t ch, std::size_t utf8Offset)
    : std::runtime_error("Shift-JIS (CP932) cannot hold the character " + describe(ch)), m_ch(ch),
      m_offset(utf8Offset) {}

DecodeError::DecodeError(const std::string& what, std::size_t byteOffset)
    : std::runtime_error(what), m_offset(byteOffset) {}

std::string describe(char32_t ch) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
    std::string s = buf;
    if (ch >= 0x20 && ch != 0x7F && ch != 0xFFFD) {
        s += " \"";
        utf8::append(s, ch);
        s += "\"";
    }
    return s;
}

char32_t mapLookAlike(char32_t ch) {
    switch (ch) {
    case 0x301C:
        return 0xFF5E; // WAVE DASH -> FULLWIDTH TILDE (CP932 0x8160)
    case 0x2212:
        return 0xFF0D; // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS (0x817C)
    case 0x2016:
        return 0x2225; // DOUBLE VERTICAL LINE -> PARALLEL TO (0x8161)
    case 0x2014:
        return 0x2015; // EM DASH -> HORIZONTAL BAR (0x815C)
    case 0x00A2:
        return 0xFFE0; // CENT SIGN (0x8191)
    case 0x00A3:
        return 0xFFE1; // POUND SIGN (0x8192)
    case 0x00AC:
        return 0xFFE2; // NOT SIGN (0x81CA)
    case 0x00A5:
        return 0xFFE5; // YEN SIGN -> FULLWIDTH YEN SIGN (0x818F)
    case 0x00A6:
        return 0xFFE4; // BROKEN BAR (0xFA55)
    case 0x5DFF:
        return 0x5E02; // 巿 (with the stroke through) -> 市, as it is typed for it in addresses
    case 0x2011:       // NON-BREAKING HYPHEN
    case 0x2012:       // FIGURE DASH
    case 0x2013:       // EN DASH
    case 0x2043:       // HYPHEN BULLET
    case 0xFE63:       // SMALL HYPHEN-MINUS
        return 0xFF0D; // as the minus sign: a dash in a phone number must not vanish
    case 0x00A0:       // NO-BREAK SPACE
    case 0x202F:       // NARROW NO-BREAK SPACE
    case 0x205F:       // MEDIUM MATHEMATICAL SPACE
        return 0x0020;
    default:
        if (ch >= 0x2000 && ch <= 0x200A) // EN QUAD ... HAIR SPACE
            return 0x0020;
        return ch;
    }
}

bool isInvisible(char32_t ch) {
    return ch == 0x00AD                      // SOFT HYPHEN
           || (ch >= 0x200B && ch <= 0x200F) // zero-width spaces and joiners, direction marks
           || (ch >= 0x202A && ch <= 0x202E) // direction embeddings and overrides
           || (ch >= 0x2060 && ch <= 0x2064) // WORD JOINER, invisible operators
           || (ch >= 0x2066 && ch <= 0x2069) // direction isolates
           // Variation selectors only choose a glyph's form (葛 with its ideographic variant
           // selector, as web pages and name registers paste it): the character before them
           // reads the same without.
           || (ch >= 0xFE00 && ch <= 0xFE0F) || (ch >= 0xE0100 && ch <= 0xE01EF) ||
           ch == 0xFEFF; // ZERO WIDTH NO-BREAK SPACE, byte order mark
}

std::string fromUtf8(std::string_view utf8) {
    return encode(utf8, [](char32_t ch, std::size_t offset, bool invalidUtf8) {
        if (invalidUtf8)
            throw DecodeError("invalid UTF-8 byte at offset " + std::to_string(offset), offset);
        throw UnencodableError(ch, offset);
    });
}

std::string fromUtf8Lossy(std::string_view utf8, std::vector<char32_t>* leftOut) {
    std::unordered_set<char32_t> listed;
    if (leftOut)
        listed.insert(leftOut->begin(), leftOut->end());
    return encode(utf8, [&](char32_t ch, std::size_t, bool) {
        if (leftOut && listed.insert(ch).second)
            leftOut->push_back(ch);
    });
}

std::string toUtf8(std::string_view sjis) {
    std::string out;
    out.reserve(sjis.size() * 3 / 2);
    int err;
    std::size_t used = decoder().run(sjis, out, err);
    if (err != 0)
        throw DecodeError("invalid Shift-JIS byte at offset " + std::to_string(used), used);
    return out;
}

std::size_t appendFromCharset(std::string_view in, const char* charset, std::string& out) {
    // Whole files go through here: converted straight into out, in large steps, since some of
    // iconv's converters cost far more per call than per byte.
    const iconv_t cd = iconv_open("CP932", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert ") + charset + " to CP932");
    std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t done = out.size();
    while (inLeft > 0) {
        out.resize(done + inLeft + 64); // CP932 takes at most as many bytes as the usual input
        char* outPtr = out.data() + done;
        std::size_t outLeft = out.size() - done;
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        done = static_cast<std::size_t>(outPtr - out.data());
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG)
            break;
    }
    out.resize(done);
    return in.size() - inLeft;
}

std::string toUtf8Lossy(std::string_view sjis) {
    std::string out;
    out.reserve(sjis.size() * 3 / 2);
    while (!sjis.empty()) {
        int err;
        std::size_t used = decoder().run(sjis, out, err);
        sjis.remove_prefix(used);
        if (err == 0)
            break;
        utf8::append(out, 0xFFFD);
        sjis.remove_prefix(1);
    }
    return out;
}

std::string fromUtf16(std::u16string_view utf16) {
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t c = utf16[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if ((high && (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF)) ||
            (low && (i == 0 || utf16[i - 1] < 0xD800 || utf16[i - 1] > 0xDBFF)))
            throw UnencodableError(c, i);
    }
    return fromUtf8(utf16ToUtf8(utf16));
}

std::u16string toUtf16(std::string_view sjis) {
    return utf8ToUtf16(toUtf8(sjis));
}
std::u16string toUtf16Lossy(std::string_view sjis) {
    return utf8ToUtf16(toUtf8Lossy(sjis));
}

std::size_t prefixBytes(std::string_view s, std::size_t maxBytes) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t len = charLength(s, pos);
        if (pos + len > maxBytes)
            break;
        pos += len;
    }
    return pos;
}

} // namespace cp932
