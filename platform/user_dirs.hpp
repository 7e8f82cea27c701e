#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform {

// The per-user folders, from the XDG variables with their documented fallbacks under $HOME.
// Each answers nothing when neither the variable nor $HOME is set.
std::optional<std::filesystem::path> config_home();
std::optional<std::filesystem::path> data_home();
std::optional<std::filesystem::path> cache_home();
// $XDG_RUNTIME_DIR only: its fallback is chosen by the caller that needs a private folder.
std::optional<std::filesystem::path> runtime_dir();

// The running executable's absolute path.
std::optional<std::filesystem::path> current_executable();

// The start arguments as UTF-8 text, the program first (Windows hands main() its code page's text).
std::vector<std::string> start_arguments(int argc, char** argv);

}  // namespace corvane::platform
