// How long stop_core takes for a core that leaves promptly, against the moment the core
// itself exited: the difference is what the exit handling adds on top of the core.
#include <fmt/format.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "src/core_process/core_process.hpp"
#include "tests/support/process.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The whole line has to match, so the text must be exactly what the core printed, without a prefix
// or a trailing blank.
bool ring_has(corvane::CoreProcess& core, const std::string& line) {
    return core.output_lines.with([&](auto& ring) {
        return std::find(ring.value.begin(), ring.value.end(), line) != ring.value.end();
    });
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    setenv("STANDIN_CORE_BIND", "127.0.0.1", 1);
    setenv("STANDIN_CORE_SHUTDOWN", "normal", 1);

    boost::asio::io_context io;
    // Without the guard io.run() would return at once, as no work is queued before the first
    // spawn, and the core's handlers would have no thread to run on.
    auto guard = boost::asio::make_work_guard(io);
    std::thread worker([&] { io.run(); });
    corvane::CoreProcess core;

    std::vector<double> lags;
    fmt::print("{:>5} {:>14} {:>14} {:>10}\n", "round", "core exit ms", "stop_core ms", "lag ms");
    for (int round = 1; round <= rounds; ++round) {
        const int port = corvane::test::free_port();
        if (auto started = corvane::spawn_core(core, CORVANE_SIDECAR, port, io.get_executor()); !started) {
            fmt::print(stderr, "spawn_core: {}\n", started.error());
            return 1;
        }
        // stop_core should meet a core that is up, so the round waits until the core has printed
        // its port, for at most 10 s.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!ring_has(core, fmt::format("STANDIN_CORE_PORT={}", port)) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));

        // A pidfd of our own tells the moment the core process is gone.
        const auto pid = *core.pid.with([](auto& p) { return p; });
        // Opened before stop_core, while the pid still belongs to this core; the descriptor turns
        // readable when the process ends.
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        Clock::time_point exited{};
        std::thread exit_watch([&] {
            pollfd fd{pidfd, POLLIN, 0};
            poll(&fd, 1, -1);
            exited = Clock::now();
        });

        const auto start = Clock::now();
        corvane::stop_core(core);
        const auto returned = Clock::now();
        // The join comes before exited is read: the watching thread writes it without a lock.
        exit_watch.join();
        close(pidfd);

        // If the core exits 90 ms after the start and stop_core returns after 130 ms, the lag is
        // 40 ms.
        lags.push_back(ms(returned - exited));
        fmt::print("{:>5} {:>14.1f} {:>14.1f} {:>10.1f}\n", round, ms(exited - start), ms(returned - start),
                   lags.back());
    }
    std::sort(lags.begin(), lags.end());
    fmt::print(
        "lag after the core's exit: min {:.1f} ms, median {:.1f} ms, max {:.1f} ms (target: within 250 ms)\n",
        lags.front(), lags[lags.size() / 2], lags.back());

    // Lets io.run() return once its work is done; otherwise the join would wait forever.
    guard.reset();
    worker.join();
    // After the sort the last lag is the largest, so one slow round is enough for exit code 2.
    return lags.back() <= 250.0 ? 0 : 2;
}
