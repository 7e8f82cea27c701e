#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace corvane::platform {

// The whole content of a file the user may have damaged; nothing when it does not exist. Anything
// else that stops the read (a folder in its place, no access, an I/O error) is answered as the path
// and the system's reason, never thrown.
std::expected<std::optional<std::string>, std::string> read_file(const std::filesystem::path& path);

}  // namespace corvane::platform
