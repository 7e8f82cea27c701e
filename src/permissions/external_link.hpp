#pragma once

#include <array>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace corvane::permissions {

// The one rule for which addresses may leave the program for the system's handler: those that
// begin, byte for byte and case counting, with one of these (the opener's page script checks only
// that), and that are also sound addresses: parsed by the system's URI parser, web addresses with a
// host, no white space or control character anywhere, and mail addresses whose query sets nothing
// but subject, body, cc and bcc. open_external and the opener's open_url apply all of it.
inline constexpr std::array<std::string_view, 3> kExternalUrlPrefixes = {"https://", "http://", "mailto:"};

bool external_url_allowed(std::string_view url);

using UrlOpener = std::function<std::expected<void, std::string>(const std::string& url)>;

// Hands an allowed address to the system's handler; any other fails with "Refusing to open " + the
// address. The address itself is never logged: it can carry sign-in codes.
std::expected<void, std::string> open_external(const std::string& url, const UrlOpener& opener);

}  // namespace corvane::permissions
