#pragma once

#include <cstddef>
#include <expected>
#include <string_view>
#include <vector>

namespace corvane::text {

// Standard base64 with its padding; the error is the offset where decoding stopped.
std::expected<std::vector<unsigned char>, std::size_t> decode_base64(std::string_view text);

}  // namespace corvane::text
