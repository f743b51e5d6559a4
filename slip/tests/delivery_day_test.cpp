/*
 * Checks slip::checkDeliveryDay against a table of month and day strings and a fixed today. The
 * cases cover empty input, today and later, past dates, and a January entered late in December
 * that rolls into next year. They also cover impossible or non-numeric dates, and 29 February
 * across leap and non-leap years.
 */
#include "slip/delivery_day.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using slip::DeliveryDay;

// One row: the typed month and day as text, the date taken as today, and the expected verdict.
struct Case {
    const char* name;
    const char* month;
    const char* day;
    year_month_day today;
    DeliveryDay expected;
};

// Per these rows, an empty pair gives None while a half-filled pair is NoDate, and 29 February is
// Coming only when this year or next is a leap year.
const Case kCases[] = {
    {"nothing requested", "", "", 2026y / 12 / 13, DeliveryDay::None},
    {"tomorrow", "12", "14", 2026y / 12 / 13, DeliveryDay::Coming},
    {"today", "12", "13", 2026y / 12 / 13, DeliveryDay::Coming},
    {"one digit and a leading zero", "1", "05", 2026y / 1 / 4, DeliveryDay::Coming},
    {"yesterday", "12", "12", 2026y / 12 / 13, DeliveryDay::Past},
    {"half a year ago", "6", "14", 2026y / 12 / 13, DeliveryDay::Past},
    {"January on a December slip is next year's", "1", "5", 2026y / 12 / 28, DeliveryDay::Coming},
    {"month 13, day 40", "13", "40", 2026y / 12 / 13, DeliveryDay::NoDate},
    {"day 31 of a 30-day month", "11", "31", 2026y / 10 / 1, DeliveryDay::NoDate},
    {"month 0", "0", "5", 2026y / 1 / 1, DeliveryDay::NoDate},
    {"day missing", "12", "", 2026y / 12 / 13, DeliveryDay::NoDate},
    {"month missing", "", "20", 2026y / 12 / 13, DeliveryDay::NoDate},
    {"pasted letters", "1a", "2", 2026y / 1 / 1, DeliveryDay::NoDate},
    {"29 February of a leap year", "2", "29", 2028y / 2 / 1, DeliveryDay::Coming},
    {"29 February, neither this year nor next a leap year", "2", "29", 2026y / 1 / 10,
     DeliveryDay::NoDate},
    {"29 February of next year, a leap one", "2", "29", 2027y / 12 / 1, DeliveryDay::Coming},
};

TEST(DeliveryDayTest, MonthAndDayAgainstToday) {
    for (const Case& c : kCases)
        EXPECT_EQ(slip::checkDeliveryDay(c.month, c.day, c.today), c.expected) << c.name;
}

} // namespace
