#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/linux/fd.hpp"
#include "platform/process_events.hpp"

extern char** environ;

namespace corvane::platform::process {

namespace {

// How long output pipes may stay open after the child exited (a grandchild holding them).
constexpr std::chrono::milliseconds pipe_grace{300};

std::string error_text(int err) {
    return std::strerror(err);
}

// Both ends close-on-exec and above the standard descriptors, so the dup2 actions in
// the child can never clobber one another.
std::expected<std::pair<Fd, Fd>, std::string> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected("pipe: " + error_text(errno));
    Fd ends[2] = {Fd(fds[0]), Fd(fds[1])};
    for (auto& end : ends) {
        if (end.get() > 2) continue;
        int moved = ::fcntl(end.get(), F_DUPFD_CLOEXEC, 3);
        if (moved < 0) return std::unexpected("fcntl: " + error_text(errno));
        end.reset(moved);
    }
    return std::pair{std::move(ends[0]), std::move(ends[1])};
}

int pidfd_open(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int pidfd_send_signal(int pidfd, int sig) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}

}  // namespace

namespace detail {

struct ProcessState {
    ProcessState(pid_t id, Fd fd) : pid(id), pidfd(std::move(fd)) {}
    pid_t pid;
    Fd pidfd;

    ReportedFlag reported;

    ~ProcessState() {
        // Reached only after the exit was seen (the reader holds a reference until then).
        siginfo_t info{};
        ::waitid(P_PIDFD, static_cast<id_t>(pidfd.get()), &info, WEXITED);
    }
};

struct StdinPipe {
    Fd fd;
};

}  // namespace detail

namespace {

struct Reader {
    std::shared_ptr<detail::ProcessState> state;
    std::shared_ptr<detail::EventQueue> queue;
    std::array<Fd, 2> pipes;  // standard output, standard error

    void run() {
        std::array<detail::LineSplitter, 2> splitters;
        std::optional<Terminated> exit;
        std::chrono::steady_clock::time_point grace_end;
        std::vector<char> buffer(64 * 1024);

        auto emit_for = [&](std::size_t index) {
            return [&, index](std::string line) {
                queue->push(OutputLine{index == 0 ? Stream::out : Stream::err, std::move(line)});
            };
        };
        auto end_pipe = [&](std::size_t index) {
            splitters[index].finish(emit_for(index));
            pipes[index].reset();
        };

        while (true) {
            bool pipes_open = pipes[0] || pipes[1];
            if (exit && !pipes_open) break;
            int timeout = -1;
            if (exit) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    grace_end - std::chrono::steady_clock::now());
                if (left.count() <= 0) break;
                timeout = static_cast<int>(left.count());
            }
            std::array<pollfd, 3> fds{};
            for (std::size_t i = 0; i < 2; ++i) fds[i] = {pipes[i] ? pipes[i].get() : -1, POLLIN, 0};
            fds[2] = {exit ? -1 : state->pidfd.get(), POLLIN, 0};
            if (::poll(fds.data(), fds.size(), timeout) < 0) {
                if (errno == EINTR) continue;
                queue->push(ErrorEvent{"poll: " + error_text(errno)});
                break;
            }
            for (std::size_t i = 0; i < 2; ++i) {
                if (!pipes[i] || fds[i].revents == 0) continue;
                auto n = ::read(pipes[i].get(), buffer.data(), buffer.size());
                if (n > 0) {
                    splitters[i].feed({buffer.data(), static_cast<std::size_t>(n)}, emit_for(i));
                } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                    end_pipe(i);
                }
            }
            if (fds[2].revents != 0 && !exit) {
                exit = read_exit();
                grace_end = std::chrono::steady_clock::now() + pipe_grace;
            }
        }
        for (std::size_t i = 0; i < 2; ++i)
            if (pipes[i]) end_pipe(i);
        if (!exit) exit = wait_exit();
        queue->push(*exit, true);
        state->reported.mark();
    }

    // Reads the exit status but leaves the zombie, which keeps the id reserved.
    Terminated read_exit() {
        siginfo_t info{};
        if (::waitid(P_PIDFD, static_cast<id_t>(state->pidfd.get()), &info, WEXITED | WNOWAIT) != 0)
            return {};
        if (info.si_code == CLD_EXITED) return {info.si_status, std::nullopt};
        if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) return {std::nullopt, info.si_status};
        return {};
    }

    // After a failed poll: the exit must still be seen before the reader lets go.
    Terminated wait_exit() {
        pollfd fd{state->pidfd.get(), POLLIN, 0};
        while (::poll(&fd, 1, -1) < 0 && errno == EINTR) {
        }
        return read_exit();
    }
};

}  // namespace

struct Starter {
    static Spawned make(std::shared_ptr<detail::ProcessState> state, Fd stdin_fd,
                        std::shared_ptr<detail::EventQueue> queue) {
        Child child;
        child.state_ = std::move(state);
        child.stdin_ = std::make_shared<detail::StdinPipe>(std::move(stdin_fd));
        return Spawned{std::move(child), EventChannel(std::move(queue))};
    }
};

std::uint32_t Child::pid() const {
    return static_cast<std::uint32_t>(state_->pid);
}

std::expected<void, std::string> Child::kill() const {
    // The zombie is not reaped while this handle lives, so neither the id nor the group
    // id can name another process here.
    ::kill(-state_->pid, SIGKILL);
    if (pidfd_send_signal(state_->pidfd.get(), SIGKILL) != 0 && errno != ESRCH)
        return std::unexpected("kill: " + error_text(errno));
    return {};
}

bool Child::wait_reported(std::chrono::milliseconds limit) const {
    return state_->reported.wait_for(limit);
}

std::filesystem::path sidecar_path(const std::filesystem::path& executable_folder, std::string_view name) {
    return executable_folder / "binaries" / name;
}

std::expected<Spawned, std::string> spawn(const std::filesystem::path& program,
                                          std::span<const std::string> args) {
    if (!program.is_absolute()) return std::unexpected("Program path is not absolute: " + program.string());

    std::array<std::pair<Fd, Fd>, 3> pipes;  // stdin, stdout, stderr: {read, write}
    for (auto& pipe : pipes) {
        auto made = make_pipe();
        if (!made) return std::unexpected(made.error());
        pipe = std::move(*made);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, pipes[0].first.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, pipes[1].second.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, pipes[2].second.get(), 2);
    // Descriptors opened elsewhere without close-on-exec must not leak into the core.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // A group of its own, so a kill reaches whatever the core starts.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string path = program.string();
    std::vector<char*> argv;
    argv.push_back(path.data());
    std::vector<std::string> arg_copies(args.begin(), args.end());
    for (auto& arg : arg_copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    int err = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0) return std::unexpected("Failed to start " + path + ": " + error_text(err));

    pipes[0].first.reset();
    pipes[1].second.reset();
    pipes[2].second.reset();

    auto state = std::make_shared<detail::ProcessState>(pid, Fd(pidfd_open(pid)));
    if (!state->pidfd) {
        err = errno;
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        state->pid = -1;
        return std::unexpected("pidfd_open: " + error_text(err));
    }

    auto queue = std::make_shared<detail::EventQueue>();
    try {
        std::thread(&Reader::run,
                    Reader{state, queue, {std::move(pipes[1].first), std::move(pipes[2].first)}})
            .detach();
    } catch (const std::system_error& e) {
        ::kill(-pid, SIGKILL);
        pidfd_send_signal(state->pidfd.get(), SIGKILL);
        return std::unexpected(std::string("Failed to watch the process: ") + e.what());
    }
    return Starter::make(std::move(state), std::move(pipes[0].second), std::move(queue));
}

}  // namespace corvane::platform::process
