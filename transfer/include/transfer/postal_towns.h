/*
 * Adapts a shared postal dictionary to the reader's TownDictionary queries, the towns of a postal
 * code and whether an address begins with a known town, without copying the dictionary.
 */
#pragma once
// The installed postal dictionary as おまかせ転送's town dictionary.
#include "postal/postal.h"
#include "transfer/town_dictionary.h"

#include <memory>

namespace transfer {

class PostalTowns final : public TownDictionary {
public:
    explicit PostalTowns(std::shared_ptr<const postal::Dictionary> dictionary)
        : m_dictionary(std::move(dictionary)) {}
    std::vector<std::string> townsOf(std::string_view code) const override;
    bool beginsWithTown(std::string_view address) const override;

private:
    std::shared_ptr<const postal::Dictionary> m_dictionary;
};

} // namespace transfer
