/*
 * Checks the main window's address with its start time, and the escaping of the page shown for a
 * server error.
 */
#include "src/app/setup.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono;

TEST(MainWindowUrl, CarriesTheStartTimeInMilliseconds) {
    // The fraction is cut, not rounded: 123.987654 ms gives 123, and 0.999999 ms below gives 0.
    const auto at = system_clock::time_point(seconds(1766300000) + nanoseconds(123'987'654));
    EXPECT_EQ(main_window_url(5173, millis_since_epoch(at)), "http://localhost:5173/?_cb=1766300000123");
    EXPECT_EQ(millis_since_epoch(system_clock::time_point(nanoseconds(999'999))), 0u);
    // Times before the epoch clamp to 0 instead of wrapping round as unsigned numbers.
    EXPECT_EQ(millis_since_epoch(system_clock::time_point(seconds(-5))), 0u);
    EXPECT_EQ(main_window_url(5173, millis_since_epoch(system_clock::time_point(seconds(-1)))),
              "http://localhost:5173/?_cb=0");
}

TEST(ServerErrorPage, ShowsTheBindErrorAsText) {
    const auto page = server_error_page("Unable to spawn server: <address in use> & more");
    EXPECT_NE(page.find("Unable to spawn server: &lt;address in use&gt; &amp; more"), std::string::npos);
    EXPECT_EQ(page.find("<address"), std::string::npos);
}

}  // namespace
}  // namespace corvane
