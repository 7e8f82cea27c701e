#pragma once

#include <string>
#include <string_view>

namespace corvane::text {

// The bytes as UTF-8, each maximal ill-formed subsequence replaced by one U+FFFD.
std::string lossy_utf8(std::string_view in);

}  // namespace corvane::text
