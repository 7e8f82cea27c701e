/*
 * Reduces an address to its scheme, host and port, so that two addresses of the same origin
 * compare equal as plain strings.
 */
#include "framework/core/origin.hpp"

#include <algorithm>
#include <cctype>

namespace corvane::fw {

std::string origin_of(std::string_view uri) {
    const auto colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme(uri.substr(0, colon));
    if (!std::all_of(scheme.begin(), scheme.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
        return {};
    std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string_view rest = uri.substr(colon + 1);
    if (!rest.starts_with("//")) return {};
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // User information ends at the last @ of the authority. For http, "me@LocalHost:80" becomes
    // "LocalHost:80" here and "localhost" at the end.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string host(authority);
    std::string port;
    // A colon with a ] after it belongs to an IPv6 host: "[::1]" stays whole, while "[::1]:8080"
    // splits at the last colon.
    if (const auto port_colon = host.rfind(':');
        port_colon != std::string::npos && host.find(']', port_colon) == std::string::npos) {
        port = host.substr(port_colon + 1);
        host.resize(port_colon);
    }
    if (host.empty()) return {};
    std::ranges::transform(host, host.begin(), [](unsigned char c) { return std::tolower(c); });
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) port.clear();
    return scheme + "://" + host + (port.empty() ? "" : ":" + port);
}

}  // namespace corvane::fw
