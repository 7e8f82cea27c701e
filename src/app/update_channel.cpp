#include "src/app/update_channel.hpp"

#include <cerrno>
#include <expected>
#include <fstream>
#include <iostream>
#include <string_view>
#include <system_error>

#include "platform/text/utf8.hpp"
#include "platform/text/white_space.hpp"
#include "platform/user_dirs.hpp"

namespace corvane {
namespace {

constexpr std::string_view kDefault = "unstable";

// The channel the text names, or nothing. Both names are ASCII and no other character
// lower-cases to ASCII letters of theirs, so an ASCII lower-casing decides as a full one would.
std::optional<std::string> channel_of(std::string_view content) {
    if (!text::is_valid_utf8(content)) return std::nullopt;
    std::string word;
    for (char c : text::trim_white_space(content)) {
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
        word += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    if (word == "production" || word == "unstable") return word;
    return std::nullopt;
}

// The file's bytes; nothing when it cannot be read (missing, a folder, no access).
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string content;
    char buffer[4096];
    while (file.read(buffer, sizeof(buffer)) || file.gcount() > 0)
        content.append(buffer, static_cast<std::size_t>(file.gcount()));
    if (file.bad()) return std::nullopt;
    return content;
}

// The stream library leaves the system's reason in errno on both systems this builds for.
std::expected<void, std::error_code> write_whole_file(const std::filesystem::path& path,
                                                      std::string_view content) {
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    auto failed = [] {
        return std::unexpected(std::error_code(errno ? errno : EIO, std::generic_category()));
    };
    if (!file) return failed();
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    file.close();
    if (!file) return failed();
    return {};
}

}  // namespace

std::string resolve_update_channel(const std::optional<std::filesystem::path>& roaming, std::ostream& out,
                                   std::ostream& err) {
    if (!roaming) return std::string(kDefault);
    const auto folder = *roaming / "CorvaneIX";
    const auto file = folder / "update-channel";
    if (auto content = read_whole_file(file))
        if (auto channel = channel_of(*content)) return *channel;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        err << "Failed to create config dir: " << error.message() << "\n" << std::flush;
        return std::string(kDefault);
    }
    if (auto written = write_whole_file(file, kDefault); !written) {
        err << "Failed to write update-channel: " << written.error().message() << "\n" << std::flush;
        return std::string(kDefault);
    }
    out << "Created update-channel file: " << file.string() << " (default: " << kDefault << ")\n"
        << std::flush;
    return std::string(kDefault);
}

std::string resolve_update_channel() {
    return resolve_update_channel(platform::config_home(), std::cout, std::cerr);
}

}  // namespace corvane
