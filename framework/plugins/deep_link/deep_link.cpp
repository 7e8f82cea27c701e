/*
 * Recognises URLs of the packaged schemes and remembers the latest one passed on the command line.
 * setup has to run first, because registration and argument handling both use the schemes it
 * loads. The mutex guards the current link, which handle_cli_arguments writes and on_command
 * reads.
 */
#include "framework/plugins/deep_link/deep_link.hpp"

#include <algorithm>
#include <cctype>

#include "platform/url_scheme.hpp"
#include "platform/user_dirs.hpp"

namespace corvane::fw::plugins {

bool is_url_of_scheme(std::string_view text, const std::vector<std::string>& schemes) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    // Spaces and control characters anywhere in the text rule it out, not just those in the
    // scheme.
    if (std::ranges::any_of(text, [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) return false;
    std::string scheme;
    for (char c : text.substr(0, colon)) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '+' && c != '-' && c != '.') return false;
        scheme += static_cast<char>(std::tolower(byte));
    }
    // Only the text's scheme was lower-cased, so the entries of schemes must be in lower case to
    // match.
    return std::ranges::find(schemes, scheme) != schemes.end();
}

std::expected<void, std::string> DeepLink::setup(const AppHandle& app) {
    const Json& settings = app.context().plugins.value("deep-link", Json::object());
    // A missing level falls back to an empty object or array, so an application without these
    // settings has no schemes.
    const Json schemes = settings.value("desktop", Json::object()).value("schemes", Json::array());
    for (const auto& scheme : schemes)
        if (scheme.is_string()) schemes_.push_back(scheme.get<std::string>());
    return {};
}

std::expected<void, std::string> DeepLink::register_schemes(const AppHandle& app) const {
    auto data = platform::data_home();
    auto config = platform::config_home();
    auto executable = platform::current_executable();
    if (!data || !config) return std::unexpected("the user's data and configuration folders are unknown");
    if (!executable) return std::unexpected("the path of the running executable is unknown");
    const platform::SchemeRegistration where{
        *data, *config, *executable, app.context().identifier + ".desktop", app.context().product_name};
    for (const auto& scheme : schemes_)
        if (auto done = platform::register_url_scheme(where, scheme); !done) return done;
    return {};
}

void DeepLink::handle_cli_arguments(const AppHandle& app, const std::vector<std::string>& args) {
    if (args.size() != 2 || !is_url_of_scheme(args[1], schemes_)) return;
    {
        // The lock ends before emit, so a get_current call made in response does not wait on it.
        std::lock_guard lock(mutex_);
        current_ = std::vector<std::string>{args[1]};
    }
    app.emit("deep-link://new-url", Json::array({args[1]}));
}

bool DeepLink::on_command(const AppHandle&, std::string_view command, const Invocation& invocation) {
    if (command != "get_current") return false;
    std::lock_guard lock(mutex_);
    // The answer is a list holding one URL, or null while no link has been handed over.
    invocation.resolve(current_ ? Json(*current_) : Json(nullptr));
    return true;
}

std::unique_ptr<Plugin> deep_link() {
    return std::make_unique<DeepLink>();
}

}  // namespace corvane::fw::plugins
