#include "src/permissions/permissions.hpp"

#include <array>

namespace corvane::permissions {

nlohmann::ordered_json get_permissions() {
    nlohmann::ordered_json report;
    report["platform_supported"] = false;
    report["microphone"] = "granted";
    report["accessibility"] = "granted";
    report["screen_recording"] = "granted";
    return report;
}

std::string request_permission(const std::string&) {
    return "granted";
}

void open_permission_settings(const std::string&) {}

bool external_url_allowed(std::string_view url) {
    constexpr std::array<std::string_view, 3> prefixes = {"https://", "http://", "mailto:"};
    for (auto prefix : prefixes)
        if (url.starts_with(prefix)) return true;
    return false;
}

std::expected<void, std::string> open_external(const std::string& url, const UrlOpener& opener) {
    if (!external_url_allowed(url)) return std::unexpected("Refusing to open " + url);
    return opener(url);
}

}  // namespace corvane::permissions
