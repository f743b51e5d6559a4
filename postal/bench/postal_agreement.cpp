// How the postal check does on real addresses: the large offices' addresses of the installed
// office dictionary (public domain, from the skkdic-extra package), each with the code of the
// town it is in, written as listed and in the forms people write, and each paired with wrong
// codes. The town is the longest town of the town dictionary that the address begins with
// byte for byte; addresses whose town has more than one code, or that begin with nothing
// finer than a whole city, are left out. Run by hand: build/dev/postal/postal_agreement.
#include "platform/codepage.h"
#include "postal/postal.h"

#include "address_key.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unordered_map>

namespace {

struct Entry {
    std::string code;
    std::string address; // CP932
};

std::vector<Entry> readEntries(const std::filesystem::path& path, bool offices) {
    std::ifstream in(path, std::ios::binary);
    const std::string euc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string sjis;
    cp932::appendFromCharset(euc, "EUC-JISX0213", sjis);
    std::vector<Entry> out;
    std::istringstream text(sjis);
    for (std::string l; std::getline(text, l);) {
        if (l.size() < 10 || l[0] == ';')
            continue;
        std::istringstream items(l.substr(9));
        for (std::string item; std::getline(items, item, '/');) {
            if (offices) {
                const std::size_t at = item.find(" @ ");
                if (at == std::string::npos)
                    continue;
                item = item.substr(at + 3);
            }
            if (!item.empty())
                out.push_back({l.substr(0, 7), item});
        }
    }
    return out;
}

std::string sjis(const char* utf8) {
    return cp932::fromUtf8(utf8);
}

// Full-width digits and hyphen as half-width.
std::string halfWidthDigits(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); i += cp932::charLength(s, i)) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        const auto b1 = cp932::charLength(s, i) == 2 ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (b0 == 0x82 && b1 >= 0x4F && b1 <= 0x58)
            out += static_cast<char>('0' + (b1 - 0x4F));
        else if (b0 == 0x81 && b1 == 0x7C)
            out += '-';
        else
            out.append(s.substr(i, cp932::charLength(s, i)));
    }
    return out;
}

// Digits after the first `from` bytes as kanji, one by one ("１２" as "一二").
std::string kanjiDigits(std::string_view s, std::size_t from) {
    static const char* const kanji[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    const std::string half = halfWidthDigits(s.substr(from));
    std::string out(s.substr(0, from));
    for (char c : half)
        out += c >= '0' && c <= '9' ? sjis(kanji[c - '0']) : std::string(1, c);
    return out;
}

struct Tally {
    std::size_t checked = 0, agreed = 0;
    std::vector<std::string> examples;
    void add(bool agree, bool wanted, const std::string& code, const std::string& address) {
        ++checked;
        agreed += agree;
        if (agree != wanted && examples.size() < 5)
            examples.push_back(code + " " + cp932::toUtf8(address));
    }
    void print(const char* what) const {
        std::printf("%-44s %6zu  agree %6zu  (%.3f %%)\n", what, checked, agreed,
                    checked ? 100.0 * double(agreed) / double(checked) : 0.0);
        for (const std::string& e : examples)
            std::printf("    e.g. %s\n", e.c_str());
    }
};

} // namespace

int main() {
    const std::filesystem::path townFile = "/usr/share/skk/SKK-JISYO.zipcode";
    const std::filesystem::path officeFile = "/usr/share/skk/SKK-JISYO.office.zipcode";
    const auto dict = postal::Dictionary::load({townFile, officeFile});
    if (!dict) {
        std::fprintf(stderr, "skkdic-extra is not installed\n");
        return 2;
    }
    const std::vector<Entry> towns = readEntries(townFile, false);
    const std::vector<Entry> offices = readEntries(officeFile, true);

    std::unordered_map<std::string, std::vector<std::size_t>> byTown; // town -> its entries
    std::unordered_map<std::string, std::vector<std::size_t>> byCode; // code -> its towns
    for (std::size_t i = 0; i < towns.size(); ++i) {
        byTown[towns[i].address].push_back(i);
        byCode[towns[i].code].push_back(i);
    }
    // Whether the address begins with one of the code's towns byte for byte.
    auto beginsWithTownOf = [&](const std::string& a, const std::string& code) {
        for (std::size_t i : byCode[code])
            if (a.starts_with(towns[i].address))
                return true;
        return false;
    };
    const std::string street = sjis("通");
    // A whole city: a town that other towns begin with, under a code ending in 00.
    std::unordered_map<std::string, bool> isCity;
    for (const Entry& t : towns)
        for (std::size_t e = 0; e < t.address.size(); e += cp932::charLength(t.address, e)) {
            const auto it = byTown.find(t.address.substr(0, e));
            if (it != byTown.end() && towns[it->second[0]].code.ends_with("00"))
                isCity[it->first] = true;
        }
    auto longestTown = [&](const std::string& a) -> const std::vector<std::size_t>* {
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < a.size(); i += cp932::charLength(a, i))
            ends.push_back(i + cp932::charLength(a, i));
        for (auto e = ends.rbegin(); e != ends.rend(); ++e)
            if (const auto it = byTown.find(a.substr(0, *e)); it != byTown.end())
                return &it->second;
        return nullptr;
    };

    Tally listed, noPrefecture, shortPrefecture, noCounty, halfWidth, kanjiBlock, neighbour,
        elsewhere;
    std::size_t skipped = 0;
    auto agrees = [&](const std::string& code, const std::string& address) {
        return dict->check(code, address).verdict == postal::Verdict::Agree;
    };
    for (const Entry& office : offices) {
        const std::vector<std::size_t>* found = longestTown(office.address);
        // A Kyoto street ("車屋町通御池上ル塗師屋町") names no town: the truth is unsure.
        if (!found || isCity.count(towns[(*found)[0]].address) ||
            office.address.substr(towns[(*found)[0]].address.size()).starts_with(street)) {
            ++skipped;
            continue;
        }
        bool oneCode = true;
        for (std::size_t i : *found)
            oneCode = oneCode && towns[i].code == towns[(*found)[0]].code;
        if (!oneCode) {
            ++skipped;
            continue;
        }
        const std::size_t townIndex = (*found)[0];
        const Entry& town = towns[townIndex];
        const std::string& a = office.address;
        const std::size_t pref = postal::prefectureLength(a);
        const std::string rest = a.substr(pref);

        listed.add(agrees(town.code, a), true, town.code, a);
        noPrefecture.add(agrees(town.code, rest), true, town.code, rest);
        if (pref > 0 && !a.starts_with(sjis("北海道"))) {
            const std::string shortForm = a.substr(0, pref - 2) + rest;
            shortPrefecture.add(agrees(town.code, shortForm), true, town.code, shortForm);
        }
        if (const std::size_t county = postal::countyLength(rest); county > 0) {
            const std::string form = a.substr(0, pref) + rest.substr(county);
            noCounty.add(agrees(town.code, form), true, town.code, form);
        }
        if (const std::string form = halfWidthDigits(a); form != a)
            halfWidth.add(agrees(town.code, form), true, town.code, form);
        if (const std::string form = kanjiDigits(a, town.address.size()); form != a)
            kanjiBlock.add(agrees(town.code, form), true, town.code, form);

        // A neighbouring town's code: the nearest town in the file with another code whose
        // address the office's does not begin with. Another prefecture's: half the file away.
        for (std::size_t step = 1; step < 50; ++step) {
            const std::size_t j =
                townIndex + step < towns.size() ? townIndex + step : townIndex - step;
            const Entry& other = towns[j];
            if (other.code != town.code && !beginsWithTownOf(a, other.code) &&
                !isCity.count(other.address)) {
                neighbour.add(agrees(other.code, a), false, other.code, a);
                break;
            }
        }
        for (std::size_t j = (townIndex + towns.size() / 2) % towns.size();;
             j = (j + 1) % towns.size())
            if (postal::prefectureLength(towns[j].address) > 0 &&
                !a.starts_with(
                    towns[j].address.substr(0, postal::prefectureLength(towns[j].address)))) {
                elsewhere.add(agrees(towns[j].code, a), false, towns[j].code, a);
                break;
            }
    }

    std::printf("office addresses read %zu, checked %zu (left out: %zu)\n", offices.size(),
                listed.checked, skipped);
    std::printf("correct code:\n");
    listed.print("  as listed");
    noPrefecture.print("  prefecture left out");
    shortPrefecture.print("  prefecture without 都/府/県");
    noCounty.print("  county left out");
    halfWidth.print("  half-width digits");
    kanjiBlock.print("  block number in kanji");
    std::printf("wrong code (false agreement):\n");
    neighbour.print("  a neighbouring town's code");
    elsewhere.print("  a code of another prefecture");
    return 0;
}
