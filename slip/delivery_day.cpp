#include "slip/delivery_day.h"

#include <optional>

namespace slip {
namespace {

// Half a year back still reads as this year's day, gone; further back as next year's.
constexpr std::chrono::days kPastWindow{183};

std::optional<unsigned> number(std::string_view text) {
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    unsigned n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

} // namespace

DeliveryDay checkDeliveryDay(std::string_view month, std::string_view day,
                             std::chrono::year_month_day today) {
    using namespace std::chrono;
    if (month.empty() && day.empty())
        return DeliveryDay::None;
    const auto m = number(month);
    const auto d = number(day);
    if (!m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31)
        return DeliveryDay::NoDate;
    const year_month_day thisYear{today.year(), std::chrono::month{*m}, std::chrono::day{*d}};
    const year_month_day nextYear{today.year() + years{1}, std::chrono::month{*m},
                                  std::chrono::day{*d}};
    if (thisYear.ok()) {
        if (sys_days{thisYear} >= sys_days{today})
            return DeliveryDay::Coming;
        if (sys_days{today} - sys_days{thisYear} <= kPastWindow)
            return DeliveryDay::Past;
    }
    // 2月29日 is a day only in a leap year.
    return nextYear.ok() ? DeliveryDay::Coming : DeliveryDay::NoDate;
}

} // namespace slip
