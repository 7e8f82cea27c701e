#include "framework/core/capability.hpp"

#include <algorithm>
#include <map>

#include "framework/core/origin.hpp"

namespace corvane::fw {
namespace {

// The permission sets of the framework and of its plugins: what each identifier grants.
const std::map<std::string, std::vector<std::string>, std::less<>>& permission_sets() {
    static const std::map<std::string, std::vector<std::string>, std::less<>> sets = {
        {"core:default",
         {"plugin:app|version", "plugin:app|name", "plugin:app|identifier", "plugin:app|framework_version",
          "plugin:app|bundle_type", "plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit",
          "plugin:event|emit_to"}},
        {"shell:default", {"plugin:shell|open"}},
        {"shell:allow-open", {"plugin:shell|open"}},
        {"shell:allow-spawn", {"plugin:shell|spawn"}},
        {"shell:allow-execute", {"plugin:shell|execute"}},
        {"opener:default", {"plugin:opener|open_url", "plugin:opener|reveal_item_in_dir"}},
        {"opener:allow-open-url", {"plugin:opener|open_url"}},
        {"deep-link:default", {"plugin:deep-link|get_current"}},
        {"dialog:allow-open", {"plugin:dialog|open"}},
        {"dialog:allow-message", {"plugin:dialog|message"}},
        {"dialog:allow-confirm", {"plugin:dialog|confirm"}},
    };
    return sets;
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::ranges::find(list, value) != list.end();
}

}  // namespace

bool Capability::covers_window(std::string_view label) const {
    return contains(windows, label);
}
bool Capability::covers_origin(std::string_view origin) const {
    return !origin.empty() && contains(remote_origins, origin);
}
bool Capability::allows(std::string_view command) const {
    return commands.contains(std::string(command));
}

std::expected<Capability, std::string> resolve_capability(std::string identifier,
                                                          std::vector<std::string> windows,
                                                          const std::vector<std::string>& remote_urls,
                                                          std::vector<std::string> permissions) {
    Capability capability;
    capability.identifier = std::move(identifier);
    capability.windows = std::move(windows);
    for (const auto& url : remote_urls) {
        auto origin = origin_of(url);
        if (origin.empty()) return std::unexpected("not an absolute remote URL: " + url);
        capability.remote_origins.push_back(std::move(origin));
    }
    for (const auto& permission : permissions) {
        auto set = permission_sets().find(permission);
        if (set == permission_sets().end()) return std::unexpected("unknown permission: " + permission);
        capability.commands.insert(set->second.begin(), set->second.end());
    }
    capability.permissions = std::move(permissions);
    return capability;
}

}  // namespace corvane::fw
