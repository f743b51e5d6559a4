#pragma once
// The drawing surface the slip renderer paints on. A printer job provides one; tests record.
// Like a device context it keeps its font and brush until they are changed.
#include <cstdint>
#include <string>
#include <string_view>

namespace slip {

enum class FontStyle : unsigned {
    None = 0,
    Bold = 1,
    Italic = 2,
    Underline = 4,
    StrikeOut = 8,
};

// A set of FontStyle flags; always replaced whole, never merged.
using FontStyles = unsigned;

inline constexpr FontStyles styles(FontStyle s) {
    return static_cast<FontStyles>(s);
}

// 0xRRGGBB
using Rgb = std::uint32_t;
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kWhite = 0xFFFFFF;

class Canvas {
public:
    virtual ~Canvas() = default;

    // Face name as the layout asks for it (UTF-8); the surface maps it to an installed face.
    virtual void setFontFace(const std::string& face) = 0;
    // Points; the surface turns them into dots through its vertical resolution.
    virtual void setFontSize(int points) = 0;
    virtual void setFontColor(Rgb color) = 0;
    virtual void setFontStyle(FontStyles style) = 0;
    // A solid brush: every text is drawn on an opaque box of this colour.
    virtual void setBrushColor(Rgb color) = 0;
    // Draws CP932 text with the top-left corner of its text cell at (x, y) device dots.
    virtual void textOut(int x, int y, std::string_view sjis) = 0;
};

} // namespace slip
