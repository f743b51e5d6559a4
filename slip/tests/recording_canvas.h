/*
 * Every setter stores its value and bumps calls, so a test can tell whether anything touched the
 * canvas at all. textOut snapshots the current font into drawn, and logs the text in colourFaults
 * unless the colour is black and the brush white. Drawn orders by position then text, so lists
 * compare regardless of draw order, and its stream operator keeps failure output printable.
 */
#pragma once
// A canvas that keeps what would have been printed: every text with the font it was drawn in.
#include "slip/canvas.h"

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace slip::test {

struct Font {
    std::string face;
    int size;
    FontStyles style;
    bool operator==(const Font&) const = default;
};

struct Drawn {
    int x;
    int y;
    std::string text; // CP932
    Font font;
    bool operator==(const Drawn&) const = default;
    bool operator<(const Drawn& o) const {
        return std::tie(x, y, text) < std::tie(o.x, o.y, o.text);
    }
};

inline std::ostream& operator<<(std::ostream& os, const Drawn& d) {
    os << "(" << d.x << ", " << d.y << ") [";
    // Bytes from 0x80 up are written as \x followed by their decimal value, so CP932 text stays
    // readable in test output.
    for (unsigned char c : d.text)
        os << (c < 0x80 ? std::string(1, char(c)) : "\\x" + std::to_string(c));
    return os << "] " << d.font.face << " " << d.font.size
              << (d.font.style & styles(FontStyle::Bold) ? " bold" : " regular");
}

class RecordingCanvas : public Canvas {
public:
    void setFontFace(const std::string& face) override { ++calls, m_font.face = face; }
    void setFontSize(int points) override { ++calls, m_font.size = points; }
    void setFontColor(Rgb c) override { ++calls, color = c; }
    void setFontStyle(FontStyles s) override { ++calls, m_font.style = s; }
    void setBrushColor(Rgb c) override { ++calls, brush = c; }
    void textOut(int x, int y, std::string_view sjis) override {
        ++calls;
        // Text must always go down black on an opaque white box.
        if (color != kBlack || brush != kWhite)
            colourFaults.push_back(std::string(sjis));
        drawn.push_back({x, y, std::string(sjis), m_font});
    }

    std::vector<Drawn> drawn;
    std::vector<std::string> colourFaults;
    int calls = 0;
    // Both start at a colour that is neither black nor white, so text drawn before the renderer
    // sets them is recorded as a fault.
    Rgb color = 0x123456;
    Rgb brush = 0x123456;

private:
    Font m_font{"System", 0, 0};
};

} // namespace slip::test
