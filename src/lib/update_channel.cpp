/*
 * Determines the update channel from a small text file in the user's configuration folder. The
 * bytes are decoded strictly as UTF-8, trimmed and lower-cased, then compared with the two known
 * names. If the file is missing, unreadable or names neither, the default is written to it and
 * returned. Failures to write are only reported, so the caller gets a usable channel in every
 * case.
 */
#include "lib/update_channel.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <expected>
#include <iostream>
#include <string_view>
#include <system_error>

#include "platform/user_dirs.hpp"

namespace corvane {
namespace {

constexpr std::string_view kDefault = "unstable";

// Decodes one UTF-8 code point at text[i]; nothing when the bytes are not valid UTF-8.
std::optional<char32_t> decode(std::string_view text, std::size_t& i) {
    // The lead byte's high bits give the length; a stray continuation byte matches no pattern,
    // gets 0 and is refused.
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xe  ? 3
                 : (lead >> 3) == 0x1e ? 4
                                       : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    // The mask keeps the lead byte's payload bits: 0x1f for two bytes, 0x0f for three, 0x07 for
    // four.
    char32_t code = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if ((byte >> 6) != 0x2) return std::nullopt;
        code = (code << 6) | (byte & 0x3f);
    }
    // Indexed by length: the smallest code point that needs that many bytes. The bytes C0 AF
    // decode to 0x2F, below 0x80, and are refused as overlong.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return std::nullopt;
    // Moves on only after success; the loop in channel_of relies on this to advance.
    i += static_cast<std::size_t>(length);
    return code;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
           c == 0x3000;
}

// The channel the text names, or nothing. Both names are ASCII and no other character
// lower-cases to ASCII letters of theirs, so an ASCII lower-casing decides as a full one would.
std::optional<std::string> channel_of(std::string_view text) {
    std::u32string code_points;
    for (std::size_t i = 0; i < text.size();) {
        auto code = decode(text, i);
        // One invalid byte rejects the whole text, even if a channel name stands beside it.
        if (!code) return std::nullopt;
        code_points.push_back(*code);
    }
    std::size_t first = 0, last = code_points.size();
    while (first < last && is_white_space(code_points[first])) ++first;
    while (last > first && is_white_space(code_points[last - 1])) --last;
    std::string word;
    for (std::size_t k = first; k < last; ++k) {
        const char32_t c = code_points[k];
        // A leading byte order mark ends up here too, since U+FEFF does not count as white space
        // above.
        if (c >= 0x80) return std::nullopt;
        word += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    // " Production\n" arrives here as "production"; white space inside the text is kept and
    // prevents a match.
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
        // A folder opens for reading without error and fails only here.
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
    // Truncation empties the file at once, so a failed write can leave part of the name. Such a
    // part matches no channel, and the next run writes the default again.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before closing, which may overwrite errno.
            const std::error_code cause(errno, std::generic_category());
            ::close(fd);
            return std::unexpected(cause);
        }
        // A write may take fewer bytes than offered; the loop sends the rest.
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    // Some file systems report a failed write only on close.
    if (::close(fd) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
    return {};
}

}  // namespace

std::string resolve_update_channel(const std::optional<std::filesystem::path>& roaming, std::ostream& out,
                                   std::ostream& err) {
    // Without a configuration folder nothing is read or written.
    if (!roaming) return std::string(kDefault);
    const auto folder = *roaming / "CorvaneIX";
    const auto file = folder / "update-channel";
    // Text that names no channel falls through like a missing file and is replaced by the default.
    if (auto content = read_whole_file(file))
        if (auto channel = channel_of(*content)) return *channel;
    std::error_code error;
    // A folder that already exists is not an error.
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
