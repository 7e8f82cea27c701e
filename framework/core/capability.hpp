#pragma once

#include <expected>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::fw {

// What the packaged capability grants the pages of its windows.
struct Capability {
    std::string identifier;
    std::vector<std::string> windows;
    std::vector<std::string> remote_origins;  // normalised origins, e.g. "http://localhost:5173"
    std::vector<std::string> permissions;     // as packaged, in order
    std::set<std::string> commands;           // resolved: "plugin:<name>|<command>"

    bool covers_window(std::string_view label) const;
    bool covers_origin(std::string_view origin) const;
    bool allows(std::string_view command) const;
};

// Resolves the permission identifiers against the framework's and the plugins' permission sets;
// an unknown identifier is the error.
std::expected<Capability, std::string> resolve_capability(std::string identifier,
                                                          std::vector<std::string> windows,
                                                          const std::vector<std::string>& remote_urls,
                                                          std::vector<std::string> permissions);

}  // namespace corvane::fw
