#include "history/scan_order.h"

#include <tuple>

namespace history {

bool printedBefore(const SlipRecord& a, const SlipRecord& b) {
    // The slips of one job are recorded in one go, in page order, so their ids ascend with it.
    return std::tie(a.printedAt, a.id) < std::tie(b.printedAt, b.id);
}

bool sameJob(const SlipRecord& a, const SlipRecord& b) {
    return a.desk == b.desk && a.printedAt == b.printedAt && a.jobId == b.jobId &&
           a.printer == b.printer && a.outputFile == b.outputFile;
}

std::optional<std::size_t> nextToScan(const std::vector<SlipRecord>& slips, std::size_t after) {
    if (after >= slips.size())
        return std::nullopt;
    const SlipRecord& last = slips[after];
    std::optional<std::size_t> next;
    for (std::size_t i = 0; i < slips.size(); ++i) {
        const SlipRecord& s = slips[i];
        // Another desk's slips lie on another desk's stack.
        if (s.desk != last.desk || !printedBefore(last, s))
            continue;
        if (!next || printedBefore(s, slips[*next]))
            next = i;
    }
    return next;
}

std::optional<std::size_t> firstToScan(const std::vector<SlipRecord>& slips) {
    std::optional<std::size_t> lastNumbered, latestOpen;
    for (std::size_t i = 0; i < slips.size(); ++i) {
        std::optional<std::size_t>& latest = slips[i].tracking.empty() ? latestOpen : lastNumbered;
        if (!latest || printedBefore(slips[*latest], slips[i]))
            latest = i;
    }
    if (!latestOpen)
        return std::nullopt;
    // The stack goes on where the last scan stopped: the first slip printed after it.
    std::optional<std::size_t> first;
    if (lastNumbered)
        for (std::size_t i = 0; i < slips.size(); ++i)
            if (slips[i].tracking.empty() && printedBefore(slips[*lastNumbered], slips[i]) &&
                (!first || printedBefore(slips[i], slips[*first])))
                first = i;
    if (first)
        return first;
    // Else the latest job still without numbers, from its first page.
    first = latestOpen;
    for (std::size_t i = 0; i < slips.size(); ++i)
        if (slips[i].tracking.empty() && sameJob(slips[i], slips[*latestOpen]) &&
            printedBefore(slips[i], slips[*first]))
            first = i;
    return first;
}

JobPage pageInJob(const std::vector<SlipRecord>& slips, std::size_t index) {
    JobPage p{0, 0};
    const SlipRecord& of = slips.at(index);
    for (const SlipRecord& s : slips) {
        if (!sameJob(s, of))
            continue;
        ++p.pages;
        if (!printedBefore(of, s))
            ++p.page;
    }
    return p;
}

} // namespace history
