#pragma once

#include <array>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace corvane::permissions {

// The one rule for which addresses may leave the program for the system's handler: exactly those
// that begin, byte for byte and case counting, with one of these. open_external, the opener's
// open_url and the opener's page script all apply it.
inline constexpr std::array<std::string_view, 3> kExternalUrlPrefixes = {"https://", "http://", "mailto:"};

bool external_url_allowed(std::string_view url);

using UrlOpener = std::function<std::expected<void, std::string>(const std::string& url)>;

// Hands an allowed address to the system's handler; any other fails with "Refusing to open " + the
// address. The address itself is never logged: it can carry sign-in codes.
std::expected<void, std::string> open_external(const std::string& url, const UrlOpener& opener);

}  // namespace corvane::permissions
