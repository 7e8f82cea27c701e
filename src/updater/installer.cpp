#include "src/updater/installer.hpp"

#include "platform/installer.hpp"

namespace corvane::updater {

std::expected<void, std::string> install_package(std::string_view verified_bytes, const InstallSteps& steps) {
    auto installer = platform::write_installer(verified_bytes, steps.base_dir);
    if (!installer) return std::unexpected(installer.error());

    if (steps.before_exit) steps.before_exit();

    // Exiting after a failed start would close the application without updating it, and say nothing.
    if (auto started = platform::start_installer(*installer, steps.installer_args); !started)
        return std::unexpected(started.error());

    if (steps.exit) steps.exit(0);
    return {};
}

}  // namespace corvane::updater
