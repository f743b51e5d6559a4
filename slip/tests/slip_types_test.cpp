/*
 * Checks the slip type table byte for byte: the text length of each of the six types, and the
 * exact bytes of three of them. It also checks that findSlipType returns the matching entry only
 * for an exact text.
 */
#include "slip/slip_types.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(SlipTypes, TextsAreByteExact) {
    const auto& t = slip::slipTypes();
    const std::size_t bytes[] = {17, 17, 17, 17, 18, 18};
    for (int i = 0; i < slip::kSlipTypeCount; ++i)
        EXPECT_EQ(t[i].sjis.size(), bytes[i]) << i;
    EXPECT_EQ(t[0].sjis, "\x8C\xB3\x95\xA5\x82\xA2(B)\x81\x40\xD5"
                         "00712"s);
    EXPECT_EQ(t[3].sjis, "\xBE\xB7\xAD\xD8\xC3\xA8\x81\x40\x81\x40 \xD5"
                         "00725"s);
    EXPECT_EQ(t[5].sjis, "\x92\x85\x95\xA5\x82\xA2\x81\x40\x81\x40\x81\x40\xD5"
                         "00763"s);
    EXPECT_EQ(slip::findSlipType(t[4].sjis), &t[4]);
    // This text lacks only the space that t[3] has before its last part, so a near match finds
    // nothing.
    EXPECT_EQ(slip::findSlipType("\xBE\xB7\xAD\xD8\xC3\xA8\x81\x40\x81\x40\xD5"
                                 "00725"s),
              nullptr);
}
