// Every town name of the postal dictionary Debian ships (skkdic-extra) through the label
// clean-up: place names such as 「様似町」 or 「上ところ」 hold label words and must come out
// whole.
#include "transfer/transfer.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <fstream>
#include <sstream>

namespace {

const char* const kDictionary = "/usr/share/skk/SKK-JISYO.zipcode";

// The dictionary is EUC-JIS-2004 text.
std::string eucToUtf8(const std::string& euc) {
    iconv_t cd = iconv_open("UTF-8", "EUC-JISX0213");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out(euc.size() * 2, '\0');
    char* in = const_cast<char*>(euc.data());
    std::size_t inLeft = euc.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1))
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

// The names of lines such as "0593100 /北海道様似郡様似町/" (a code can list several).
std::vector<std::string> townNames(const std::string& utf8) {
    std::vector<std::string> names;
    std::istringstream lines(utf8);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == ';')
            continue;
        std::istringstream entries(line.substr(std::min(line.find(' '), line.size())));
        for (std::string name; std::getline(entries, name, '/');)
            if (!name.empty() && name != " ")
                names.push_back(name);
    }
    return names;
}

std::string cleaned(const std::string& line) {
    transfer::TransferState s;
    s.Memo1 = {line};
    transfer::SpeedButton_trimClick(s);
    return s.Memo1[0];
}

} // namespace

TEST(TownNames, NoneIsChangedByTheLabelCleanUp) {
    std::ifstream in(kDictionary, std::ios::binary);
    if (!in)
        GTEST_SKIP() << kDictionary << " is not installed (Debian package skkdic-extra)";
    std::ostringstream raw;
    raw << in.rdbuf();
    const std::vector<std::string> names = townNames(eucToUtf8(raw.str()));
    ASSERT_GT(names.size(), 100000u) << "the dictionary could not be read";

    int checked = 0;
    for (const std::string& utf8 : names) {
        std::vector<char32_t> leftOut;
        const std::string name = cp932::fromUtf8Lossy(utf8, &leftOut);
        if (!leftOut.empty())
            continue; // a name the slip cannot hold never reaches the transfer
        EXPECT_EQ(cleaned(name), name) << utf8;
        // With a block number behind it, as an address line is written.
        const std::string line = name + cp932::fromUtf8("１－２－３");
        EXPECT_EQ(cleaned(line), line) << utf8;
        ++checked;
    }
    EXPECT_GT(checked, 100000);
}
