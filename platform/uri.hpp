#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::platform {

// The parts of an absolute URI, as written (percent escapes kept); the query without its "?".
struct UriParts {
    std::string scheme;
    std::string host;  // empty when the URI has no authority (mailto:)
    std::string query;
};

// Parsed by the system's URI parser: nothing when the text is not an absolute URI (a bad escape, a bad
// port or IPv6 literal, a NUL inside).
std::optional<UriParts> parse_uri(std::string_view text);

}  // namespace corvane::platform
