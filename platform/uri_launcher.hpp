#pragma once

#include <expected>
#include <string>

namespace corvane::platform {

// Hands the address to the desktop's default handler for its scheme (no shell involved).
std::expected<void, std::string> launch_default_for_uri(const std::string& uri);

}  // namespace corvane::platform
