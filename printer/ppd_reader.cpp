#include "printer/ppd_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

namespace mvprn {
namespace {

// The longest side a page may have: it is handed over as PDF, whose pages end at 200 inches.
constexpr double kMaxHundredths = 200 * 2540;
constexpr double kPoint = 2540.0 / 72; // hundredths of a millimetre

bool blank(char c) {
    return c == ' ' || c == '\t';
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// What a value holds inside its quotes, or the value itself when it has none; nothing when its
// quotes do not close on the line (a value over several lines, or a file cut short).
std::string_view unquoted(std::string_view value) {
    if (value.empty() || value.front() != '"')
        return value;
    const std::size_t close = value.find('"', 1);
    return close == std::string_view::npos ? std::string_view() : value.substr(1, close - 1);
}

// A plain decimal number as PPDs write them ("612", "8.27", "-0.5"), taken off the front of s.
// Long runs of digits are refused rather than overflowing.
std::optional<double> takeNumber(std::string_view& s) {
    s = trimmed(s);
    std::size_t at = 0;
    const bool negative = at < s.size() && s[at] == '-';
    if (negative)
        ++at;
    double value = 0;
    int digits = 0;
    for (; at < s.size() && digit(s[at]); ++at) {
        if (++digits > 9)
            return std::nullopt;
        value = value * 10 + (s[at] - '0');
    }
    if (at < s.size() && s[at] == '.') {
        double scale = 0.1;
        for (++at; at < s.size() && digit(s[at]); ++at, ++digits) {
            value += (s[at] - '0') * scale;
            scale /= 10;
        }
    }
    if (digits == 0)
        return std::nullopt;
    s.remove_prefix(at);
    return negative ? -value : value;
}

// Whitespace-separated numbers filling all of out, and nothing else in the text.
template <std::size_t N> bool takeNumbers(std::string_view s, std::array<double, N>& out) {
    for (double& v : out) {
        const std::optional<double> n = takeNumber(s);
        if (!n)
            return false;
        v = *n;
    }
    return trimmed(s).empty();
}

// A length in hundredths of a millimetre, when it is one a page can have.
std::optional<int> pageLength(double hundredths) {
    if (!(hundredths >= 1 && hundredths <= kMaxHundredths))
        return std::nullopt;
    return static_cast<int>(std::lround(hundredths));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20) && std::isalpha(static_cast<unsigned char>(x));
           });
}

// Hundredths of a millimetre in one unit of a custom size; the units a PPD may name.
std::optional<double> unitLength(std::string_view unit) {
    static constexpr std::pair<std::string_view, double> kUnits[] = {
        {"pt", kPoint}, {"in", 2540}, {"ft", 30480}, {"cm", 1000}, {"mm", 100}, {"m", 100000},
    };
    if (unit.empty())
        return kPoint;
    for (const auto& [name, length] : kUnits)
        if (equalsIgnoringCase(unit, name))
            return length;
    return std::nullopt;
}

// "Custom.WxH[unit]", points when it names no unit.
bool readCustomSize(std::string_view name, PpdPaper& paper) {
    constexpr std::string_view kPrefix = "Custom.";
    if (name.substr(0, kPrefix.size()) != kPrefix)
        return false;
    name.remove_prefix(kPrefix.size());
    const std::optional<double> width = takeNumber(name);
    if (!width || name.empty() || (name.front() != 'x' && name.front() != 'X'))
        return false;
    name.remove_prefix(1);
    const std::optional<double> length = takeNumber(name);
    const std::optional<double> unit = unitLength(name);
    if (!length || !unit)
        return false;
    const std::optional<int> w = pageLength(*width * *unit);
    const std::optional<int> h = pageLength(*length * *unit);
    if (!w || !h)
        return false;
    paper.width = *w;
    paper.length = *h;
    return true;
}

// Borders in points (left, bottom, right, top); none at all when they are not borders of this
// paper (beyond any page, or leaving no page between them).
void setBorders(PpdPaper& paper, const std::array<double, 4>& points) {
    std::array<int, 4> b{};
    for (std::size_t k = 0; k < b.size(); ++k) {
        // A printable area reaching past the paper leaves no border on that side.
        const double h = std::max(points[k] * kPoint, 0.0);
        if (!(h <= kMaxHundredths))
            return;
        b[k] = static_cast<int>(std::lround(h));
    }
    if (b[0] + b[2] >= paper.width || b[1] + b[3] >= paper.length)
        return;
    paper.left = b[0];
    paper.bottom = b[1];
    paper.right = b[2];
    paper.top = b[3];
}

} // namespace

void forEachPpdEntry(std::string_view ppd, const std::function<void(const PpdEntry&)>& visit) {
    std::size_t pos = 0;
    while (pos < ppd.size()) {
        std::size_t end = ppd.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = ppd.size();
        const std::string_view line = ppd.substr(pos, end - pos);
        pos = end + 1;
        if (line.size() < 2 || line[0] != '*' || line[1] == '%')
            continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        PpdEntry entry;
        entry.value = trimmed(line.substr(colon + 1));
        if (!entry.value.empty() && entry.value.front() == '"' &&
            entry.value.find('"', 1) == std::string_view::npos) {
            // The value goes on over the next lines: none of them is an entry.
            const std::size_t close = ppd.find('"', pos);
            pos = close == std::string_view::npos ? ppd.size() : close + 1;
        }
        const std::string_view head = line.substr(1, colon - 1);
        const std::size_t gap = head.find_first_of(" \t");
        entry.keyword = head.substr(0, gap);
        if (gap != std::string_view::npos) {
            const std::string_view spec = trimmed(head.substr(gap));
            const std::size_t slash = spec.find('/');
            entry.option = spec.substr(0, slash);
            entry.text = slash == std::string_view::npos ? spec : spec.substr(slash + 1);
        }
        visit(entry);
    }
}

std::optional<PpdPaper> ppdDefaultPaper(std::string_view ppd) {
    std::string_view name;
    bool named = false;
    forEachPpdEntry(ppd, [&](const PpdEntry& e) {
        if (e.keyword == "DefaultPageSize" && !named) {
            name = e.value;
            named = true;
        }
    });
    return ppdPaper(ppd, name);
}

std::optional<PpdPaper> ppdPaper(std::string_view ppd, std::string_view name) {
    if (name.empty())
        return std::nullopt;
    PpdPaper paper;
    paper.name = std::string(name);
    std::string_view hwMargins;
    forEachPpdEntry(ppd, [&](const PpdEntry& e) {
        if (e.keyword == "HWMargins" && hwMargins.empty())
            hwMargins = unquoted(e.value);
    });

    std::array<double, 4> borders{};
    const bool haveHwMargins = takeNumbers(hwMargins, borders);
    if (paper.name.rfind("Custom.", 0) == 0) {
        if (!readCustomSize(paper.name, paper))
            return std::nullopt;
        if (haveHwMargins)
            setBorders(paper, borders);
        return paper;
    }

    std::optional<std::array<double, 2>> dimension;
    std::optional<std::array<double, 4>> area;
    forEachPpdEntry(ppd, [&](const PpdEntry& e) {
        if (e.option != paper.name)
            return;
        if (e.keyword == "PaperDimension" && !dimension) {
            std::array<double, 2> d{};
            if (takeNumbers(unquoted(e.value), d))
                dimension = d;
        } else if (e.keyword == "ImageableArea" && !area) {
            std::array<double, 4> a{};
            if (takeNumbers(unquoted(e.value), a))
                area = a;
        }
    });
    if (!dimension)
        return std::nullopt;
    const std::optional<int> w = pageLength((*dimension)[0] * kPoint);
    const std::optional<int> h = pageLength((*dimension)[1] * kPoint);
    if (!w || !h)
        return std::nullopt;
    paper.width = *w;
    paper.length = *h;
    if (area) {
        // The printable area's corners from the bottom left: the borders are what lies outside.
        const auto [llx, lly, urx, ury] = *area;
        setBorders(paper, {llx, lly, (*dimension)[0] - urx, (*dimension)[1] - ury});
    } else if (haveHwMargins) {
        setBorders(paper, borders);
    }
    return paper;
}

} // namespace mvprn
