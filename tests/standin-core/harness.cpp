#include "tests/standin-core/harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <csignal>
#include <cstring>

extern char** environ;

namespace standin_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

CoreProcess::CoreProcess(std::vector<std::string> args, std::vector<std::string> env) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> envs;
    // Variables with this prefix (13 characters) are left out, so settings from the test run's own
    // environment do not reach the child; only those passed in env do.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "STANDIN_CORE_", 13) != 0) envs.emplace_back(*e);
    for (auto& e : env) envs.push_back(e);
    pid_ = fork();
    if (pid_ == 0) {
        // Both streams share one pipe, so output holds them in the order they were written.
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv{const_cast<char*>(STANDIN_CORE_BIN)};
        for (auto& a : args) argv.push_back(a.data());
        // execve finds the end of the list by this null pointer. The pointers before it lead into
        // args, which stays unchanged until the call.
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(STANDIN_CORE_BIN, argv.data(), envp.data());
        // Reached only when execve failed. _exit skips the exit handlers copied from the test
        // process, and wait_exit then reports 127.
        _exit(127);
    }
    // While the parent held a write end itself, the reader would never see the end of the pipe and
    // joining it would hang.
    close(fds[1]);
    out_fd_ = fds[0];
    reader_ = std::thread([this] { read_loop(out_fd_); });
}

CoreProcess::~CoreProcess() {
    if (running()) kill(pid_, SIGKILL);
    wait_exit(2s);
    if (reader_.joinable()) reader_.join();
    // Closed last, since the reader thread uses the descriptor until it has been joined.
    if (out_fd_ >= 0) close(out_fd_);
}

std::vector<std::string> CoreProcess::sidecar(std::vector<std::string> extra) {
    // Port 0 lets the system choose a free one, so tests can run side by side; wait_port reads
    // which it was.
    std::vector<std::string> args{"--sidecar", "--host", "127.0.0.1", "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

void CoreProcess::read_loop(int fd) {
    char buf[4096];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // Zero means that every write end is closed; an error ends the loop as well.
        if (n <= 0) return;
        // Taken only after the read, so that a reader waiting for output does not block output().
        std::lock_guard lock(mutex_);
        output_.append(buf, static_cast<size_t>(n));
    }
}

std::string CoreProcess::output() {
    std::lock_guard lock(mutex_);
    return output_;
}

std::vector<std::string> CoreProcess::lines() {
    std::string text = output();
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // An unfinished last line is included: "a\nb" gives "a" and "b". A line break at the very
        // end adds no empty line.
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool CoreProcess::wait_line(const std::string& needle, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Searches all output so far, so text from before the call counts too, and the line around
        // it may still be incomplete.
        if (output().find(needle) != std::string::npos) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

int CoreProcess::wait_port(std::chrono::milliseconds timeout) {
    if (!wait_line("STANDIN_CORE_PORT=", timeout)) return 0;
    // The line may still be arriving; wait for its end.
    for (int i = 0; i < 100; ++i) {
        std::string text = output();
        auto at = text.find("STANDIN_CORE_PORT=");
        auto end = text.find('\n', at);
        // The prefix is 18 characters long: in "STANDIN_CORE_PORT=4711\n" at 0 the line ends at
        // 22, which leaves 22 - 0 - 18 = 4 digits.
        if (end != std::string::npos) return std::stoi(text.substr(at + 18, end - at - 18));
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

std::optional<int> CoreProcess::wait_exit(std::chrono::milliseconds timeout) {
    // waitpid hands out the status of a process only once, so the result is kept for later calls.
    if (exit_code_) return exit_code_;
    // -1 stands both for a process that never started and, below, for one ended by a signal;
    // nullopt means it is still running.
    if (pid_ <= 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Looks at least once even with a timeout of zero, which running() relies on.
    do {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (reader_.joinable()) reader_.join();  // the pipe has all the output once it reports its end
            return exit_code_;
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

bool CoreProcess::running() {
    // This also reaps a process that has ended and stores its exit code.
    return !exit_code_ && !wait_exit(0ms);
}

namespace {
void set_timeouts(int fd, std::chrono::milliseconds timeout) {
    // 1500 ms become 1 second and 500000 microseconds.
    timeval tv{static_cast<time_t>(timeout.count() / 1000),
               static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}
}  // namespace

HttpAnswer http(int port, const std::string& method, const std::string& target, const std::string& body,
                std::map<std::string, std::string> headers) {
    asio::io_context io;
    tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    if (ec) return {};
    set_timeouts(socket.native_handle(), 5s);
    bhttp::request<bhttp::string_body> req(bhttp::string_to_verb(method), target, 11);
    req.set(bhttp::field::host, "127.0.0.1:" + std::to_string(port));
    for (auto& [k, v] : headers) req.set(k, v);
    req.body() = body;
    // Sets the length header from the body, so it has to come after the body is in place.
    req.prepare_payload();
    bhttp::write(socket, req, ec);
    if (ec) return {};
    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::string_body> parser;
    // Replaces the parser's smaller default limit; a body above 64 MiB yields an empty answer.
    parser.body_limit(64ull * 1024 * 1024);
    bhttp::read(socket, buffer, parser, ec);
    if (!parser.is_done()) return {};  // the connection ended without a whole answer
    auto res = parser.release();
    HttpAnswer answer;
    answer.status = static_cast<int>(res.result_int());
    for (auto& f : res) {
        std::string name(f.name_string());
        // Lower case lets tests look up a header however the server spells it. The cast matters
        // because tolower is undefined for negative values.
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // When a header is repeated, the last value wins.
        answer.headers[name] = std::string(f.value());
    }
    answer.body = res.body();
    return answer;
}

std::string raw_exchange(int port, const std::string& request, size_t max,
                         std::chrono::milliseconds timeout) {
    asio::io_context io;
    tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    if (ec) return "connect failed";
    set_timeouts(socket.native_handle(), timeout);
    // The request goes out byte for byte, so tests can send what an HTTP library would refuse to
    // build.
    asio::write(socket, asio::buffer(request), ec);
    std::string buf(max, '\0');
    // A single receive, so only what has arrived by then is returned, at most max bytes. It ends
    // with an empty string when the timeout passes or the peer closes.
    ssize_t n = ::recv(socket.native_handle(), buf.data(), max, 0);
    return n > 0 ? buf.substr(0, static_cast<size_t>(n)) : std::string();
}

struct WsClient::Impl {
    asio::io_context io;
    websocket::stream<tcp::socket> ws{io};
    beast::flat_buffer buffer;
    // One read stays pending across calls, so a read that timed out is not lost or torn.
    bool read_pending = false;
    // Set by the handler, whichever call happens to be running the io_context at that moment.
    bool read_done = false;
    boost::system::error_code read_ec;
};

WsClient::WsClient(int port, const std::string& path, std::map<std::string, std::string> headers)
    : impl_(new Impl) {
    boost::system::error_code ec;
    impl_->ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)},
                                   ec);
    if (ec) return;
    // The extra headers travel in the upgrade request, so this has to be set before the handshake.
    impl_->ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
        for (auto& [k, v] : headers) req.set(k, v);
    }));
    websocket::response_type res;
    impl_->ws.handshake(res, "127.0.0.1:" + std::to_string(port), path, ec);
    if (ec) {
        // The status with which the server answered instead of switching to WebSocket.
        refused_status_ = static_cast<int>(res.result_int());
        return;
    }
    open_ = true;
}

WsClient::~WsClient() {
    boost::system::error_code ec;
    // Drops the connection without a WebSocket closing handshake. A read still pending is
    // destroyed unrun along with the io_context.
    impl_->ws.next_layer().close(ec);
    delete impl_;
}

void WsClient::send(const json& message) {
    send_text(message.dump());
}

void WsClient::send_text(const std::string& text) {
    if (!open_) return;
    bool done = false;
    impl_->ws.text(true);
    impl_->ws.async_write(asio::buffer(text),
                          [&done](boost::system::error_code, std::size_t) { done = true; });
    // The write refers to text without copying it, so the call must not return before it is done.
    // A pending read may complete in this loop as well; the next read() picks it up.
    while (!done) {
        // A context that ran out of work stays stopped, and would return at once without this.
        impl_->io.restart();
        impl_->io.run_one();
    }
}

std::optional<std::string> WsClient::read(std::chrono::milliseconds timeout, bool* binary) {
    if (!open_) return std::nullopt;
    // After a timeout the earlier read is still filling the buffer, so neither a new one may start
    // nor the buffer be cleared.
    if (!impl_->read_pending) {
        impl_->buffer.clear();
        impl_->read_pending = true;
        impl_->read_done = false;
        impl_->ws.async_read(impl_->buffer, [impl = impl_](boost::system::error_code ec, std::size_t) {
            impl->read_done = true;
            impl->read_ec = ec;
        });
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!impl_->read_done && std::chrono::steady_clock::now() < deadline) {
        impl_->io.restart();
        impl_->io.run_until(deadline);
    }
    if (!impl_->read_done) return std::nullopt;
    impl_->read_pending = false;
    if (impl_->read_ec) {
        // An error of whatever kind counts as the end of the connection. Callers tell it from a
        // timeout, which also gives nullopt, by open_.
        open_ = false;
        return std::nullopt;
    }
    if (binary) *binary = impl_->ws.got_binary();
    return beast::buffers_to_string(impl_->buffer.data());
}

std::optional<json> WsClient::wait_for(const std::string& command, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        // The clock moves on between the loop's check and this line, so what is left may be zero;
        // the read still gets a millisecond.
        auto text = read(std::max(left, 1ms));
        if (!text) {
            if (!open_) return std::nullopt;
            continue;
        }
        // Text that is not JSON gives a discarded value instead of an exception, and is_object
        // then passes over it.
        json msg = json::parse(*text, nullptr, false);
        // Messages with another command are dropped on the way, so a later call cannot find them
        // any more.
        if (msg.is_object() && msg.value("command", "") == command) return msg;
    }
    return std::nullopt;
}

bool WsClient::closed_by_peer(std::chrono::milliseconds timeout) {
    // Reads in slices of 100 ms, because a close is noticed only by reading; messages that arrive
    // meanwhile are thrown away.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (open_ && std::chrono::steady_clock::now() < deadline) read(100ms);
    return !open_;
}

ReadyCore::ReadyCore(std::vector<std::string> extra, std::vector<std::string> env)
    : process(
          [&] {
              std::vector<std::string> args{"--timeline=ready", "--test-control"};
              args.insert(args.end(), extra.begin(), extra.end());
              return CoreProcess::sidecar(args);
          }(),
          std::move(env)) {
    // Waits until the core has announced its port; 0 means that it did not do so in time.
    port = process.wait_port();
}

}  // namespace standin_test
