#include "src/updater/installer.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

extern char** environ;

namespace corvane::updater {
namespace {

std::string os_error(int err) {
    return std::system_category().message(err);
}

// The packages this build can run: a native executable or a script with an interpreter line.
bool recognised_installer(std::string_view bytes) {
    return bytes.starts_with(
               "\x7f"
               "ELF") ||
           bytes.starts_with("#!");
}

std::expected<std::filesystem::path, std::string> write_private(std::string_view bytes,
                                                                const std::filesystem::path& base) {
    std::error_code ec;
    auto root = base.empty() ? std::filesystem::temp_directory_path(ec) : base;
    if (ec) return std::unexpected(ec.message());
    std::string pattern = (root / "corvane-update-XXXXXX").string();
    // mkdtemp makes the folder 0700, so nobody else can swap the file between write and start.
    if (!mkdtemp(pattern.data())) return std::unexpected(os_error(errno));
    std::filesystem::path file = std::filesystem::path(pattern) / "installer";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(os_error(errno));
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : EIO;
            ::close(fd);
            return std::unexpected(os_error(err));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::fchmod(fd, 0700) != 0) {
        int err = errno;
        ::close(fd);
        return std::unexpected(os_error(err));
    }
    if (::close(fd) != 0) return std::unexpected(os_error(errno));
    return file;
}

}  // namespace

std::expected<void, std::string> install_package(std::string_view verified_bytes, const InstallSteps& steps) {
    if (!recognised_installer(verified_bytes))
        return std::unexpected(std::string("invalid updater binary format"));
    auto file = write_private(verified_bytes, steps.base_dir);
    if (!file) return std::unexpected(file.error());

    if (steps.before_exit) steps.before_exit();

    std::vector<std::string> argv_text{file->string()};
    argv_text.insert(argv_text.end(), steps.installer_args.begin(), steps.installer_args.end());
    std::vector<char*> argv;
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
    // Exiting after a failed start would close the application without updating it, and say nothing.
    if (rc != 0) return std::unexpected(os_error(rc));

    if (steps.exit) steps.exit(0);
    return {};
}

}  // namespace corvane::updater
