/*
 * Finds the user's XDG base directories from the environment, and the running program's path and
 * arguments. The directories are neither created nor checked on disk; one that cannot be worked
 * out is nullopt.
 */
#include "platform/user_dirs.hpp"

#include <cstdlib>
#include <system_error>

namespace corvane::platform {
namespace {

// With XDG_CONFIG_HOME unset and HOME=/home/u, the fallback ".config" gives /home/u/.config.
std::optional<std::filesystem::path> xdg_folder(const char* variable, const char* fallback) {
    // The XDG rules ignore a relative value.
    if (const char* value = std::getenv(variable); value && *value == '/')
        return std::filesystem::path(value);
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / fallback;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> config_home() {
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}
std::optional<std::filesystem::path> data_home() {
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}
std::optional<std::filesystem::path> cache_home() {
    return xdg_folder("XDG_CACHE_HOME", ".cache");
}

// Has no fallback under HOME, so callers must handle nullopt.
std::optional<std::filesystem::path> runtime_dir() {
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && *value == '/')
        return std::filesystem::path(value);
    return std::nullopt;
}

// The kernel's link names the running binary whatever argv[0] or the working directory says.
std::optional<std::filesystem::path> current_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

std::vector<std::string> start_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace corvane::platform
