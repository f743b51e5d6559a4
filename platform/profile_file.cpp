#include "platform/profile_file.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/intparse.h"

#include <vector>

namespace mivo {
namespace {

struct Line {
    std::string_view text; // without its line end
    std::size_t begin;     // offset of the line in the content
    std::size_t end;       // offset just past its line end
};

std::vector<Line> splitLines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t eol = content.find_first_of("\r\n", pos);
        std::size_t next;
        if (eol == std::string_view::npos) {
            eol = next = content.size();
        } else {
            next = eol + 1;
            if (content[eol] == '\r' && next < content.size() && content[next] == '\n')
                ++next;
        }
        lines.push_back({content.substr(pos, eol - pos), pos, next});
        pos = next;
    }
    return lines;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Case-insensitive for ASCII letters only; trail bytes of two-byte characters are compared
// exactly, since folding them would make different kanji equal.
bool sameName(std::string_view a, std::string_view b) {
    a = trimBlanks(a);
    b = trimBlanks(b);
    if (a.size() != b.size())
        return false;
    std::size_t i = 0;
    while (i < a.size()) {
        const std::size_t len = cp932::charLength(a, i);
        if (len == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
        } else {
            auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
            if (lower(a[i]) != lower(b[i]))
                return false;
        }
        i += len;
    }
    return true;
}

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimBlanks(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || close == 0)
        return line.substr(1);
    return line.substr(1, close - 1);
}

struct Found {
    bool section = false;
    std::size_t keyLine = SIZE_MAX; // index of the key's line
    std::size_t lastInSection = 0;  // last non-blank line of the section (or its header)
    std::string_view value;
};

Found find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Found f;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i].text)) {
            if (inside)
                break; // only the first section of that name counts
            if (sameName(*name, section)) {
                inside = f.section = true;
                f.lastInSection = i;
            }
            continue;
        }
        if (!inside)
            continue;
        std::string_view t = lines[i].text;
        if (!trimBlanks(t).empty())
            f.lastInSection = i;
        if (t.empty() || t.front() == ';')
            continue;
        const std::size_t eq = t.find('=');
        if (eq == std::string_view::npos)
            continue;
        if (sameName(t.substr(0, eq), key)) {
            f.keyLine = i;
            f.value = t.substr(eq + 1);
            break;
        }
    }
    return f;
}

std::string readContent(const std::filesystem::path& path) {
    std::string content;
    readWholeFile(path, content);
    return content;
}

} // namespace

std::optional<std::string> ProfileFile::lookup(std::string_view content, std::string_view section,
                                               std::string_view key) {
    return ProfileContent(std::string(content)).lookup(section, key);
}

std::string ProfileFile::withValue(std::string_view content, std::string_view section,
                                   std::string_view key, std::string_view value) {
    const auto lines = splitLines(content);
    const Found f = find(lines, section, key);
    const std::string newLine = std::string(trimBlanks(key)) + "=" + std::string(value);
    std::string out;
    out.reserve(content.size() + newLine.size() + section.size() + 8);

    if (f.keyLine != SIZE_MAX) {
        const Line& l = lines[f.keyLine];
        out.append(content.substr(0, l.begin));
        out.append(newLine);
        out.append(content.substr(l.begin + l.text.size())); // keeps that line's own line end
        return out;
    }
    if (f.section) {
        const Line& l = lines[f.lastInSection];
        out.append(content.substr(0, l.end));
        if (l.end == l.begin + l.text.size()) // last line of the file had no line end
            out.append("\r\n");
        out.append(newLine).append("\r\n");
        out.append(content.substr(l.end));
        return out;
    }
    out.append(content);
    if (!out.empty() && out.back() != '\n' && out.back() != '\r')
        out.append("\r\n");
    out.append("[").append(section).append("]\r\n");
    out.append(newLine).append("\r\n");
    return out;
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
    return ProfileContent::load(m_path).readString(section, key, defaultValue);
}

bool ProfileFile::hasKey(std::string_view section, std::string_view key) const {
    return ProfileContent::load(m_path).lookup(section, key).has_value();
}

std::int32_t ProfileFile::readInteger(std::string_view section, std::string_view key,
                                      std::int32_t defaultValue) const {
    return ProfileContent::load(m_path).readInteger(section, key, defaultValue);
}

ProfileContent::ProfileContent(std::string content) : m_content(std::move(content)) {
    for (const auto& l : splitLines(m_content)) {
        const std::size_t index = m_lines.size();
        m_lines.push_back({l.begin, l.text.size()});
        if (sectionName(l.text)) {
            if (!m_sections.empty())
                m_sections.back().endLine = index;
            m_sections.push_back({index, SIZE_MAX});
        }
    }
    if (!m_sections.empty())
        m_sections.back().endLine = m_lines.size();
}

ProfileContent ProfileContent::load(const std::filesystem::path& path, std::size_t maxBytes) {
    std::string content;
    readWholeFile(path, content, maxBytes);
    return ProfileContent(std::move(content));
}

std::optional<std::string> ProfileContent::lookup(std::string_view section,
                                                  std::string_view key) const {
    // Only the first section of that name counts.
    for (const Section& s : m_sections) {
        if (!sameName(*sectionName(text(m_lines[s.header])), section))
            continue;
        for (std::size_t i = s.header + 1; i < s.endLine; ++i) {
            const std::string_view t = text(m_lines[i]);
            if (t.empty() || t.front() == ';')
                continue;
            const std::size_t eq = t.find('=');
            if (eq == std::string_view::npos || !sameName(t.substr(0, eq), key))
                continue;
            std::string_view v = trimBlanks(t.substr(eq + 1));
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            v = v.substr(0, cp932::prefixBytes(v, ProfileFile::kMaxValueBytes));
            return std::string(v);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::string ProfileContent::readString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue) const {
    auto v = lookup(section, key);
    return v ? *v : std::string(defaultValue);
}

std::int32_t ProfileContent::readInteger(std::string_view section, std::string_view key,
                                         std::int32_t defaultValue) const {
    auto v = lookup(section, key);
    if (!v)
        return defaultValue;
    // Only "0x" introduces hexadecimal here; "$" and a bare "x" are not integers in this format.
    std::string_view t = *v;
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ')
        ++i;
    if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X'))
        return defaultValue;
    return parseInt32(t).value_or(defaultValue);
}

void ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    writeFileAtomically(m_path, withValue(readContent(m_path), section, key, value));
}

void ProfileFile::writeStrings(std::string_view section,
                               const std::vector<std::pair<std::string, std::string>>& keyValues) {
    std::string content;
    const bool existed = readWholeFile(m_path, content);
    const std::string before = content;
    for (const auto& [key, value] : keyValues)
        content = withValue(content, section, key, value);
    // A file that already holds every value is left alone: rewriting it safely costs two syncs.
    if (existed && content == before)
        return;
    writeFileAtomically(m_path, content);
}

void ProfileFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
    writeString(section, key, std::to_string(value));
}

} // namespace mivo
