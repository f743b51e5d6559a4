/*
 * Converts field text to and from CP932 bytes, measures its length in those bytes and trims user
 * edits to a field's rules. Per-character work walks the text by whole characters, treating a
 * surrogate pair as one. Anything CP932 cannot encode is found, refused or counted as two bytes.
 */
#include "app/sjis_text.h"

#include "platform/codepage.h"

#include <QStringList>

#include <algorithm>

namespace mivo {
namespace {

// The UTF-16 units of s without a copy. It is only valid while s lives unchanged.
std::u16string_view view(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

// Bytes of one character (one or two UTF-16 units); nothing when CP932 cannot hold it.
std::optional<int> charBytes(std::u16string_view ch) {
    try {
        return static_cast<int>(cp932::fromUtf16(ch).size());
    } catch (const cp932::UnencodableError&) {
        return std::nullopt;
    } catch (const cp932::DecodeError&) {
        return std::nullopt; // a lone surrogate
    }
}

// A full surrogate pair counts 2. A lone surrogate counts 1, so walking by this always advances.
int unitsAt(const QString& s, int i) {
    return (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

char32_t codePointAt(const QString& s, int i) {
    return unitsAt(s, i) == 2 ? QChar::surrogateToUcs4(s.at(i), s.at(i + 1))
                              : static_cast<char32_t>(s.at(i).unicode());
}

} // namespace

std::string toSjis(const QString& text) {
    return cp932::fromUtf16(view(text));
}

QString fromSjis(std::string_view sjis) {
    const std::u16string u = cp932::toUtf16Lossy(sjis);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

QString leftOutGuidance(const std::vector<char32_t>& leftOut) {
    // One line: a paste of thousands of emoji names the first few and counts the rest.
    constexpr std::size_t kNamed = 10;
    QStringList chars;
    for (std::size_t i = 0; i < leftOut.size() && i < kNamed; ++i)
        chars << QString::fromUcs4(&leftOut[i], 1);
    if (leftOut.size() > kNamed)
        chars << QStringLiteral("… ほか %1 文字").arg(leftOut.size() - kNamed);
    return QStringLiteral("送り状に使えない文字を除いて転送しました: ") +
           chars.join(QStringLiteral(" "));
}

QString fromSjisStrict(std::string_view sjis) {
    const std::u16string u = cp932::toUtf16(sjis);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

int sjisLength(const QString& text) {
    // The whole text usually encodes. Only when it does not is it counted character by character.
    // For example, "a😀" gives 1 + 2 = 3.
    try {
        return static_cast<int>(toSjis(text).size());
    } catch (const std::exception&) {
    }
    int bytes = 0;
    const std::u16string_view v = view(text);
    for (int i = 0; i < text.size();) {
        const int n = unitsAt(text, i);
        bytes += charBytes(v.substr(i, n)).value_or(2);
        i += n;
    }
    return bytes;
}

std::optional<char32_t> firstUnencodable(const QString& text) {
    const std::u16string_view v = view(text);
    for (int i = 0; i < text.size();) {
        const int n = unitsAt(text, i);
        if (!charBytes(v.substr(i, n)))
            return codePointAt(text, i);
        i += n;
    }
    return std::nullopt;
}

std::optional<EditOutcome> applyFieldRules(const QString& before, const QString& after, int cursor,
                                           int limitBytes,
                                           const std::function<int(const QString&)>& measure) {
    // The caret ends behind the inserted text: what follows it is the unchanged tail. Without
    // a usable caret fall back to the longest common tail.
    cursor = std::clamp(cursor, 0, static_cast<int>(after.size()));
    // Example: before "abc", after "abXc", caret 3. The tail is 1 ("c") and before ends with it,
    // so head becomes 2 and inserted is "X".
    int tail = static_cast<int>(after.size()) - cursor;
    if (tail > before.size() || !before.endsWith(QStringView(after).right(tail))) {
        tail = 0;
        while (tail < before.size() && tail < after.size() &&
               before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
            ++tail;
    }
    int head = 0;
    // Keeps head from running into tail. For example, before "aa" and after "aaa" with caret 3
    // give tail 0 and headMax 2, so inserted is the last "a".
    const int headMax = static_cast<int>(std::min(after.size(), before.size())) - tail;
    while (head < headMax && before.at(head) == after.at(head))
        ++head;
    // Never split a surrogate pair between the kept head and the inserted part.
    if (head > 0 && after.at(head - 1).isHighSurrogate())
        --head;
    const QString inserted = after.mid(head, after.size() - head - tail);
    // Nothing was inserted, as in a pure deletion, so the edit stands.
    if (inserted.isEmpty())
        return std::nullopt;

    // The whole edit is undone: the text goes back to before, with the caret where the edit began.
    if (const auto bad = firstUnencodable(inserted))
        return EditOutcome{before, head, bad};

    // A limit of 0 or less means the field has no limit.
    if (limitBytes <= 0 || measure(after) <= limitBytes)
        return std::nullopt;

    const QString left = after.left(head);
    const QString right = after.right(tail);
    int keep = 0;
    // The kept part grows one whole character at a time, measuring the full resulting text each
    // time. Example: limit 4, left "ab", inserted "あい": "abあ" is 4 and fits, while "abあい" is 6, so
    // the result is "abあ" with caret 3.
    for (int i = 0; i < inserted.size();) {
        const int n = unitsAt(inserted, i);
        if (measure(left + inserted.left(i + n) + right) > limitBytes)
            break;
        i += n;
        keep = i;
    }
    return EditOutcome{left + inserted.left(keep) + right, head + keep, std::nullopt};
}

} // namespace mivo
