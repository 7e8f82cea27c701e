#pragma once

#include <memory>
#include <optional>

#include "framework/core/app.hpp"
#include "platform/file_dialog.hpp"

namespace corvane::fw::plugins {

// The options of "plugin:dialog|open" as the page sends them: {options: {directory, multiple,
// defaultPath, title, filters: [{name, extensions}]}}; every field may be absent.
platform::OpenDialogOptions parse_open_options(const Json& args);

// The answer: null when cancelled, an array with "multiple", else the one path.
Json open_dialog_answer(const std::optional<std::vector<std::string>>& chosen, bool multiple);

// Native file and folder pickers, shown over the window that asked. The page's alert and confirm stay
// the web view's own dialogs.
class Dialog final : public Plugin {
  public:
    std::string_view name() const override { return "dialog"; }
    PermissionSets permission_sets() const override;
    bool on_command(const AppHandle& app, std::string_view command, const Invocation& invocation) override;
};

std::unique_ptr<Plugin> dialog();

}  // namespace corvane::fw::plugins
