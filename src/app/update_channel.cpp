#include "src/app/update_channel.hpp"

#include <iostream>
#include <string_view>
#include <system_error>

#include "platform/atomic_file.hpp"
#include "platform/read_file.hpp"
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

}  // namespace

std::string resolve_update_channel(const std::optional<std::filesystem::path>& roaming, std::ostream& out,
                                   std::ostream& err) {
    if (!roaming) return std::string(kDefault);
    const auto folder = *roaming / "CorvaneIX";
    const auto file = folder / "update-channel";
    // A file that cannot be read (a folder in its place, no access) is rewritten like a damaged one.
    if (auto content = platform::read_file(file); content && *content)
        if (auto channel = channel_of(**content)) return *channel;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        err << "Failed to create config dir: " << error.message() << "\n" << std::flush;
        return std::string(kDefault);
    }
    // Replaced whole rather than truncated in place, so a link put in the file's place is replaced
    // too instead of having its target overwritten.
    if (auto written = platform::write_file_atomically(file, kDefault); !written) {
        err << "Failed to write update-channel: " << written.error() << "\n" << std::flush;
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
