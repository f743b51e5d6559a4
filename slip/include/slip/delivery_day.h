#pragma once
// Whether the requested delivery day typed as month and day is a day to come. The slip carries
// no year: the day is taken in this year, or in the next when this year's has long gone
// (December's slip for January).
#include <chrono>
#include <string_view>

namespace slip {

enum class DeliveryDay {
    None,   // both fields empty: no day requested
    Coming, // today or later
    NoDate, // not a day of the calendar (13月40日, 2月30日, letters, one field empty)
    Past,   // a day of this year already gone
};

// month and day as the two fields hold them (Shift-JIS, normally one or two digits).
DeliveryDay checkDeliveryDay(std::string_view month, std::string_view day,
                             std::chrono::year_month_day today);

} // namespace slip
