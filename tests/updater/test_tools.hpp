#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::updater::testing {

std::filesystem::path make_temp_dir(std::string_view prefix);
// A handle whose last copy removes the folder.
std::shared_ptr<void> remove_when_done(const std::filesystem::path& dir);
void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);
// Runs a program with an argument vector, stdin from /dev/null; throws unless it exits with 0.
void run_tool(const std::vector<std::string>& argv);
std::string base64(std::string_view bytes);

}  // namespace corvane::updater::testing
