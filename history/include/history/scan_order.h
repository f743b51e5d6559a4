#pragma once
// Tracking numbers scanned off a stack of printed slips: the stack lies in the order the slips
// came out of the printer, so each scan goes to the slip printed after the one before, however
// the list on screen is sorted.
#include "history/store.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace history {

// a came out of the printer before b: earlier jobs first, a job's slips in their page order.
bool printedBefore(const SlipRecord& a, const SlipRecord& b);

// The same job: the same desk, moment and print job.
bool sameJob(const SlipRecord& a, const SlipRecord& b);

// Of the slips shown, the one printed next after slips[after] at the same desk; nullopt when
// that one was the last.
std::optional<std::size_t> nextToScan(const std::vector<SlipRecord>& slips, std::size_t after);

// Where scanning starts: the first slip without a number printed after the last one numbered;
// when there is none, the first slip without a number of the latest job that still has one.
std::optional<std::size_t> firstToScan(const std::vector<SlipRecord>& slips);

// The slip's page in its job among the slips shown: {page, pages}, counted from 1.
struct JobPage {
    int page = 1;
    int pages = 1;
};
JobPage pageInJob(const std::vector<SlipRecord>& slips, std::size_t index);

} // namespace history
