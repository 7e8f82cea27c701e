#include <fmt/format.h>

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <thread>

#include "src/core_process/core_process.hpp"

namespace corvane {

namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;

struct StepResult {
    error_code error;
    std::size_t bytes = 0;
};

// Runs one asynchronous socket step on a private context; past `limit` the socket is closed,
// which is what a blocking socket's time-out amounts to.
template <class Start>
StepResult run_step(boost::asio::io_context& io, tcp::socket& socket, std::chrono::milliseconds limit,
                    Start&& start) {
    std::optional<StepResult> result;
    start([&result](error_code error, std::size_t bytes = 0) { result = StepResult{error, bytes}; });
    io.restart();
    io.run_for(limit);
    if (result) return *result;
    error_code ignored;
    socket.close(ignored);
    io.restart();
    io.run();
    return {boost::asio::error::timed_out, 0};
}

// True only when the first receive of the answer is exactly "HTTP/1.1 200".
bool request_shutdown(std::uint16_t port, const StopTimeouts& timeouts) {
    boost::asio::io_context io;
    tcp::socket socket(io);
    const tcp::endpoint endpoint(boost::asio::ip::address_v4::loopback(), port);

    auto connected = run_step(io, socket, timeouts.connect, [&](auto done) {
        socket.async_connect(endpoint, [done](error_code error) mutable { done(error); });
    });
    if (connected.error) return false;

    // Asio sends with MSG_NOSIGNAL: a core that already closed cannot raise SIGPIPE here.
    const auto request = fmt::format(
        "POST /shutdown HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
        port);
    auto written = run_step(io, socket, timeouts.write, [&](auto done) {
        boost::asio::async_write(socket, boost::asio::buffer(request), done);
    });
    if (written.error) return false;

    constexpr std::string_view accepted = "HTTP/1.1 200";
    std::array<char, accepted.size()> answer{};
    auto read = run_step(io, socket, timeouts.read,
                         [&](auto done) { socket.async_read_some(boost::asio::buffer(answer), done); });
    error_code ignored;
    socket.close(ignored);
    return !read.error && read.bytes == accepted.size() &&
           std::string_view(answer.data(), read.bytes) == accepted;
}

bool has_children(CoreProcess& core) {
    return core.children.with([](auto& children) { return !children.empty(); });
}

}  // namespace

void stop_core(CoreProcess& core, StopTimeouts timeouts) {
    if (!has_children(core)) return;

    const auto port = core.port.with([](auto& current) { return current; });
    if (port && request_shutdown(*port, timeouts)) {
        const auto deadline = std::chrono::steady_clock::now() + timeouts.wait;
        while (std::chrono::steady_clock::now() < deadline && has_children(core))
            std::this_thread::sleep_for(timeouts.poll);
    }

    std::vector<platform::process::Child> killed;
    core.children.with([&](auto& children) {
        killed = std::move(children);
        children.clear();
        for (const auto& child : killed) (void)child.kill();
    });
    // Once each end is reported the port is free again, and nothing of a killed core is still
    // on its way to the runtime, which may be stopped right after this returns.
    const auto deadline = std::chrono::steady_clock::now() + timeouts.kill_wait;
    for (const auto& child : killed) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0 || !child.wait_reported(left)) break;
    }
}

BeforeExitStopCore::BeforeExitStopCore(std::function<CoreProcess&()> lookup, StopTimeouts timeouts)
    : lookup_(std::move(lookup)), timeouts_(timeouts) {}

void BeforeExitStopCore::operator()() const& {
    stop_core(lookup_(), timeouts_);
}

void BeforeExitStopCore::operator()() && {
    auto lookup = std::move(lookup_);
    lookup_ = nullptr;
    stop_core(lookup(), timeouts_);
}

BeforeExitStopCore before_exit_stop_core(std::function<CoreProcess&()> lookup) {
    return BeforeExitStopCore(std::move(lookup));
}

}  // namespace corvane
