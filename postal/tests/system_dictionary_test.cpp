// The installed dictionaries, when the package is there: codes spread over the whole town file
// give back the addresses the file lists for them, and every one of those addresses gives back
// its code in reverse.
#include "platform/codepage.h"
#include "postal/postal.h"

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

TEST(SystemDictionary, ThousandCodesBothWays) {
    const std::filesystem::path towns = "/usr/share/skk/SKK-JISYO.zipcode";
    const auto files = postal::systemFiles();
    if (std::find(files.begin(), files.end(), towns) == files.end())
        GTEST_SKIP() << "skkdic-extra is not installed";
    const auto dict = postal::Dictionary::load(files);
    ASSERT_NE(dict, nullptr);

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
