#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::updater {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre;
    std::vector<std::string> build;

    // Normal form: no leading "v", pre-release after "-", build after "+".
    std::string to_string() const;
};

// Leading "v" characters are dropped before parsing.
std::expected<Version, std::string> parse_version(std::string_view text);

// Semantic-version precedence, with build metadata as the last tie-breaker.
int compare_versions(const Version& a, const Version& b);

}  // namespace corvane::updater
