#include "src/app/update_channel.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <expected>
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

std::expected<void, std::error_code> write_whole_file(const std::filesystem::path& path,
                                                      std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::error_code cause(errno, std::generic_category());
            ::close(fd);
            return std::unexpected(cause);
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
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
