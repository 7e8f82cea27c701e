#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/json.hpp"
#include "tests/support/net.hpp"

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
using test::free_port;
using test::port_is_free;
using test::wait_until;
// Holds a port the way another program would: on every IPv4 interface, or on the one address given
// (an IPv6 one taken for IPv6 only).
class PortHolder {
  public:
    explicit PortHolder(std::uint16_t port, const std::string& address = "0.0.0.0");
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
    std::optional<Json> request(const std::string& method, const std::string& path,
                                const Json& body = nullptr);
    bool create_session(std::chrono::milliseconds timeout);
    // Runs an async script (its last argument is the callback) and answers its value.
    std::optional<Json> run_async(const std::string& script);
    std::optional<Json> run(const std::string& script);
    bool close_window();
    // Clicks the first element the CSS selector finds, as a user's pointer would.
    bool click(const std::string& css);
    // Later scripts run in the frame of the first element the CSS selector finds, or in the top frame again.
    bool switch_to_frame(const std::string& css);
    bool switch_to_top_frame();
    // The open script dialog's text, or nothing while none is open.
    std::optional<std::string> alert_text();
    bool accept_alert();
    bool dismiss_alert();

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

// Makes a desktop browser for the home that only notes, one per line, the addresses it is asked to
// open (http, https and mailto); answers the file it writes them to.
fs::path install_recording_browser(const TempHome& home);

inline constexpr std::uint16_t kAssetPort = 5173;
inline constexpr std::uint16_t kCorePort = 49111;
// The stand-in core on the product's port, as the window's start page starts it.
std::string core_url(const std::string& path);
// The stand-in core's journal (empty when it does not answer); with_ws_in: whether the entry
// came in over the WebSocket.
Json core_journal();
bool journal_has(const std::string& op, bool ws_in);

// A test of the real executable with automation on and a WebDriver session attached to its main
// window. Skipped without a display or the driver; the window, the driver and a core the window
// started end with the test.
class DrivenAppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application with args and env added (a failed start fails the test).
    void start(const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {});
    bool page_holds(const std::string& script, std::chrono::milliseconds timeout);
    // The script's answer as JSON text, for failure messages.
    std::string page_text(const std::string& script);
    std::string app_errors() const { return read_file(home_.root() / "app.err"); }
    // Has the page start a core on a free port through the bridge; its /ping address once it
    // answers, or nothing (the test has failed then).
    std::optional<std::string> spawn_core_through_the_page();

    TempHome home_;
    std::optional<Child> app_;
    std::optional<Child> driver_process_;
    std::optional<WebDriver> driver_;
};

// A driven application whose start page starts the stand-in core on the product's port: skipped
// when that port or the asset server's is taken.
class DrivenAppWithCoreTest : public DrivenAppTest {
  protected:
    void SetUp() override;
    // The core environment of a first run that does not play the game, so the setup asks nothing.
    std::vector<std::string> core_env();
};

}  // namespace corvane::apptest
