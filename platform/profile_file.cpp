#include "platform/profile_file.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/intparse.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mivo {
namespace {

struct TextLine {
    std::string_view text; // without its line end
    std::size_t begin;     // offset of the line in the content
    std::size_t end;       // offset just past its line end
};

// The lines of a text one after the other; a CR, an LF or CR LF ends a line. Files of many
// megabytes are read at start and written at every end: the next CR and the next LF are each
// found with memchr and kept until passed, so that every byte is looked at about once whether
// the file ends its lines with CR LF, LF or CR alone.
class LineScanner {
public:
    explicit LineScanner(std::string_view content)
        : m_content(content), m_cr(find('\r', 0)), m_lf(find('\n', 0)) {}

    bool next(TextLine& line) {
        if (m_pos >= m_content.size())
            return false;
        if (m_cr < m_pos)
            m_cr = find('\r', m_pos);
        if (m_lf < m_pos)
            m_lf = find('\n', m_pos);
        const std::size_t eol = std::min(m_cr, m_lf);
        std::size_t end = eol;
        if (eol < m_content.size())
            end = eol + (eol == m_cr && m_lf == eol + 1 && m_lf < m_content.size() ? 2 : 1);
        line = {m_content.substr(m_pos, eol - m_pos), m_pos, end};
        m_pos = end;
        return true;
    }

private:
    // The first c at or after from; the content's size when there is none.
    std::size_t find(char c, std::size_t from) const {
        if (from >= m_content.size())
            return m_content.size();
        const void* p = std::memchr(m_content.data() + from, c, m_content.size() - from);
        return p ? static_cast<std::size_t>(static_cast<const char*>(p) - m_content.data())
                 : m_content.size();
    }

    std::string_view m_content;
    std::size_t m_pos = 0;
    std::size_t m_cr, m_lf;
};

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

std::string readContent(const std::filesystem::path& path) {
    std::string content;
    readWholeFile(path, content);
    return content;
}

// What ProfileFile::withValues gives; nothing when that is the content as it is, so that
// a file that already holds every value is neither copied nor compared.
std::optional<std::string>
changedContent(std::string_view content, std::string_view section,
               const std::vector<std::pair<std::string, std::string>>& keyValues) {
    if (keyValues.empty())
        return std::nullopt;
    // A key given twice keeps its first place and its last value.
    struct Entry {
        std::string_view key, value;
        std::size_t line = SIZE_MAX; // offset of its line in content, when it has one
        std::size_t lineLength = 0;
    };
    std::vector<Entry> entries;
    for (const auto& [key, value] : keyValues) {
        auto same = [&, k = key](const Entry& e) { return sameName(e.key, k); };
        if (auto it = std::find_if(entries.begin(), entries.end(), same); it != entries.end())
            *it = {key, value};
        else
            entries.push_back({key, value});
    }
    auto lineOf = [](const Entry& e) {
        return std::string(trimBlanks(e.key)) + "=" + std::string(e.value);
    };

    // One scan for the first section of that name: its key lines and its last non-blank line,
    // behind which new keys go.
    bool inside = false, found = false;
    TextLine last{};
    LineScanner scan(content);
    for (TextLine l; scan.next(l);) {
        if (auto name = sectionName(l.text)) {
            if (inside)
                break;
            if (sameName(*name, section)) {
                inside = found = true;
                last = l;
            }
            continue;
        }
        if (!inside)
            continue;
        if (!trimBlanks(l.text).empty())
            last = l;
        if (l.text.empty() || l.text.front() == ';')
            continue;
        const std::size_t eq = l.text.find('=');
        if (eq == std::string_view::npos)
            continue;
        for (Entry& e : entries)
            if (e.line == SIZE_MAX && sameName(l.text.substr(0, eq), e.key)) {
                e.line = l.begin;
                e.lineLength = l.text.size();
                break;
            }
    }

    const bool unchanged =
        found && std::all_of(entries.begin(), entries.end(), [&](const Entry& e) {
            return e.line != SIZE_MAX && content.substr(e.line, e.lineLength) == lineOf(e);
        });
    if (unchanged)
        return std::nullopt;

    std::string out;
    out.reserve(content.size() + 64 * entries.size() + section.size() + 8);
    if (!found) {
        out.append(content);
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out.append("\r\n");
        out.append("[").append(section).append("]\r\n");
        for (const Entry& e : entries)
            out.append(lineOf(e)).append("\r\n");
        return out;
    }
    // Rewritten lines keep their own line ends; new keys follow the section's last line.
    std::vector<const Entry*> rewritten;
    for (const Entry& e : entries)
        if (e.line != SIZE_MAX)
            rewritten.push_back(&e);
    std::sort(rewritten.begin(), rewritten.end(),
              [](const Entry* a, const Entry* b) { return a->line < b->line; });
    std::size_t copied = 0;
    for (const Entry* e : rewritten) {
        out.append(content.substr(copied, e->line - copied)).append(lineOf(*e));
        copied = e->line + e->lineLength;
    }
    out.append(content.substr(copied, last.end - copied));
    bool lineEnded = last.end != last.begin + last.text.size();
    for (const Entry& e : entries) {
        if (e.line != SIZE_MAX)
            continue;
        if (!lineEnded) // the last line of the file had no line end
            out.append("\r\n");
        out.append(lineOf(e)).append("\r\n");
        lineEnded = true;
    }
    out.append(content.substr(last.end));
    return out;
}

} // namespace

std::optional<std::string> ProfileFile::lookup(std::string_view content, std::string_view section,
                                               std::string_view key) {
    return ProfileContent(std::string(content)).lookup(section, key);
}

std::string ProfileFile::withValue(std::string_view content, std::string_view section,
                                   std::string_view key, std::string_view value) {
    return withValues(content, section, {{std::string(key), std::string(value)}});
}

std::string
ProfileFile::withValues(std::string_view content, std::string_view section,
                        const std::vector<std::pair<std::string, std::string>>& keyValues) {
    auto changed = changedContent(content, section, keyValues);
    return changed ? std::move(*changed) : std::string(content);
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
    LineScanner scan(m_content);
    for (TextLine l; scan.next(l);) {
        if (auto name = sectionName(l.text)) {
            if (!m_sections.empty())
                m_sections.back().bodyEnd = l.begin;
            m_sections.push_back({static_cast<std::size_t>(name->data() - m_content.data()),
                                  name->size(), l.end, m_content.size()});
        }
    }
}

ProfileContent ProfileContent::load(const std::filesystem::path& path, std::size_t maxBytes) {
    std::string content;
    readWholeFile(path, content, maxBytes);
    return ProfileContent(std::move(content));
}

std::optional<std::string> ProfileContent::lookup(std::string_view section,
                                                  std::string_view key) const {
    // Only the first section of that name counts.
    const std::string_view content = m_content;
    for (const Section& s : m_sections) {
        if (!sameName(content.substr(s.nameBegin, s.nameLength), section))
            continue;
        LineScanner scan(content.substr(s.bodyBegin, s.bodyEnd - s.bodyBegin));
        for (TextLine l; scan.next(l);) {
            const std::string_view t = l.text;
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
    std::string before;
    const bool existed = readWholeFile(m_path, before);
    // A file that already holds every value is left alone: rewriting it safely costs two syncs.
    if (auto changed = changedContent(before, section, keyValues))
        writeFileAtomically(m_path, *changed);
    else if (!existed)
        writeFileAtomically(m_path, before);
}

void ProfileFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
    writeString(section, key, std::to_string(value));
}

} // namespace mivo
