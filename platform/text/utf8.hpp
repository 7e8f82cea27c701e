#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::text {

// The bytes as UTF-8, each maximal ill-formed subsequence replaced by one U+FFFD.
std::string lossy_utf8(std::string_view in);

// The code points of well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF);
// nothing for any other bytes.
std::optional<std::u32string> decode_utf8(std::string_view in);
bool is_valid_utf8(std::string_view in);

}  // namespace corvane::text
