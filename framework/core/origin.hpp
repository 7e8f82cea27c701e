#pragma once

#include <string>
#include <string_view>

namespace corvane::fw {

// "scheme://host[:port]" of an absolute address, lower-cased, default ports dropped; empty for
// addresses without an authority (about:blank, data:, ...).
std::string origin_of(std::string_view uri);

}  // namespace corvane::fw
