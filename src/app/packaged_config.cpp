#include "src/app/packaged_config.hpp"

#include <stdexcept>

namespace corvane {

std::expected<fw::Context, std::string> parse_packaged_config(std::string_view text) {
    const fw::Json config = fw::Json::parse(text, nullptr, false);
    if (!config.is_object()) return std::unexpected("the packaged configuration is not a JSON object");
    fw::Context context;
    context.product_name = config.value("productName", "");
    context.version = config.value("version", "");
    context.identifier = config.value("identifier", "");
    if (context.product_name.empty() || context.version.empty() || context.identifier.empty())
        return std::unexpected("the packaged configuration lacks its product name, version or identifier");

    const fw::Json capabilities = config.value("app", fw::Json::object())
                                      .value("security", fw::Json::object())
                                      .value("capabilities", fw::Json::array());
    if (!capabilities.is_array() || capabilities.size() != 1 || !capabilities[0].is_object())
        return std::unexpected("the packaged configuration must declare exactly one capability");
    const fw::Json& capability = capabilities[0];
    std::vector<std::string> permissions;
    for (const auto& permission : capability.value("permissions", fw::Json::array())) {
        if (permission.is_string())
            permissions.push_back(permission.get<std::string>());
        else if (permission.is_object() && permission.contains("identifier"))
            permissions.push_back(permission["identifier"].get<std::string>());
    }
    auto resolved = fw::make_capability(
        capability.value("identifier", ""), fw::json_strings(capability.value("windows", fw::Json::array())),
        fw::json_strings(capability.value("remote", fw::Json::object()).value("urls", fw::Json::array())),
        std::move(permissions));
    if (!resolved) return std::unexpected(resolved.error());
    context.capability = std::move(*resolved);
    context.plugins = config.value("plugins", fw::Json::object());
    return context;
}

fw::Context build_context() {
    auto context = parse_packaged_config(packaged_config_text());
    if (!context) throw std::runtime_error(context.error());
    return std::move(*context);
}

}  // namespace corvane
