#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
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

// What the child needs between clone and exec, prepared beforehand: the child shares the
// parent's memory until it execs and may not allocate.
struct ChildSetup {
    const char* path;
    char* const* argv;
    char* const* envp;
    int stdio[3];
    pid_t parent;
    int error = 0;  // written by a child that failed before or in exec
};

[[noreturn]] void child_failed(ChildSetup& setup) {
    setup.error = errno;
    ::_exit(127);
}

int child_main(void* data) {
    auto& setup = *static_cast<ChildSetup*>(data);
    // Every signal was blocked before the clone, so no handler of the parent can run here.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &default_action, nullptr);
    // A group of its own, so a kill reaches whatever the child starts.
    if (::setpgid(0, 0) != 0) child_failed(setup);
    // The child dies with this process, however the process ends (a crash or SIGKILL included).
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) child_failed(setup);
    if (::getppid() != setup.parent) {  // the process ended before the signal was armed
        errno = ESRCH;
        child_failed(setup);
    }
    for (int target = 0; target < 3; ++target)
        if (::dup2(setup.stdio[target], target) < 0) child_failed(setup);
    // Descriptors opened elsewhere without close-on-exec must not leak into the child.
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0) {
        for (long fd = 3, end = ::sysconf(_SC_OPEN_MAX); fd < end; ++fd) ::close(static_cast<int>(fd));
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(setup.path, setup.argv, setup.envp);
    child_failed(setup);
}

// Creates every child. The parent-death signal fires when the thread that created the child
// ends, not the process, so children are created on one thread that lives as long as the
// process (never joined, never destroyed) instead of on whichever worker asked.
class Spawner {
  public:
    static Spawner& instance() {
        static Spawner* spawner = new Spawner;
        return *spawner;
    }

    // The child's pid, or the negated errno of a failed start; an error text when no thread
    // could be made for starting children at all.
    std::expected<long, std::string> start(ChildSetup& setup) {
        if (!thread_error_.empty()) return std::unexpected(thread_error_);
        std::packaged_task<long()> job([this, &setup] { return clone_child(setup); });
        auto result = job.get_future();
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
        return result.get();
    }

  private:
    Spawner() {
        try {
            std::thread([this] { serve(); }).detach();
        } catch (const std::system_error& e) {
            thread_error_ = std::string("Failed to start the process starter: ") + e.what();
        }
    }

    void serve() {
        while (true) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !jobs_.empty(); });
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
        }
    }

    long clone_child(ChildSetup& setup) {
        if (!stack_) {
            void* mapped = ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
            if (mapped == MAP_FAILED) return -errno;
            stack_ = static_cast<char*>(mapped);
        }
        sigset_t all, previous;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        // Shares the memory and suspends this thread until the child has exec'd or failed,
        // so starting costs no copy of this (large) process.
        const pid_t pid = ::clone(child_main, stack_ + kStackSize, CLONE_VM | CLONE_VFORK | SIGCHLD, &setup);
        const int clone_error = errno;
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (pid < 0) return -clone_error;
        if (setup.error != 0) {
            ::waitpid(pid, nullptr, 0);
            return -setup.error;
        }
        return pid;
    }

    static constexpr std::size_t kStackSize = 256 * 1024;
    char* stack_ = nullptr;  // used by one child at a time: this thread waits while it runs
    std::string thread_error_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<long()>> jobs_;
};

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

    std::string path = program.string();
    std::vector<std::string> arg_copies(args.begin(), args.end());
    std::vector<char*> argv;
    argv.push_back(path.data());
    for (auto& arg : arg_copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    ChildSetup setup{.path = path.c_str(),
                     .argv = argv.data(),
                     .envp = environ,
                     .stdio = {pipes[0].first.get(), pipes[1].second.get(), pipes[2].second.get()},
                     .parent = ::getpid()};
    auto started = Spawner::instance().start(setup);
    if (!started) return std::unexpected(started.error());
    if (*started < 0)
        return std::unexpected("Failed to start " + path + ": " + error_text(static_cast<int>(-*started)));
    const pid_t pid = static_cast<pid_t>(*started);

    pipes[0].first.reset();
    pipes[1].second.reset();
    pipes[2].second.reset();

    auto state = std::make_shared<detail::ProcessState>(pid, Fd(pidfd_open(pid)));
    if (!state->pidfd) {
        const int err = errno;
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
