// The installed dictionaries, when the package is there: codes spread over the whole town file
// give back the addresses the file lists for them, and every one of those addresses gives back
// its code in reverse.
#include "platform/codepage.h"
#include "postal/postal.h"

#include "address_key.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

struct Line {
    std::string code;
    std::vector<std::string> addresses; // CP932
};

// The town file read here on its own, line by line, without the library's parser.
std::vector<Line> townLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string euc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string sjis;
    EXPECT_EQ(cp932::appendFromCharset(euc, "EUC-JISX0213", sjis), euc.size());
    std::vector<Line> lines;
    std::istringstream text(sjis);
    for (std::string l; std::getline(text, l);) {
        if (l.empty() || l[0] == ';')
            continue;
        Line line{l.substr(0, 7), {}};
        std::istringstream items(l.substr(9));
        for (std::string item; std::getline(items, item, '/');)
            if (!item.empty())
                line.addresses.push_back(item);
        lines.push_back(std::move(line));
    }
    return lines;
}

const std::filesystem::path towns = "/usr/share/skk/SKK-JISYO.zipcode";

// The installed dictionaries, read once for the tests here; nothing without the package.
std::shared_ptr<const postal::Dictionary> installed() {
    static const auto dict = [] {
        const auto files = postal::systemFiles();
        return std::find(files.begin(), files.end(), towns) == files.end()
                   ? nullptr
                   : postal::Dictionary::load(files);
    }();
    return dict;
}

TEST(SystemDictionary, ThousandCodesBothWays) {
    const auto dict = installed();
    if (!dict)
        GTEST_SKIP() << "skkdic-extra is not installed";

    const std::vector<Line> lines = townLines(towns);
    ASSERT_GT(lines.size(), 100000u);
    EXPECT_GE(dict->codeCount(), lines.size());
    const std::size_t step = lines.size() / 1000;
    int checked = 0;
    for (std::size_t i = 0; i < lines.size() && checked < 1000; i += step, ++checked) {
        const Line& line = lines[i];
        std::vector<std::string> got;
        for (const postal::Place& p : dict->lookup(line.code))
            if (p.office.empty())
                got.push_back(std::string(p.address));
        ASSERT_EQ(got, line.addresses) << line.code;
        for (const std::string& address : line.addresses) {
            const postal::Found f = dict->reverse(address);
            EXPECT_NE(std::find(f.codes.begin(), f.codes.end(), line.code), f.codes.end())
                << line.code << " " << cp932::toUtf8(address);
            EXPECT_EQ(dict->check(line.code, address).verdict, postal::Verdict::Agree)
                << line.code << " " << cp932::toUtf8(address);
        }
    }
    EXPECT_EQ(checked, 1000);
}

} // namespace

// Every town of the installed dictionary, followed by a block number with and without a blank,
// in full-width digits and written without its prefecture, agrees with its own code and not with a
// code of another prefecture; in reverse it gives that code, or a longer town that the block number
// reads as
// ("下田市1-2-3" is 下田市一丁目 2-3). Towns ending in a number ("北弥六", "鶴沼第２") must not
// read the block number into it.
TEST(SystemDictionary, EveryTownWithABlockNumberAgreesWithItsCode) {
    const auto dict = installed();
    if (!dict)
        GTEST_SKIP() << "skkdic-extra is not installed";

    std::size_t count = 0, failures = 0;
    auto fail = [&](const std::string& code, const std::string& address, const char* what) {
        if (++failures <= 20)
            ADD_FAILURE() << code << " " << cp932::toUtf8(address) << " " << what;
    };
    const std::vector<Line> lines = townLines(towns);
    // A code half the file away, of another prefecture than the town's.
    auto elsewhere = [&](std::size_t i, std::string_view prefecture) -> const std::string& {
        for (std::size_t j = (i + lines.size() / 2) % lines.size();; j = (j + 1) % lines.size())
            if (!lines[j].addresses[0].starts_with(prefecture))
                return lines[j].code;
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const std::string& town : lines[i].addresses) {
            const Line& line = lines[i];
            ++count;
            const std::string withoutPrefecture = town.substr(postal::prefectureLength(town));
            for (const std::string& address :
                 {town + "1-2-3", town + " 1-2-3", withoutPrefecture + "1-2-3",
                  town + cp932::fromUtf8("１－２－３")})
                if (dict->check(line.code, address).verdict != postal::Verdict::Agree)
                    fail(line.code, address, "disagrees");
            for (const std::string& address :
                 {town + "1-2-3", town + cp932::fromUtf8("１－２－３")}) {
                const postal::Found f = dict->reverse(address);
                if (std::find(f.codes.begin(), f.codes.end(), line.code) == f.codes.end() &&
                    !(f.town.size() > town.size() && f.town.starts_with(town)))
                    fail(line.code, address, "not found");
            }
            const std::string& wrong =
                elsewhere(i, std::string_view(town).substr(0, postal::prefectureLength(town)));
            if (dict->check(wrong, town + "1-2-3").verdict != postal::Verdict::Disagree)
                fail(wrong, town + "1-2-3", "agrees with another prefecture's code");
        }
    EXPECT_GT(count, 120000u);
    EXPECT_EQ(failures, 0u);
}
