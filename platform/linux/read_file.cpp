#include "platform/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/fd.hpp"

namespace corvane::platform {

std::expected<std::optional<std::string>, std::string> read_file(const std::filesystem::path& path) {
    auto failed = [&](int error) { return std::unexpected(path.string() + ": " + std::strerror(error)); };
    // Non-blocking, so a fifo put in the file's place holds up neither the open nor the read.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) {
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
        return failed(errno);
    }
    std::string content;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed(errno);
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace corvane::platform
