#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/app.hpp"

namespace corvane::fw::plugins {

// The URL of a scheme in schemes, or nothing: the scheme is compared case-insensitively.
bool is_url_of_scheme(std::string_view text, const std::vector<std::string>& schemes);

// The packaged URL schemes: registers them for the current user, keeps the current deep link
// and emits "deep-link://new-url" for a URL handed over by a later start.
class DeepLink final : public Plugin {
  public:
    std::string_view name() const override { return "deep-link"; }
    std::expected<void, std::string> setup(const AppHandle& app) override;
    PermissionSets permission_sets() const override { return {{"default", {"get_current"}}}; }
    bool on_command(const AppHandle& app, std::string_view command, const Invocation& invocation) override;

    const std::vector<std::string>& schemes() const { return schemes_; }
    // Makes the executable the user's handler of every packaged scheme.
    std::expected<void, std::string> register_schemes(const AppHandle& app) const;
    // A start's arguments (program path first): exactly one more, a URL of a scheme, becomes
    // the current deep link and is emitted.
    void handle_cli_arguments(const AppHandle& app, const std::vector<std::string>& args);

  private:
    std::vector<std::string> schemes_;
    std::mutex mutex_;
    std::optional<std::vector<std::string>> current_;
};

std::unique_ptr<Plugin> deep_link();

}  // namespace corvane::fw::plugins
