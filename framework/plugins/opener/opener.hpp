#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/app.hpp"

namespace corvane::fw::plugins {

using UrlLauncher = std::function<std::expected<void, std::string>(const std::string& url)>;

struct OpenerOptions {
    // Hands Ctrl/Shift and target "_blank" link clicks of the page to "plugin:opener|open_url".
    bool open_links_on_click = false;
    // The program's rule for which addresses open_url may open, and the prefixes of that rule that
    // the page script checks before it takes a click away from the page.
    std::function<bool(std::string_view url)> allows;
    std::vector<std::string> link_prefixes;
    UrlLauncher launcher;  // empty: the system's default handler
};

// Opens addresses with the system's default handler.
class Opener final : public Plugin {
  public:
    explicit Opener(OpenerOptions options);
    std::string_view name() const override { return "opener"; }
    PermissionSets permission_sets() const override;
    std::string page_script() const override;
    bool on_command(const AppHandle& app, std::string_view command, const Invocation& invocation) override;
    // For the program's own callers, which check the address themselves.
    std::expected<void, std::string> open_url(const std::string& url) const { return options_.launcher(url); }

  private:
    OpenerOptions options_;
};

std::unique_ptr<Plugin> opener(OpenerOptions options);

}  // namespace corvane::fw::plugins
