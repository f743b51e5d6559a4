// おまかせ転送 with the postal dictionary: a town it knows for the text's postal code starts an
// address without a prefecture, and the places of that town told after the street number go
// in front of it.
#include "transfer/order_reader.h"
#include "transfer/postal_towns.h"

#include "order_corpus.h"
#include "sjis_literals.h"

#include <gtest/gtest.h>

using namespace transfer;

namespace {

const PostalTowns& fixtureTowns() {
    static const PostalTowns towns(postal::Dictionary::load({TRANSFER_FIXTURES "/towns.zipcode"}));
    return towns;
}

std::vector<std::string> memo(std::initializer_list<const char*> lines) {
    std::vector<std::string> out;
    for (const char* l : lines)
        out.push_back(sj(l));
    return out;
}

} // namespace

TEST(TownAnchor, TownsOfTheCodeAnchorTheAddress) {
    struct Case {
        std::initializer_list<const char*> lines;
        const char* add1;
        const char* add2;
        const char* name;
    } cases[] = {
        // the town after 〒 without a prefecture, the block number on the next line
        {{"〒305-0074 つくば市高野台", "3-11-2", "遠藤 和也 様"},
         "つくば市高野台3-11-2",
         "",
         "遠藤 和也"},
        // told from the street up, the town after the number
        {{"Ship to", "小川 健二", "2-4-11 永木町", "松山市", "愛媛県 790-0866"},
         "愛媛県松山市永木町2-4-11",
         "",
         "小川 健二"},
        {{"お届け先", "ハイツ北岡 102, 北岡1060-5, 小布施町, 上高井郡, 長野県, 381-0206",
          "宮本 陽子"},
         "長野県上高井郡小布施町北岡1060-5",
         "ハイツ北岡 102",
         "宮本 陽子"},
        // a family name that is a town's name too stays a name
        {{"お届け先", "川口 愛", "TEL 048-222-0000"}, "", "", "川口 愛"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.add1);
        const RecipientFields f = ReadOrderText(memo(c.lines), &fixtureTowns()).fields;
        EXPECT_EQ(show(f.add1), c.add1);
        EXPECT_EQ(show(f.add2), c.add2);
        EXPECT_EQ(show(f.name), c.name);
    }
}

// Without a dictionary the reader does not guess a town it cannot recognise.
TEST(TownAnchor, WithoutTheDictionaryNoTownIsGuessed) {
    const RecipientFields f =
        ReadOrderText(memo({"〒305-0074 つくば市高野台", "3-11-2", "遠藤 和也 様"})).fields;
    EXPECT_EQ(show(f.zip), "305-0074");
    EXPECT_EQ(show(f.name), "遠藤 和也");
}

// Every text of every corpus folder with the installed postal dictionary (scripts/install-deps.sh
// installs it), as the program reads them.
TEST(TownAnchor, CorpusWithTheInstalledDictionary) {
    const auto installed = postal::Dictionary::load(postal::systemFiles());
    ASSERT_TRUE(installed) << "the postal dictionary (skkdic-extra) is not installed";
    const PostalTowns towns(installed);
    // every text is read right but the second blind set's known misses
    EXPECT_GE(corpus::expectCorpus(&towns, corpus::blind2Misses()), 400);
}
