#pragma once

#include <expected>
#include <map>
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
    std::vector<std::string> permissions;     // as packaged, in order: "<plugin>:<set>"
    std::set<std::string> commands;           // resolved when the app is built: "plugin:<name>|<command>"

    bool covers_window(std::string_view label) const;
    bool covers_origin(std::string_view origin) const;
    bool allows(std::string_view command) const;
};

// The capability as packaged, its permissions not yet resolved; an address that is no absolute
// remote URL is the error.
std::expected<Capability, std::string> make_capability(std::string identifier,
                                                       std::vector<std::string> windows,
                                                       const std::vector<std::string>& remote_urls,
                                                       std::vector<std::string> permissions);

// Every permission set there is, by its full identifier, with the commands it grants.
using PermissionTable = std::map<std::string, std::vector<std::string>, std::less<>>;

// The framework's own sets ("core:default": the app and event commands).
PermissionTable framework_permission_sets();

// Fills capability.commands from the table; a permission the table lacks is the error.
std::expected<void, std::string> resolve_permissions(Capability& capability, const PermissionTable& table);

}  // namespace corvane::fw
