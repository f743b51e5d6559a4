#pragma once
// Field text <-> code page 932 at the edges of the window, and the byte limits of the fields.
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// CP932 bytes of a field text; throws cp932::UnencodableError for a character it cannot hold.
std::string toSjis(const QString& text);
// Text of CP932 bytes; bytes that are not Shift-JIS show as U+FFFD instead of failing.
QString fromSjis(std::string_view sjis);
// Text of CP932 bytes; bytes that are not Shift-JIS throw cp932::DecodeError.
QString fromSjisStrict(std::string_view sjis);

// Bytes the text takes in CP932; a character CP932 cannot hold counts 2.
int sjisLength(const QString& text);

// The guidance after a transfer that left out characters CP932 cannot hold, naming the first
// ten of them and counting the others.
QString leftOutGuidance(const std::vector<char32_t>& leftOut);

// The first character of text that CP932 cannot hold, if any.
std::optional<char32_t> firstUnencodable(const QString& text);

// What is left of one user edit (typing, pasting, an input-method commit) once the field's rules
// are applied. before/after are the texts around the edit, cursor the caret after it.
struct EditOutcome {
    QString text;
    int cursor = 0;
    std::optional<char32_t> refused; // the edit brought a character CP932 cannot hold
};

// Returns nothing when the edit stands as it is. An edit that brings a character CP932 cannot
// hold is undone whole. An edit that takes the field past limitBytes keeps only the longest
// leading part of the inserted text that fits, never cutting a character. measure gives the
// bytes a text will be held as (a field that normalises its text measures the normal form).
std::optional<EditOutcome> applyFieldRules(const QString& before, const QString& after, int cursor,
                                           int limitBytes,
                                           const std::function<int(const QString&)>& measure);

} // namespace mivo
