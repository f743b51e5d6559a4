/*
 * Answers code-to-address and address-to-code questions from an Index of place records and town
 * keys. load builds the index image from the files in memory; lookup maps a code to a range of
 * place records. reverse and check read the typed text into Readings and look for the town whose
 * key the text begins with. longestTown is the shared search: the longest key prefix that has town
 * records, in the wanted prefecture. listedTown, writtenAsListed and withoutLeadingPart cover
 * towns ending in a number and towns written without a leading part. systemFiles and loadAsync
 * supply the installed files and a worker-thread load.
 */
#include "address_key.h"
#include "index.h"
#include "postal/postal.h"

#include "platform/codepage.h"
#include "text/text_ops.h"

#include <algorithm>

namespace postal {

std::optional<std::string> normalizeCode(std::string_view sjis) {
    return text::PostalCodeDigits(sjis);
}

// Any text that is not seven bytes comes back unchanged; "1000005" becomes "100-0005".
std::string formatCode(std::string_view digits) {
    if (digits.size() != 7)
        return std::string(digits);
    return std::string(digits.substr(0, 3)) + "-" + std::string(digits.substr(3));
}

// Yields nothing when no image could be built or fromImage rejects it, so every dictionary load
// returns has an index.
std::shared_ptr<const Dictionary> Dictionary::load(const std::vector<std::filesystem::path>& files,
                                                   std::vector<std::string>* problems) {
    auto dict = std::shared_ptr<Dictionary>(new Dictionary);
    std::optional<std::string> image = Index::build(files, 0, problems);
    if (!image)
        return nullptr;
    dict->m_index = Index::fromImage(std::move(*image), 0);
    return dict->m_index ? dict : nullptr;
}

bool Dictionary::damaged() const {
    return m_index->damaged();
}

std::size_t Dictionary::codeCount() const {
    return m_index->codeCount();
}

std::size_t Dictionary::placeCount() const {
    return m_index->placeCount();
}

// Normalizes again, so any typed form works. Seven digits always fit in uint32, and leading zeros
// drop out: "0010010" is looked up as 10010. placesOf gives a half-open range of place records.
std::vector<Place> Dictionary::lookup(std::string_view code) const {
    std::vector<Place> out;
    const std::optional<std::string> digits = normalizeCode(code);
    if (!digits)
        return out;
    const auto value = static_cast<std::uint32_t>(std::stoul(*digits));
    const auto [first, last] = m_index->placesOf(value);
    for (std::size_t i = first; i < last; ++i)
        out.push_back(m_index->placeAt(i));
    return out;
}

// Prefixes end only at character boundaries, so a two-byte CP932 character is never split. Keys of
// 2, 2 and 1 bytes are tried at 5, 4 and 2 bytes. Within a prefix, the first town record in the
// wanted prefecture wins; an empty prefecture accepts any.
std::uint32_t Dictionary::longestTown(std::string_view prefecture, std::string_view key,
                                      std::size_t* covered) const {
    // Every character boundary of the key, longest prefix first.
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < key.size(); i += cp932::charLength(key, i))
        ends.push_back(i + cp932::charLength(key, i));
    for (auto e = ends.rbegin(); e != ends.rend(); ++e) {
        const std::string_view prefix = key.substr(0, *e);
        if (!beginsWith(key, prefix))
            continue;
        for (std::uint32_t k = m_index->firstTown(prefix); k != Index::kNone;
             k = m_index->nextTown(k)) {
            const std::string_view address = m_index->placeAt(m_index->placeOfTown(k)).address;
            if (prefecture.empty() || address.starts_with(prefecture)) {
                if (covered)
                    *covered = prefix.size();
                return k;
            }
        }
    }
    return Index::kNone;
}

// Per reading, listedTown replaces longestTown only when it covers more key bytes. Across readings
// the widest cover wins, and on a tie the earlier reading is kept.
Found Dictionary::reverse(std::string_view address) const {
    Found found;
    // The reading that covers most: a prefecture or county read where there is none finds a
    // shorter town or none.
    std::uint32_t first = Index::kNone;
    std::size_t longest = 0;
    std::string_view prefecture;
    for (const Reading& r : readings(address)) {
        std::size_t covered = 0, listedCovered = 0;
        std::uint32_t k = longestTown(r.prefecture, r.key, &covered);
        if (const std::uint32_t listed = listedTown(r, listedCovered);
            listed != Index::kNone && (k == Index::kNone || listedCovered > covered)) {
            k = listed;
            covered = listedCovered;
        }
        if (k != Index::kNone && (first == Index::kNone || covered > longest)) {
            first = k;
            longest = covered;
            prefecture = r.prefecture;
        }
    }
    if (first == Index::kNone)
        return found;
    found.town = m_index->placeAt(m_index->placeOfTown(first)).address;
    // Walks every record of the chosen town key, skipping those of another prefecture and those
    // without a code. Only adjacent duplicates are dropped.
    for (std::uint32_t k = first; k != Index::kNone; k = m_index->nextTown(k)) {
        const std::size_t p = m_index->placeOfTown(k);
        if (!prefecture.empty() && !m_index->placeAt(p).address.starts_with(prefecture))
            continue;
        const std::uint32_t value = m_index->codeAt(p);
        if (value == Index::kNone)
            continue;
        std::string code = std::to_string(value);
        // The number lost its leading zeros: 10010 becomes "10010", padded to "0010010".
        code.insert(0, 7 - code.size(), '0');
        if (found.codes.empty() || found.codes.back() != code)
            found.codes.push_back(std::move(code));
    }
    return found;
}

// Drops the last character before each search, so both found towns are strictly shorter. For
// 新宿区四谷三栄町 the first search gives 新宿区四谷 (leading) and the second gives 新宿区 (enclosing), so rest is
// 三栄町 and the result is 新宿区三栄町.
std::string Dictionary::withoutLeadingPart(std::string_view prefecture, std::string_view key,
                                           std::size_t& enclosing) const {
    auto withoutLast = [](std::string_view k) {
        std::size_t last = 0;
        for (std::size_t i = 0; i < k.size(); i += cp932::charLength(k, i))
            last = i;
        return k.substr(0, last);
    };
    std::size_t leading = 0;
    if (longestTown(prefecture, withoutLast(key), &leading) == Index::kNone ||
        longestTown(prefecture, withoutLast(key.substr(0, leading)), &enclosing) == Index::kNone)
        return {};
    const std::string_view rest = key.substr(leading);
    // A name, not a block: 「三栄町」 may be left alone, 「一丁目」 is no town without its part.
    std::size_t i = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9')
        ++i;
    if (i < rest.size() && rest[i] == kNumberEnd)
        ++i;
    // A rest that is only digits, optionally with kNumberEnd, or that continues with '-', is a
    // block number.
    if (i == rest.size() || rest[i] == '-')
        return {};
    return std::string(key.substr(0, enclosing)) + std::string(rest);
}

// Tries the typed rest cut at each number break, longest first. A stored town must equal the
// written text byte for byte, with or without its county. covered counts key bytes, which makes it
// comparable with longestTown's.
std::uint32_t Dictionary::listedTown(const Reading& typed, std::size_t& covered) const {
    const std::vector<std::size_t> breaks = numberBreaks(typed.rest);
    for (auto b = breaks.rbegin(); b != breaks.rend(); ++b) {
        const std::string_view written = typed.rest.substr(0, *b);
        const std::string key = townKey(written);
        for (std::uint32_t k = m_index->firstTown(key); k != Index::kNone;
             k = m_index->nextTown(k)) {
            std::string_view town = m_index->placeAt(m_index->placeOfTown(k)).address;
            if (!typed.prefecture.empty() && !town.starts_with(typed.prefecture))
                continue;
            town.remove_prefix(prefectureLength(town));
            if (town == written || town.substr(countyLength(town)) == written) {
                covered = key.size();
                return k;
            }
        }
    }
    return Index::kNone;
}

bool Dictionary::writtenAsListed(const Reading& typed, std::string_view prefecture,
                                 std::string_view town, std::string_view key) const {
    // Only a town ending in a number needs it ("鶴沼第２" + "１－２－３"): the key reads the
    // digits after it into its number.
    if (key.empty() || key.back() != kNumberEnd)
        return false;
    // The typed rest has no county, so the town is compared without one.
    town.remove_prefix(countyLength(town));
    if (!typed.rest.starts_with(town))
        return false;
    // The text names no longer town ("鶴沼第２１" if there were one).
    std::size_t named = 0;
    longestTown(prefecture, typed.key, &named);
    return named <= key.size();
}

// An office's address shortened to its town, so the office's own block number need not match. An
// address with no town stays whole.
std::string_view Dictionary::townOf(std::string_view address) const {
    const std::string_view prefecture = address.substr(0, prefectureLength(address));
    const std::uint32_t k = longestTown(prefecture, townKey(address.substr(prefecture.size())));
    return k == Index::kNone ? address : m_index->placeAt(m_index->placeOfTown(k)).address;
}

Agreement Dictionary::check(std::string_view code, std::string_view address) const {
    Agreement a;
    const std::string_view typedCode = trimBlanks(code);
    const std::string_view text = trimBlanks(address);
    // Blank code or blank address leaves the verdict at NotChecked.
    if (typedCode.empty() || text.empty())
        return a;
    const std::optional<std::string> digits = normalizeCode(typedCode);
    if (!digits) {
        a.verdict = Verdict::NoCode;
        a.code = std::string(typedCode);
        return a;
    }
    a.code = *digits;
    a.places = lookup(*digits);
    if (a.places.empty()) {
        a.verdict = Verdict::UnknownCode;
        return a;
    }
    const std::vector<Reading> typed = readings(text);
    // Disagree unless some place matches below. Places come in lookup order, towns first, and the
    // first match decides.
    a.verdict = Verdict::Disagree;
    for (const Place& p : a.places) {
        // An office counts from its town; a town compares whole. A reading that names a prefecture
        // must name this one.
        const std::string_view town = p.office.empty() ? p.address : townOf(p.address);
        const std::size_t townPrefecture = prefectureLength(town);
        const std::string key = townKey(town.substr(townPrefecture));
        for (const Reading& r : typed) {
            if (!r.prefecture.empty() && town.substr(0, townPrefecture) != r.prefecture)
                continue;
            if (beginsWith(r.key, key) || writtenAsListed(r, town.substr(0, townPrefecture),
                                                          town.substr(townPrefecture), key)) {
                a.verdict = Verdict::Agree;
                a.matched = town;
                return a;
            }
        }
    }
    // A town written without a leading part that is a town of its own, when the text names no
    // other town after the part it keeps.
    for (const Place& p : a.places) {
        if (!p.office.empty())
            continue;
        const std::string_view prefecture = p.address.substr(0, prefectureLength(p.address));
        std::size_t enclosing = 0;
        const std::string shortened =
            withoutLeadingPart(prefecture, townKey(p.address.substr(prefecture.size())), enclosing);
        if (shortened.empty())
            continue;
        for (const Reading& r : typed) {
            if ((!r.prefecture.empty() && r.prefecture != prefecture) ||
                !beginsWith(r.key, shortened))
                continue;
            std::size_t named = 0;
            longestTown(prefecture, r.key, &named);
            // The text names no town longer than the kept part: with 新宿区 kept, a text naming 新宿区四谷
            // is no match here.
            if (named <= enclosing) {
                a.verdict = Verdict::Agree;
                a.matched = p.address;
                return a;
            }
        }
    }
    return a;
}

std::vector<std::filesystem::path> systemFiles() {
    std::vector<std::filesystem::path> out;
    for (const char* p :
         {"/usr/share/skk/SKK-JISYO.zipcode", "/usr/share/skk/SKK-JISYO.office.zipcode"}) {
        std::error_code ec;
        // The error_code overload reports a missing or unreadable path as false instead of
        // throwing, so absent files are just left out.
        if (std::filesystem::is_regular_file(p, ec))
            out.emplace_back(p);
    }
    return out;
}

Loading loadAsync(std::vector<std::filesystem::path> files) {
    // The files move into the task. A thrown error becomes a null dictionary, and share() lets
    // several callers wait on one load.
    return std::async(std::launch::async,
                      [files = std::move(files)]() {
                          try {
                              return Dictionary::load(files);
                          } catch (const std::exception&) {
                              return std::shared_ptr<const Dictionary>(); // the features stay off
                          }
                      })
        .share();
}

} // namespace postal
