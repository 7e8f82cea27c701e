#pragma once

#include <chrono>
#include <string>

namespace corvane::asset_server {

// IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"), built by hand: strftime would follow the
// process locale, which the UI toolkit sets from the environment.
std::string http_date(std::chrono::system_clock::time_point time);

}  // namespace corvane::asset_server
