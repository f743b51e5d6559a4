#pragma once
// What おまかせ転送 asks a postal dictionary, when one is installed: the towns a postal code
// stands for, and whether a text begins with a town. The reader works without one; the program
// and mivo_transfer_cli hand it the installed postal dictionary (transfer/postal_towns.h).
// Texts are code page 932.
#include <string>
#include <string_view>
#include <vector>

namespace transfer {

class TownDictionary {
public:
    virtual ~TownDictionary() = default;
    // The town addresses of a code ("1050011" or "105-0011"), prefecture first:
    // "東京都港区芝公園". Empty when the code is unknown.
    virtual std::vector<std::string> townsOf(std::string_view code) const = 0;
    // Whether the address begins with a town the dictionary holds, the prefecture left out or
    // not: "つくば市高野台3-11-2".
    virtual bool beginsWithTown(std::string_view address) const = 0;
};

} // namespace transfer
