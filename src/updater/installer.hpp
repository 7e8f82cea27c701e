#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::updater {

struct InstallSteps {
    std::vector<std::string> installer_args;
    std::filesystem::path base_dir;  // a fresh private folder is made inside it; empty: the temp folder
    std::function<void()> before_exit;
    std::function<void(int)> exit;
};

// Runs verified package bytes as the installer: writes them into a fresh folder only this user may
// enter, runs the before-exit hook, starts the installer with the arguments and exits with 0.
// Returns on an error (after the hook only when the installer could not be started), or when exit() returns.
std::expected<void, std::string> install_package(std::string_view verified_bytes, const InstallSteps& steps);

}  // namespace corvane::updater
