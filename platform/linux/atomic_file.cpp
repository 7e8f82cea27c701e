/*
 * Replaces a file by writing a temporary one completely and then renaming it into place. The order
 * is write, set the mode, sync, close, rename; a failure before the rename leaves the old file as
 * it was and removes the temporary one.
 */
#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace corvane::platform {

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path,
                                                       std::string_view content) {
    // A file being replaced keeps its mode; a new one (or a link in the file's place, which is
    // replaced, never written through) gets 0644.
    mode_t mode = 0644;
    if (struct stat existing{}; ::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777;
    // The same folder means the same file system, which rename needs. mkostemp puts the name it
    // chose into this string.
    std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(temp + ": " + std::strerror(errno));
    // Usable only while fd is open, since it closes it. The error comes by value, so close and
    // unlink cannot change it.
    auto fail = [&](int error) -> std::expected<void, std::string> {
        ::close(fd);
        ::unlink(temp.c_str());
        return std::unexpected(path.string() + ": " + std::strerror(error));
    };
    std::string_view rest = content;
    // write may take only part of the data, so the rest is offered again.
    while (!rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return fail(errno);
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    // mkostemp creates the file with mode 0600, so the wanted mode is set here.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return std::unexpected(path.string() + ": " + std::strerror(errno));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return std::unexpected(path.string() + ": " + std::strerror(error));
    }
    return {};
}

}  // namespace corvane::platform
