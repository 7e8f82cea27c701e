#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvane::apptest {

namespace fs = std::filesystem;

// Private XDG folders for one run of the application, removed afterwards.
class TempHome {
  public:
    TempHome();
    ~TempHome();
    const fs::path& root() const { return root_; }
    // The environment of this process with the XDG folders (and extra) replaced.
    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const;

  private:
    fs::path root_;
};

// A started program whose output goes to files.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& out,
          const fs::path& err);
    ~Child();
    pid_t pid() const { return pid_; }
    // The exit code, or nothing when it has not ended in time (or ended by a signal: -signal).
    std::optional<int> wait(std::chrono::milliseconds timeout);
    void kill(int signal);

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

std::string read_file(const fs::path& path);
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
std::uint16_t free_port();
// Whether a listener could take the port on all IPv4 interfaces right now.
bool port_is_free(std::uint16_t port);
// Holds a port the way another program would.
class PortHolder {
  public:
    explicit PortHolder(std::uint16_t port);
    ~PortHolder();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Answers every connection on a loopback port with a small page, on a thread of its own.
class HelloServer {
  public:
    HelloServer();
    ~HelloServer();
    std::uint16_t port() const { return port_; }
    int served() const { return served_; }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<int> served_{0};
    std::thread thread_;
};

fs::path bin_dir();  // where the application and the test programs were built

struct HttpAnswer {
    long status = 0;
    std::string body;
};
// One request over loopback; nothing when no answer came.
std::optional<HttpAnswer> http_request(const std::string& method, const std::string& url,
                                       const std::string& body = "");

// The W3C WebDriver protocol over loopback, enough to drive one session.
class WebDriver {
  public:
    explicit WebDriver(std::uint16_t port) : base_("http://127.0.0.1:" + std::to_string(port)) {}
    std::optional<nlohmann::json> request(const std::string& method, const std::string& path,
                                          const nlohmann::json& body = nullptr);
    bool create_session(std::chrono::milliseconds timeout);
    // Runs an async script (its last argument is the callback) and answers its value.
    std::optional<nlohmann::json> run_async(const std::string& script);
    std::optional<nlohmann::json> run(const std::string& script);
    bool close_window();

  private:
    std::string base_;
    std::string session_;
};

inline constexpr const char* kWebDriverBin = "/usr/bin/WebKitWebDriver";

// The real application started with automation ("CorvaneIX --automation" + args, env added to the home's
// environment) and a WebKitWebDriver session on its window; false when no session came up in time.
bool start_driven_app(const TempHome& home, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, std::optional<Child>& app,
                      std::optional<Child>& driver_process, std::optional<WebDriver>& driver);

// Whether the page's script answers true within the time-out.
bool page_holds(WebDriver& driver, const std::string& script, std::chrono::milliseconds timeout);

}  // namespace corvane::apptest
