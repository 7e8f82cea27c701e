#pragma once

#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace corvane::permissions {

// This platform gates none of the permissions, so the report is constant:
// {"platform_supported":false,"microphone":"granted","accessibility":"granted","screen_recording":"granted"}.
nlohmann::ordered_json get_permissions();

// The kind is not looked at: every permission is granted.
std::string request_permission(const std::string& kind);
void open_permission_settings(const std::string& kind);

using UrlOpener = std::function<std::expected<void, std::string>(const std::string& url)>;

// Whether the address starts, byte for byte, with "https://", "http://" or "mailto:".
bool external_url_allowed(std::string_view url);

// Hands an allowed address to the system's handler; any other fails with "Refusing to open " + the
// address. The address itself is never logged: it can carry sign-in codes.
std::expected<void, std::string> open_external(const std::string& url, const UrlOpener& opener);

}  // namespace corvane::permissions
