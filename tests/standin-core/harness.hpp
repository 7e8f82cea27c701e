#pragma once
// Runs the stand-in core as a real process and talks to it over loopback.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace standin_test {

using nlohmann::json;
using namespace std::chrono_literals;

class CoreProcess {
  public:
    // `env` entries are "NAME=value", added to the test's own environment.
    CoreProcess(std::vector<std::string> args, std::vector<std::string> env = {});
    ~CoreProcess();
    CoreProcess(const CoreProcess&) = delete;
    CoreProcess& operator=(const CoreProcess&) = delete;

    // The standard arguments with port 0 and 127.0.0.1, plus `extra`.
    static std::vector<std::string> sidecar(std::vector<std::string> extra = {});

    // Waits for "STANDIN_CORE_PORT=N"; 0 if it never came.
    int wait_port(std::chrono::milliseconds timeout = 5s);
    bool wait_line(const std::string& needle, std::chrono::milliseconds timeout = 5s);
    // Exit code, -1 when killed by a signal, nullopt while still running after `timeout`.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = 5s);
    std::vector<std::string> lines();  // stdout and stderr, split on "\n" (CR kept)
    std::string output();
    bool running();
    pid_t pid() const { return pid_; }

  private:
    void read_loop(int fd);
    pid_t pid_ = -1;
    int out_fd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::string output_;
    std::optional<int> exit_code_;
};

struct HttpAnswer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
    json json_body() const { return json::parse(body, nullptr, false); }
};

HttpAnswer http(int port, const std::string& method, const std::string& target, const std::string& body = "",
                std::map<std::string, std::string> headers = {});
inline HttpAnswer get(int port, const std::string& target, std::map<std::string, std::string> headers = {}) {
    return http(port, "GET", target, "", std::move(headers));
}
inline HttpAnswer post(int port, const std::string& target, const json& body = nullptr) {
    return http(port, "POST", target, body.is_null() ? "" : body.dump(),
                {{"Content-Type", "application/json"}});
}
// Sends `request` as it stands and returns what one receive() yields (at most `max` bytes).
std::string raw_exchange(int port, const std::string& request, size_t max = 12,
                         std::chrono::milliseconds timeout = 3s);

class WsClient {
  public:
    WsClient(int port, const std::string& path, std::map<std::string, std::string> headers = {});
    ~WsClient();
    bool open() const { return open_; }
    int refused_status() const { return refused_status_; }
    void send(const json& message);
    void send_text(const std::string& text);
    // Next frame, or nullopt after `timeout`; `binary` tells which kind it was.
    std::optional<std::string> read(std::chrono::milliseconds timeout = 3s, bool* binary = nullptr);
    // Reads until a JSON message with this command arrives.
    std::optional<json> wait_for(const std::string& command, std::chrono::milliseconds timeout = 3s);
    bool closed_by_peer(std::chrono::milliseconds timeout = 3s);

  private:
    struct Impl;
    Impl* impl_;
    bool open_ = false;
    int refused_status_ = 0;
};

// Starts a core at "ready" straight away with test control on.
struct ReadyCore {
    explicit ReadyCore(std::vector<std::string> extra = {}, std::vector<std::string> env = {});
    CoreProcess process;
    int port = 0;
};

}  // namespace standin_test
