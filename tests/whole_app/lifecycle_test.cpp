// How the real executable ends: asked by the system, killed, and started again after a crash. In
// every case no core may be left behind.
#include <dirent.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "tests/support/driven_app.hpp"
#include "tests/support/process.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;
using test::process_alive;

// The living processes whose parent is `parent` and whose name is `name`.
std::vector<pid_t> children_named(pid_t parent, const std::string& name) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (auto* entry = ::readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        const std::string stat = read_file(fs::path("/proc") / entry->d_name / "stat");
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) continue;
        // After the name: the state, then the parent's id.
        if (stat.substr(open + 1, close - open - 1) == name && stat[close + 2] != 'Z' &&
            std::atoi(stat.c_str() + close + 4) == parent)
            found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

class Lifecycle : public DrivenAppWithCoreTest {
  protected:
    // The one core the application runs, once it answers on `port`.
    pid_t running_core(std::uint16_t port) {
        std::vector<pid_t> cores;
        wait_until([&] { return (cores = children_named(app_->pid(), "CorvaneIxCore")).size() == 1; }, 20s);
        if (cores.size() != 1 || !wait_until([&] { return ping(port).has_value(); }, 20s)) return -1;
        return cores[0];
    }

    // Has the window start a core on `port`, as the start page does.
    pid_t spawn_core(std::uint16_t port) {
        auto spawned =
            driver_->run_async(R"(const done = arguments[arguments.length - 1];
            window.__CORVANE_BRIDGE__.invoke('spawn_core', {port: )" +
                               std::to_string(port) + R"(}).then(done, e => done('failed: ' + e));)");
        EXPECT_EQ(spawned, Json(nullptr));
        return running_core(port);
    }

    static std::optional<HttpAnswer> ping(std::uint16_t port) {
        return http_request("GET", "http://127.0.0.1:" + std::to_string(port) + "/ping");
    }

    void end_driver() {
        if (driver_process_) driver_process_->kill(SIGTERM);
        driver_process_.reset();
        driver_.reset();
    }
};

// A logout, a service manager or Ctrl+C: the normal exit runs, so the core is asked to stop and the
// window's place is kept, and the program ends with 0.
TEST_F(Lifecycle, AnEndRequestStopsTheCoreKeepsTheWindowStateAndExitsWithZero) {
    const auto state_file = home_.root() / "config/app.corvaneix.CorvaneIX/.window-state.json";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove(state_file);
        start();
        const auto port = free_port();
        const pid_t core = spawn_core(port);
        ASSERT_GT(core, 0) << app_errors();

        app_->kill(signal);
        EXPECT_EQ(app_->wait(40s), 0) << app_errors();
        EXPECT_FALSE(process_alive(core)) << "the core outlived the application";
        EXPECT_FALSE(ping(port));
        const auto state = Json::parse(read_file(state_file), nullptr, false);
        EXPECT_TRUE(state.contains("main")) << state.dump();
        end_driver();
        app_.reset();
        ASSERT_TRUE(wait_until([] { return port_is_free(kAssetPort); }, 5s));
    }
}

// Killed outright (or crashed), the application cannot stop its core: the core goes with it, and
// the next start's start page finds no core on the product's port and starts its own.
TEST_F(Lifecycle, AKilledApplicationTakesItsCoreAlongAndTheNextStartFindsNoOrphan) {
    const auto env = core_env();
    start({}, env);
    const pid_t first = running_core(kCorePort);
    ASSERT_GT(first, 0) << app_errors();

    app_->kill(SIGKILL);
    ASSERT_TRUE(wait_until([&] { return !process_alive(first); }, 1s)) << "the core outlived the application";
    EXPECT_FALSE(ping(kCorePort));
    end_driver();
    ASSERT_TRUE(wait_until([] { return port_is_free(kAssetPort); }, 5s));

    start({}, env);
    const pid_t second = running_core(kCorePort);
    ASSERT_GT(second, 0) << app_errors();
    EXPECT_NE(second, first);
    EXPECT_TRUE(page_holds("return document.querySelector('[data-first-run]') !== null;", 30s));
    app_->kill(SIGKILL);
    EXPECT_TRUE(wait_until([&] { return !process_alive(second); }, 1s));
}

}  // namespace
}  // namespace corvane::apptest
