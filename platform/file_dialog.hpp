#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct OpenDialogOptions {
    bool directory = false;
    bool multiple = false;
    std::optional<std::string> default_path;
    std::optional<std::string> title;
    std::vector<FileFilter> filters;
};

// Shows a native open dialog over parent (a native window, may be null) on the main thread;
// done gets the chosen paths, or nothing when the user cancelled.
void show_open_dialog(void* parent, const OpenDialogOptions& options,
                      std::function<void(std::optional<std::vector<std::string>>)> done);

}  // namespace corvane::platform
