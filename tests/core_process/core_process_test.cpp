#include "src/core_process/core_process.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <boost/asio/thread_pool.hpp>

#include "tests/support/process.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::ScopedEnv;
using test::wait_until;

constexpr StopTimeouts fast{
    .connect = 500ms, .write = 500ms, .read = 1500ms, .wait = 3000ms, .poll = 50ms, .kill_wait = 1000ms};

class CoreProcessTest : public ::testing::Test {
  protected:
    void TearDown() override { stop_core(core, fast); }

    std::vector<std::string> ring() {
        return core.output_lines.with(
            [](auto& ring) { return std::vector<std::string>(ring.value.begin(), ring.value.end()); });
    }
    std::size_t child_count() {
        return core.children.with([](auto& children) { return children.size(); });
    }
    std::vector<std::uint32_t> child_pids() {
        return core.children.with([](auto& children) {
            std::vector<std::uint32_t> pids;
            for (auto& child : children) pids.push_back(child.pid());
            return pids;
        });
    }
    std::optional<std::uint32_t> current_pid() {
        return core.pid.with([](auto& pid) { return pid; });
    }
    bool has_exited() {
        return core.last_exit.with([](auto& exit) { return exit.value.has_value(); });
    }
    bool ring_has(const std::string& line) {
        auto lines = ring();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    void spawn(int port, const std::filesystem::path& sidecar = TEST_CHILD_PATH) {
        auto started = spawn_core(core, sidecar, port, runtime.executor());
        ASSERT_TRUE(started) << started.error();
    }

    CoreProcess core;
    test::Runtime runtime;
};

TEST_F(CoreProcessTest, StartsTheCoreWithItsCommandLineAndRecordsItsExit) {
    ScopedEnv mode("TEST_CHILD_MODE", "args");
    const int port = 49111;
    spawn(port);
    EXPECT_EQ(core.port.with([](auto& p) { return p; }), 49111);
    ASSERT_TRUE(wait_until([&] { return has_exited(); }));

    const std::vector<std::string> args = {"--sidecar", "--host", "0.0.0.0", "--port", "49111"};
    EXPECT_EQ(ring(), args);
    EXPECT_EQ(core_exit_status(core), (Json{{"code", 0}, {"output", args}}));
    EXPECT_EQ(child_count(), 0u);
    // The process id and port outlive the core.
    EXPECT_TRUE(current_pid());
    EXPECT_EQ(core.port.with([](auto& p) { return p; }), 49111);
}

TEST_F(CoreProcessTest, CrashOnStartGivesTheCodeAndTheLastThirtyCleanLines) {
    ScopedEnv mode("TEST_CHILD_MODE", "crash");
    ScopedEnv lines("TEST_CHILD_LINES", "35");
    spawn(test::free_port());
    ASSERT_TRUE(wait_until([&] { return has_exited(); }));

    std::vector<std::string> expected;
    for (int i = 6; i <= 35; ++i) expected.push_back("line " + std::to_string(i));
    EXPECT_EQ(core_exit_status(core), (Json{{"code", 7}, {"output", expected}}));
}

TEST_F(CoreProcessTest, StandardErrorLinesAreCapturedToo) {
    ScopedEnv mode("TEST_CHILD_MODE", "crash");
    ScopedEnv lines("TEST_CHILD_LINES", "2");
    ScopedEnv to_stderr("TEST_CHILD_STDERR", "1");
    spawn(test::free_port());
    ASSERT_TRUE(wait_until([&] { return has_exited(); }));
    EXPECT_EQ(ring(), (std::vector<std::string>{"line 1", "line 2"}));
}

TEST_F(CoreProcessTest, KilledCoreHasNoCode) {
    ScopedEnv mode("TEST_CHILD_MODE", "sleep");
    spawn(test::free_port());  // nothing listens there: the request is refused
    ASSERT_TRUE(wait_until([&] { return ring_has("sleeping"); }));
    EXPECT_EQ(core_exit_status(core), nullptr);

    stop_core(core, fast);
    EXPECT_EQ(child_count(), 0u);
    ASSERT_TRUE(wait_until([&] { return has_exited(); }));
    EXPECT_EQ(core_exit_status(core), (Json{{"code", nullptr}, {"output", {"sleeping"}}}));
}

TEST_F(CoreProcessTest, MissingSidecarAnswersTheErrorAndKeepsNoChild) {
    push_core_line(core, "old line");
    core.last_exit.with([](auto& exit) { exit.value = CoreExitRecord{1, {}}; });

    auto started = spawn_core(core, "/nonexistent/binaries/CorvaneIxCore", 49111, runtime.executor());
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find("/nonexistent/binaries/CorvaneIxCore"), std::string::npos);
    EXPECT_EQ(child_count(), 0u);
    EXPECT_FALSE(current_pid());
    EXPECT_FALSE(core.port.with([](auto& p) { return p; }));
    EXPECT_TRUE(ring().empty());
    EXPECT_EQ(core_exit_status(core), nullptr);
}

TEST_F(CoreProcessTest, PortZeroIsRefusedWithoutStartingACore) {
    ScopedEnv mode("TEST_CHILD_MODE", "sleep");
    auto started = spawn_core(core, TEST_CHILD_PATH, 0, runtime.executor());
    ASSERT_FALSE(started);
    EXPECT_NE(started.error().find("port 0"), std::string::npos) << started.error();
    EXPECT_EQ(child_count(), 0u);
    EXPECT_FALSE(current_pid());
}

TEST_F(CoreProcessTest, SecondSpawnBecomesCurrentAndStopKillsBoth) {
    ScopedEnv mode("TEST_CHILD_MODE", "sleep");
    spawn(test::free_port());
    ASSERT_TRUE(wait_until([&] { return ring_has("sleeping"); }));
    spawn(test::free_port());

    auto pids = child_pids();
    ASSERT_EQ(pids.size(), 2u);
    EXPECT_EQ(current_pid(), pids[1]);
    EXPECT_TRUE(ring().empty() || ring() == std::vector<std::string>{"sleeping"});
    EXPECT_EQ(core_exit_status(core), nullptr);

    stop_core(core, fast);
    EXPECT_EQ(child_count(), 0u);
    for (auto pid : pids) EXPECT_TRUE(wait_until([&] { return !test::process_alive(pid); })) << pid;
    // Only the current core's end is recorded.
    ASSERT_TRUE(wait_until([&] { return has_exited(); }));
}

TEST_F(CoreProcessTest, PreviousCoreOutputIsNotReportedForANewStart) {
    {
        ScopedEnv mode("TEST_CHILD_MODE", "flood");
        spawn(test::free_port());
    }
    ASSERT_TRUE(wait_until([&] { return ring().size() == 30; }));
    {
        ScopedEnv mode("TEST_CHILD_MODE", "sleep");
        spawn(test::free_port());
    }
    ASSERT_TRUE(wait_until([&] { return ring_has("sleeping"); }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ring(), std::vector<std::string>{"sleeping"});

    // The flooding core's end removes it but records nothing.
    const auto flood_pid = child_pids().front();
    ::kill(static_cast<pid_t>(flood_pid), SIGKILL);
    ASSERT_TRUE(wait_until([&] { return child_count() == 1; }));
    EXPECT_EQ(core_exit_status(core), nullptr);
}

TEST_F(CoreProcessTest, StopLeavesNoGrandchildAlive) {
    ScopedEnv mode("TEST_CHILD_MODE", "grandchild");
    ScopedEnv shutdown("TEST_CHILD_SHUTDOWN", "status:204");
    spawn(test::free_port());
    ASSERT_TRUE(wait_until([&] { return ring_has("listening"); }));
    const auto line = ring().front();
    const long grandchild = std::stol(line.substr(std::string("grandchild ").size()));
    ASSERT_TRUE(test::process_alive(grandchild));

    stop_core(core, fast);
    EXPECT_TRUE(wait_until([&] { return !test::process_alive(grandchild); }));
}

// The stand-in core, started on loopback only.
class StandinTest : public CoreProcessTest {
  protected:
    int spawn_standin() {
        const int port = test::free_port();
        spawn(port, CORVANE_SIDECAR);
        return port;
    }
    bool wait_listening(int port) {
        return wait_until([&] { return ring_has("STANDIN_CORE_PORT=" + std::to_string(port)); });
    }

    ScopedEnv bind_{"STANDIN_CORE_BIND", "127.0.0.1"};
};

TEST_F(StandinTest, CrashOnStartGivesTheCodeAndTheLastThirtyCleanLines) {
    ScopedEnv crash("STANDIN_CORE_CRASH_ON_START", "7");
    spawn_standin();
    ASSERT_TRUE(wait_until([&] { return has_exited(); }));

    std::vector<std::string> expected;
    for (int k = 6; k <= 34; ++k) expected.push_back("WARN crash line " + std::to_string(k));
    expected.push_back("FATAL crash on start (exit code 7)");
    EXPECT_EQ(core_exit_status(core), (Json{{"code", 7}, {"output", expected}}));
}

// Where stop_core ends up for each way the core answers the shutdown request.
struct StopCase {
    const char* shutdown;
    bool exits_by_itself;
    std::chrono::milliseconds at_least;
    std::chrono::milliseconds below;
};

TEST_F(StandinTest, StopFollowsTheShutdownAnswer) {
    const std::vector<StopCase> cases = {
        {"normal", true, 0ms, fast.read},
        {"slow:800", true, 800ms, fast.wait},
        {"ignore", false, fast.wait, fast.wait + 2000ms},
        {"no-reply", false, fast.read, fast.wait},
        {"status:204", false, 0ms, fast.read},
    };
    ScopedEnv exit_code("STANDIN_CORE_EXIT_CODE", "5");
    for (const auto& c : cases) {
        ScopedEnv shutdown("STANDIN_CORE_SHUTDOWN", c.shutdown);
        const int port = spawn_standin();
        ASSERT_TRUE(wait_listening(port)) << c.shutdown;
        const auto pid = *current_pid();

        const auto started = std::chrono::steady_clock::now();
        stop_core(core, fast);
        const auto took = std::chrono::steady_clock::now() - started;

        EXPECT_GE(took, c.at_least) << c.shutdown;
        EXPECT_LT(took, c.below) << c.shutdown;
        EXPECT_EQ(child_count(), 0u) << c.shutdown;
        // Gone on return, killed or not, so a new core can listen on the port at once.
        EXPECT_FALSE(test::process_alive(pid)) << c.shutdown;
        EXPECT_TRUE(test::port_is_free(port)) << c.shutdown;
        ASSERT_TRUE(wait_until([&] { return has_exited(); })) << c.shutdown;
        // A core that was killed has no exit code; one that left by itself keeps its own.
        auto code = core_exit_status(core)["code"];
        EXPECT_EQ(code, c.exits_by_itself ? Json(5) : Json(nullptr)) << c.shutdown;
    }
}

TEST_F(StandinTest, StopAtTheRealTimeouts) {
    {
        ScopedEnv shutdown("STANDIN_CORE_SHUTDOWN", "normal");
        ASSERT_TRUE(wait_listening(spawn_standin()));
    }
    stop_core(core);
    ASSERT_TRUE(wait_until([&] { return has_exited(); }));
    EXPECT_EQ(core_exit_status(core)["code"], 0);

    {
        ScopedEnv shutdown("STANDIN_CORE_SHUTDOWN", "no-reply");
        ASSERT_TRUE(wait_listening(spawn_standin()));
    }
    const auto started = std::chrono::steady_clock::now();
    stop_core(core);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 5000ms);
    EXPECT_LT(took, 15000ms);
    EXPECT_EQ(child_count(), 0u);
}

// A listener of the test's own that plays the core's side of the shutdown request.
class FakeShutdownPeer {
  public:
    FakeShutdownPeer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        auto address = test::loopback_address();
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 4);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~FakeShutdownPeer() {
        if (thread_.joinable()) thread_.join();
        close(fd_);
    }
    int port() const { return port_; }

    // Answers the next request with `segments`, each sent on its own after a short pause,
    // then closes the connection, with a reset when `reset` is set.
    void answer_with(std::vector<std::string> segments, bool reset = false) {
        thread_ = std::thread([this, segments, reset] {
            int client = accept(fd_, nullptr, nullptr);
            char buffer[256];
            while (request_.find("\r\n\r\n") == std::string::npos) {
                auto n = read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request_.append(buffer, static_cast<std::size_t>(n));
            }
            for (const auto& segment : segments) {
                (void)!write(client, segment.data(), segment.size());
                std::this_thread::sleep_for(100ms);
            }
            if (reset) {
                linger abort{1, 0};
                setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            }
            close(client);
        });
    }
    std::string request() {
        if (thread_.joinable()) thread_.join();
        return request_;
    }
    bool has_pending_connection() {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string request_;
};

TEST_F(CoreProcessTest, SendsTheExactRequestAndAcceptsOnlyAFullStatusLine) {
    struct AnswerCase {
        const char* name;
        std::vector<std::string> segments;
        bool waits;
        bool reset = false;
    };
    const std::vector<AnswerCase> cases = {
        {"200", {"HTTP/1.1 200 OK\r\n\r\n"}, true},
        {"status line split", {"HTTP/1.1 2", "00 OK\r\n\r\n"}, false},
        {"500", {"HTTP/1.1 500 Internal Server Error\r\n\r\n"}, false},
        {"closed without answer", {}, false},
        {"reset without answer", {}, false, true},
    };
    ScopedEnv mode("TEST_CHILD_MODE", "sleep");
    for (const auto& c : cases) {
        FakeShutdownPeer peer;
        peer.answer_with(c.segments, c.reset);
        spawn(peer.port());
        const auto started = std::chrono::steady_clock::now();
        stop_core(core, fast);
        const auto took = std::chrono::steady_clock::now() - started;

        const auto port = std::to_string(peer.port());
        EXPECT_EQ(peer.request(), "POST /shutdown HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            << c.name;
        if (c.waits) {
            EXPECT_GE(took, fast.wait) << c.name;  // the sleeping core never leaves by itself
        } else {
            EXPECT_LT(took, fast.read) << c.name;
        }
        EXPECT_EQ(child_count(), 0u) << c.name;
    }
    // The request for the default port is 88 bytes long.
    EXPECT_EQ(std::string("POST /shutdown HTTP/1.1\r\nHost: 127.0.0.1:49111\r\nContent-Length: 0\r\n"
                          "Connection: close\r\n\r\n")
                  .size(),
              88u);
}

TEST_F(CoreProcessTest, StopWithoutChildrenSendsNothing) {
    FakeShutdownPeer peer;
    core.port.with([&](auto& port) { port = static_cast<std::uint16_t>(peer.port()); });
    stop_core(core, fast);
    stop_core(core, fast);
    EXPECT_FALSE(peer.has_pending_connection());
}

TEST(StopCore, RuntimeMayStopRightAfterIt) {
    // Idle cores: their watchers wait on the channel, holding the runtime's executor.
    ScopedEnv mode("TEST_CHILD_MODE", "sleep");
    CoreProcess core;
    {
        boost::asio::thread_pool pool(2);
        for (int i = 0; i < 3; ++i) {
            auto started = spawn_core(core, TEST_CHILD_PATH, test::free_port(), pool.get_executor());
            ASSERT_TRUE(started) << started.error();
        }
        ASSERT_TRUE(
            wait_until([&] { return core.output_lines.with([](auto& r) { return !r.value.empty(); }); }));
        stop_core(core, fast);
        pool.stop();
        pool.join();
    }
    // Whatever the readers of the killed cores still did would now touch a destroyed pool.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(core.children.with([](auto& children) { return children.size(); }), 0u);
}

TEST(BeforeExitStopCore, RunsByReferenceAndReleasesItsLookupWhenRunByValue) {
    CoreProcess core;
    auto token = std::make_shared<int>(0);
    auto hook = before_exit_stop_core([&core, token]() -> CoreProcess& {
        ++*token;
        return core;
    });
    hook();
    hook();
    EXPECT_EQ(*token, 2);
    EXPECT_EQ(token.use_count(), 2);
    std::move(hook)();
    EXPECT_EQ(*token, 3);
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace corvane
