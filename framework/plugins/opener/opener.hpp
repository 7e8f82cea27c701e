#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "framework/core/app.hpp"

namespace corvane::fw::plugins {

using UrlLauncher = std::function<std::expected<void, std::string>(const std::string& url)>;

// The page's "open_url" may open only these: the opener's default URL scope.
bool opener_scope_allows(std::string_view url);

// Opens addresses with the system's default handler; with links on click its page script
// hands Ctrl/Shift and target "_blank" link clicks to "plugin:opener|open_url".
class Opener final : public Plugin {
  public:
    Opener(bool open_links_on_click, UrlLauncher launcher);
    std::string_view name() const override { return "opener"; }
    std::string page_script() const override;
    bool on_command(const AppHandle& app, std::string_view command, const Invocation& invocation) override;
    // For the program's own callers, which check the address themselves.
    std::expected<void, std::string> open_url(const std::string& url) const { return launcher_(url); }

  private:
    bool open_links_on_click_;
    UrlLauncher launcher_;
};

std::unique_ptr<Plugin> opener(bool open_links_on_click, UrlLauncher launcher = {});

}  // namespace corvane::fw::plugins
