/*
 * Formats a time point as an HTTP date in UTC, using calendar arithmetic and fixed English names.
 */
#include "src/asset_server/http_date.hpp"

#include <fmt/core.h>

namespace corvane::asset_server {

std::string http_date(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    static constexpr const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Rounding goes toward the past, so a time before 1970 still gets the right day and a time of
    // day that is never negative.
    auto secs = floor<seconds>(time);
    auto day = floor<days>(secs);
    year_month_day date{day};
    hh_mm_ss clock{secs - day};
    // Weekdays count from Sunday as 0, but months from 1, hence the minus one.
    return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", weekdays[weekday{day}.c_encoding()],
                       static_cast<unsigned>(date.day()), months[static_cast<unsigned>(date.month()) - 1],
                       static_cast<int>(date.year()), clock.hours().count(), clock.minutes().count(),
                       clock.seconds().count());
}

}  // namespace corvane::asset_server
