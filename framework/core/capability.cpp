/*
 * Decides which windows, origins and commands a capability covers, by exact match without
 * wildcards. make_capability normalises the remote addresses, and resolve_permissions must then
 * expand the permissions into commands. Until that has succeeded a new capability allows no
 * command.
 */
#include "framework/core/capability.hpp"

#include <algorithm>

#include "framework/core/origin.hpp"

namespace corvane::fw {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::ranges::find(list, value) != list.end();
}

}  // namespace

bool Capability::covers_window(std::string_view label) const {
    return contains(windows, label);
}
bool Capability::covers_origin(std::string_view origin) const {
    // Page addresses without an authority give an empty origin, which must not match even if the
    // list held an empty entry.
    return !origin.empty() && contains(remote_origins, origin);
}
bool Capability::allows(std::string_view command) const {
    return commands.contains(std::string(command));
}

std::expected<Capability, std::string> make_capability(std::string identifier,
                                                       std::vector<std::string> windows,
                                                       const std::vector<std::string>& remote_urls,
                                                       std::vector<std::string> permissions) {
    Capability capability;
    capability.identifier = std::move(identifier);
    capability.windows = std::move(windows);
    for (const auto& url : remote_urls) {
        // Pages are compared by origin_of as well, so both sides have the same form and a path in
        // the packaged address plays no part.
        auto origin = origin_of(url);
        if (origin.empty()) return std::unexpected("not an absolute remote URL: " + url);
        capability.remote_origins.push_back(std::move(origin));
    }
    capability.permissions = std::move(permissions);
    return capability;
}

PermissionTable framework_permission_sets() {
    return {{"core:default",
             {"plugin:app|version", "plugin:app|name", "plugin:app|identifier",
              "plugin:app|framework_version", "plugin:app|bundle_type", "plugin:event|listen",
              "plugin:event|unlisten", "plugin:event|emit", "plugin:event|emit_to"}}};
}

// The commands are gathered in a local set and stored at the end, so an unknown permission leaves
// the capability as it was. Success replaces the earlier commands, and a command granted by two
// sets is kept once.
std::expected<void, std::string> resolve_permissions(Capability& capability, const PermissionTable& table) {
    std::set<std::string> commands;
    for (const auto& permission : capability.permissions) {
        auto set = table.find(permission);
        if (set == table.end()) return std::unexpected("unknown permission: " + permission);
        commands.insert(set->second.begin(), set->second.end());
    }
    capability.commands = std::move(commands);
    return {};
}

}  // namespace corvane::fw
