#pragma once

#include <memory>

#include "framework/core/app.hpp"

namespace corvane::fw::plugins {

// The page side of the shell plugin. Its open command refuses every call: the packaged
// configuration gives it no rule for opening, and nothing that starts a program by name is
// reachable from a page. It adds no page script: links go through the opener and its rule.
class Shell final : public Plugin {
  public:
    std::string_view name() const override { return "shell"; }
    PermissionSets permission_sets() const override;
    bool on_command(const AppHandle& app, std::string_view command, const Invocation& invocation) override;
};

std::unique_ptr<Plugin> shell();

}  // namespace corvane::fw::plugins
