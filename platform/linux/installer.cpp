/*
 * Recognises an update installer by its first bytes, writes it to a fresh private folder and
 * starts it detached from this process. write_installer refuses unknown formats before it touches
 * the disk, and its result is what start_installer runs. Failures come back as the system's error
 * text.
 */
#include "platform/installer.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

extern char** environ;

namespace corvane::platform {
namespace {

std::string os_error(int err) {
    return std::system_category().message(err);
}

}  // namespace

std::string_view update_platform_key() {
    return "linux-x86_64";
}

std::optional<InstallerKind> installer_kind(std::string_view bytes) {
    if (bytes.starts_with("\x7f"
                          "ELF"))
        return InstallerKind::executable;
    if (bytes.starts_with("#!")) return InstallerKind::script;
    return std::nullopt;
}

std::expected<WrittenInstaller, std::string> write_installer(std::string_view bytes,
                                                             const std::filesystem::path& base) {
    const auto kind = installer_kind(bytes);
    if (!kind) return std::unexpected(std::string("invalid updater binary format"));
    std::error_code ec;
    // ec is only set by the temporary folder lookup; with a given base it stays clear.
    auto root = base.empty() ? std::filesystem::temp_directory_path(ec) : base;
    if (ec) return std::unexpected(ec.message());
    // mkdtemp replaces the six X in place, so the string must be writable and holds the real
    // folder name afterwards.
    std::string pattern = (root / "corvane-update-XXXXXX").string();
    // mkdtemp makes the folder 0700, so nobody else can swap the file between write and start.
    if (!mkdtemp(pattern.data())) return std::unexpected(os_error(errno));
    std::filesystem::path file = std::filesystem::path(pattern) / "installer";
    // Not executable until the content is complete.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(os_error(errno));
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO stands in for it.
            int err = n < 0 ? errno : EIO;
            ::close(fd);
            return std::unexpected(os_error(err));
        }
        // A write may take only part: after 4096 of 10000 bytes the next round offers the
        // remaining 5904.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::fchmod(fd, 0700) != 0) {
        // Saved first, because close may overwrite errno.
        int err = errno;
        ::close(fd);
        return std::unexpected(os_error(err));
    }
    // Must be closed before the start: Linux refuses to execute a file still open for writing
    // (ETXTBSY).
    if (::close(fd) != 0) return std::unexpected(os_error(errno));
    return WrittenInstaller{file, *kind};
}

std::expected<void, std::string> start_installer(const WrittenInstaller& installer,
                                                 std::span<const std::string> args) {
    std::vector<std::string> argv_text{installer.file.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into argv_text, which must stay unchanged until the spawn returns.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session, so the installer outlives this process and its terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // The installer must not inherit the application's sockets and files, such as its listening ports.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number instead of setting errno.
    if (rc != 0) return std::unexpected(os_error(rc));
    return {};
}

}  // namespace corvane::platform
