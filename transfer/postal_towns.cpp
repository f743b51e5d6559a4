/*
 * Answers the reader's town queries from the postal dictionary; without a dictionary it knows no
 * towns.
 */
#include "transfer/postal_towns.h"

namespace transfer {

std::vector<std::string> PostalTowns::townsOf(std::string_view code) const {
    std::vector<std::string> towns;
    if (!m_dictionary)
        return towns;
    for (const postal::Place& p : m_dictionary->lookup(code))
        if (p.office.empty())
            towns.emplace_back(p.address);
    return towns;
}

bool PostalTowns::beginsWithTown(std::string_view address) const {
    return m_dictionary && !m_dictionary->reverse(address).codes.empty();
}

} // namespace transfer
