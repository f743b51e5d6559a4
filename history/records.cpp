// What every back-end shares: names of sources, the search text of a record and the address
// book's key of a recipient.
#include "records.h"

#include "platform/codepage.h"
#include "platform/utf8.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>

namespace history {

const char* sourceName(Source s) {
    switch (s) {
    case Source::Window:
        return "window";
    case Source::CsvImport:
        return "csv";
    case Source::Batch:
        return "mivo_batch";
    }
    // Reached only for a value outside the three enumerators, which is then named like Window.
    return "window";
}

// Tries each of the three sources against sourceName, so every name sourceName returns maps back
// to its source; any other name gives nullopt.
std::optional<Source> sourceFromName(const std::string& name) {
    for (Source s : {Source::Window, Source::CsvImport, Source::Batch})
        if (name == sourceName(s))
            return s;
    return std::nullopt;
}

TimeMs nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string hostDeskName() {
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the buffer keeps the final zero in place, so the name stays
    // terminated even if gethostname truncates it; a failure or an empty name falls back to
    // "localhost".
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}

// Headings are normalized with searchKey and sorted, so the same columns in any order, case, width
// or spacing give the same key; each heading ends with 0x1f before hashing, so ["ab","c"] and
// ["a","bc"] hash differently.
std::string shopOfHeadings(const std::vector<std::string>& headings) {
    std::vector<std::string> sorted;
    for (const std::string& h : headings)
        sorted.push_back(searchKey(h));
    std::sort(sorted.begin(), sorted.end());
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const std::string& h : sorted)
        for (const unsigned char c : h + '\x1f')
            hash = (hash ^ c) * 1099511628211ull;
    // "csv:" plus 16 hex digits plus the terminator is 21 bytes, which fits in 24.
    char buf[24];
    std::snprintf(buf, sizeof buf, "csv:%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

namespace {

bool isBlankOrDash(char32_t c) {
    switch (c) {
    case U' ':
    case U'\t':
    case U'\r':
    case U'\n':
    case U'\u3000':
    case U'-':
    case U'\u2010':
    case U'\u2011':
    case U'\u2012':
    case U'\u2013':
    case U'\u2014':
    case U'\u2015':
    case U'\u2212':
    case U'\uFF0D':
    case U'\uFF70': // half-width ｰ, as scanners and old files type it in numbers
    case U'\u3012': // 〒
        return true;
    default:
        return false;
    }
}

} // namespace

std::string searchKey(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char32_t c : utf8::decode(utf8)) {
        // Full-width ASCII forms U+FF01..U+FF5E map down to U+0021..U+007E, e.g. full-width Ａ
        // U+FF21 becomes U+0041 'A', which is then lowered to 'a'.
        if (c >= U'\uFF01' && c <= U'\uFF5E')
            c -= 0xFEE0;
        // Blanks and dashes are dropped entirely, so "03-1234 5678" and "0312345678" give the same
        // key.
        if (isBlankOrDash(c))
            continue;
        // Only ASCII letters are lowered; every other character passes through unchanged.
        if (c >= U'A' && c <= U'Z')
            c += 0x20;
        utf8::append(out, c);
    }
    return out;
}

// Splits only on space, tab and ideographic space, so a dash inside a word stays in that word's
// key; words whose key is empty are dropped, and the terms come back sorted without duplicates.
std::vector<std::string> searchTerms(std::string_view utf8) {
    std::vector<std::string> terms;
    std::string word;
    const auto flush = [&] {
        std::string key = searchKey(word);
        if (!key.empty())
            terms.push_back(std::move(key));
        word.clear();
    };
    for (char32_t c : utf8::decode(utf8)) {
        if (c == U' ' || c == U'\t' || c == U'\u3000') {
            flush();
            continue;
        }
        utf8::append(word, c);
    }
    flush();
    std::sort(terms.begin(), terms.end());
    terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
    return terms;
}

namespace {

// Where the passwords of a server URL are: after "user:" in its authority, and the values of
// password= parameters (of the URL's query or of the key=value form).
std::vector<std::pair<std::size_t, std::size_t>> secretSpans(std::string_view url) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        const std::size_t start = scheme + 3;
        // The authority ends at the first '/', '?' or '#' after the scheme, or at the end of the
        // URL.
        const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
        const std::string_view authority = url.substr(start, end - start);
        // The last "@": a password with an "@" of its own not percent-encoded stays hidden.
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
            if (const std::size_t colon = authority.find(':'); colon < at)
                spans.emplace_back(start + colon + 1, start + at);
    }
    constexpr std::string_view kKey = "password=";
    for (std::size_t k = url.find(kKey); k != std::string_view::npos; k = url.find(kKey, k + 1)) {
        // Only a password= at the very start or after '?', '&', space or tab counts, so
        // "oldpassword=" is skipped.
        if (k > 0 && std::string_view("?& \t").find(url[k - 1]) == std::string_view::npos)
            continue;
        const std::size_t from = k + kKey.size();
        spans.emplace_back(from, std::min(url.find_first_of("& \t#", from), url.size()));
    }
    // Empty values are dropped, and sorting by start lets maskedUrl walk the spans left to right.
    std::erase_if(spans, [](const auto& s) { return s.first >= s.second; });
    std::sort(spans.begin(), spans.end());
    return spans;
}

} // namespace

// Every secret becomes exactly "****" whatever its length, so the masked URL does not show how
// long a password was.
std::string maskedUrl(std::string_view url) {
    std::string out;
    std::size_t done = 0;
    for (const auto& [from, to] : secretSpans(url)) {
        // A span that starts inside one already masked is skipped, e.g. a password= found inside
        // the authority's own password.
        if (from < done)
            continue;
        out.append(url.substr(done, from - done));
        out += "****";
        done = to;
    }
    out.append(url.substr(done));
    return out;
}

// Replaces every occurrence of each of the URL's secrets in the text, such as an error message
// quoting the URL, with "****".
std::string hidingSecrets(std::string text, std::string_view url) {
    for (const auto& [from, to] : secretSpans(url)) {
        const std::string_view secret = url.substr(from, to - from);
        // Resumes after the four characters just written, so the inserted "****" is not searched
        // again.
        for (std::size_t at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + 4))
            text.replace(at, secret.size(), "****");
    }
    return text;
}

std::string utf8Of(const std::string& sjis) {
    return cp932::toUtf8Lossy(sjis);
}

std::string sjisOf(const std::string& utf8) {
    return cp932::fromUtf8Lossy(utf8, nullptr);
}

// Name, zip and address are each normalized and separated by 0x1f; the two address lines are
// joined before normalizing, so breaking the address at another place gives the same key.
std::string recipientKey(const slip::SlipEntry& s) {
    std::string key = searchKey(utf8Of(s.Edit_Custo1));
    key += '\x1f';
    key += searchKey(utf8Of(s.Edit_Zip));
    key += '\x1f';
    key += searchKey(utf8Of(s.Edit_Add1) + utf8Of(s.Edit_Add2));
    return key;
}

// Every field ends with 0x1f, so a normalized search term cannot match across the boundary of two
// fields.
std::string searchText(const SlipRecord& r) {
    const slip::SlipEntry& s = r.slip;
    std::string text;
    for (const std::string* sjis : {&s.Edit_Custo1, &s.Edit_Zip, &s.Edit_Add1, &s.Edit_Add2,
                                    &s.Edit_tel, &s.Edit_My, &s.Edit_G1, &s.Edit_G2, &s.Edit_G3}) {
        text += searchKey(utf8Of(*sjis));
        text += '\x1f';
    }
    // A telephone written with brackets or dots is found by its digits too.
    for (char c : s.Edit_tel)
        if (c >= '0' && c <= '9')
            text += c;
    text += '\x1f';
    // These fields are already UTF-8, so they skip the code-page conversion.
    for (const std::string* utf8 : {&r.orderNumber, &r.tracking, &r.note, &r.printer}) {
        text += searchKey(*utf8);
        text += '\x1f';
    }
    return text;
}

} // namespace history
