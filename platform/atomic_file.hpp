#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::platform {

// Writes a temporary file beside path and renames it over path, so readers see the old or the
// new content, never a part. An existing file keeps its mode; a link at path is replaced, not
// followed (resolve it first to write through it).
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path,
                                                       std::string_view content);

}  // namespace corvane::platform
