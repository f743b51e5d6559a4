#include "history/scan_order.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using history::SlipRecord;

namespace {

SlipRecord slip(std::int64_t id, history::TimeMs at, const char* desk = "D",
                const char* tracking = "") {
    SlipRecord r;
    r.id = id;
    r.printedAt = at;
    r.desk = desk;
    r.jobId = static_cast<int>(at);
    r.tracking = tracking;
    return r;
}

// Two jobs of desk D (ids 1-3, then 4-5) and one of desk E between them, listed newest first
// as F6 lists them.
std::vector<SlipRecord> shown(std::map<std::int64_t, const char*> numbers = {}) {
    std::vector<SlipRecord> v = {slip(5, 200), slip(4, 200), slip(6, 150, "E"),
                                 slip(3, 100), slip(2, 100), slip(1, 100)};
    for (SlipRecord& r : v)
        if (numbers.count(r.id))
            r.tracking = numbers[r.id];
    return v;
}

std::optional<std::int64_t> idAt(const std::vector<SlipRecord>& v, std::optional<std::size_t> i) {
    if (!i)
        return std::nullopt;
    return v[*i].id;
}

std::size_t indexOf(const std::vector<SlipRecord>& v, std::int64_t id) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].id == id)
            return i;
    throw std::logic_error("no such id");
}

TEST(ScanOrder, nextFollowsThePrintOrderOfTheSameDesk) {
    const auto v = shown();
    const struct {
        std::int64_t after;
        std::optional<std::int64_t> next;
    } cases[] = {
        {1, 2},
        {2, 3},
        {3, 4},            // on to the next job of the desk, past desk E's slip
        {5, std::nullopt}, // the desk's last slip
        {6, std::nullopt}, // desk E printed nothing after it
    };
    for (const auto& c : cases)
        EXPECT_EQ(idAt(v, history::nextToScan(v, indexOf(v, c.after))), c.next)
            << "after " << c.after;
}

TEST(ScanOrder, scanningStartsAfterTheLastNumberedSlipElseAtTheLatestJob) {
    const struct {
        std::map<std::int64_t, const char*> numbered;
        std::optional<std::int64_t> first;
    } cases[] = {
        {{}, 4}, // nothing numbered yet: the latest job from its first page
        {{{1, "x"}}, 2},
        {{{3, "x"}}, 6},
        {{{4, "x"}}, 5},
        // Everything after the last scan numbered: the latest job that still lacks numbers.
        {{{4, "x"}, {5, "x"}}, 6},
        {{{4, "x"}, {5, "x"}, {6, "x"}, {1, "x"}}, 2},
        {{{1, "x"}, {2, "x"}, {3, "x"}, {4, "x"}, {5, "x"}, {6, "x"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = shown(c.numbered);
        EXPECT_EQ(idAt(v, history::firstToScan(v)), c.first);
    }
}

TEST(ScanOrder, pageInJobCountsInPrintOrder) {
    const auto v = shown();
    const struct {
        std::int64_t id;
        int page, pages;
    } cases[] = {{1, 1, 3}, {3, 3, 3}, {4, 1, 2}, {5, 2, 2}, {6, 1, 1}};
    for (const auto& c : cases) {
        const history::JobPage p = history::pageInJob(v, indexOf(v, c.id));
        EXPECT_EQ(p.page, c.page) << c.id;
        EXPECT_EQ(p.pages, c.pages) << c.id;
    }
}

} // namespace
