/*
 * Turns the packaged JSON configuration into the application context. Parsing checks the identity
 * fields first, then requires a single capability, and copies the plugin settings unchanged.
 * Problems found by these checks come back as error texts, which build_context turns into an
 * exception.
 */
#include "src/app/packaged_config.hpp"

#include <stdexcept>

namespace corvane {

std::expected<fw::Context, std::string> parse_packaged_config(std::string_view text) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the next check.
    const Json config = Json::parse(text, nullptr, false);
    if (!config.is_object()) return std::unexpected("the packaged configuration is not a JSON object");
    fw::Context context;
    context.product_name = config.value("productName", "");
    context.version = config.value("version", "");
    context.identifier = config.value("identifier", "");
    if (context.product_name.empty() || context.version.empty() || context.identifier.empty())
        return std::unexpected("the packaged configuration lacks its product name, version or identifier");

    // Missing levels fall back to empty ones, so a configuration without this section ends as an
    // empty array and is refused by the count below.
    const Json capabilities = config.value("app", Json::object())
                                  .value("security", Json::object())
                                  .value("capabilities", Json::array());
    if (!capabilities.is_array() || capabilities.size() != 1 || !capabilities[0].is_object())
        return std::unexpected("the packaged configuration must declare exactly one capability");
    const Json& capability = capabilities[0];
    std::vector<std::string> permissions;
    // A permission is either a plain string or an object with an identifier; other entries are
    // skipped. ["a", {"identifier": "b"}, 3] gives "a" and "b".
    for (const auto& permission : capability.value("permissions", Json::array())) {
        if (permission.is_string())
            permissions.push_back(permission.get<std::string>());
        else if (permission.is_object() && permission.contains("identifier"))
            permissions.push_back(permission["identifier"].get<std::string>());
    }
    auto resolved = fw::make_capability(
        capability.value("identifier", ""), json_strings(capability.value("windows", Json::array())),
        json_strings(capability.value("remote", Json::object()).value("urls", Json::array())),
        std::move(permissions));
    if (!resolved) return std::unexpected(resolved.error());
    context.capability = std::move(*resolved);
    context.plugins = config.value("plugins", Json::object());
    return context;
}

fw::Context build_context() {
    auto context = parse_packaged_config(packaged_config_text());
    if (!context) throw std::runtime_error(context.error());
    return std::move(*context);
}

}  // namespace corvane
