#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "src/updater/semver.hpp"

namespace corvane::updater {

// A release newer than the running version, with its package for this platform.
struct UpdateInfo {
    std::string version;  // normal form, without leading "v"
    std::string url;
    std::string signature;  // base64 of the minisign signature file
};

// The release server's answer read against the running version: nullopt when nothing newer is offered.
std::expected<std::optional<UpdateInfo>, std::string> evaluate_manifest(std::string_view body,
                                                                        const Version& current,
                                                                        std::string_view platform_key);

// RFC 3339 date-time, as release manifests carry in "pub_date".
bool is_rfc3339_date_time(std::string_view text);

}  // namespace corvane::updater
