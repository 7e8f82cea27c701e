// The process as the native side sees it: command line, readiness, shutdown and misbehaviour.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/standin-core/harness.hpp"

using namespace standin_test;

namespace {

// Builds the bare request for raw_exchange, which reads the first bytes of the reply itself
// instead of parsing a response. Content-Length: 0 tells the core that no body follows, so it need
// not wait for one, and the loopback Host is one the host check accepts.
std::string shutdown_request(int port) {
    return "POST /shutdown HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace

// Exit code 2 stands for a command line or environment value that cannot be used, apart from 3 for
// a port that cannot be opened. Apart from the empty list, each case spoils an otherwise usable
// line in one place, so a pass shows that this one fault is enough.
TEST(CommandLine, BadCommandLinesExitTwoWithUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--host", "127.0.0.1", "--port", "0"},                        // no --sidecar
        {"--sidecar", "--port", "0"},                                  // no host
        {"--sidecar", "--host", "127.0.0.1"},                          // no port
        {"--sidecar", "--host", "127.0.0.1", "--port", "70000"},       // port out of range
        {"--sidecar", "--host", "127.0.0.1", "--port", "12x"},         // not a number
        {"--sidecar", "--host", "127.0.0.1", "--port", "0", "extra"},  // stray argument
        {"--sidecar", "--host", "127.0.0.1", "--port", "0", "--bogus"},
        {"--sidecar", "--host", "127.0.0.1", "--port", "0", "--shutdown=sometimes"},
        {"--sidecar", "--host", "127.0.0.1", "--port", "0", "--timeline=starting,ready"},
    };
    // Each list gets a process of its own, and the list is printed on failure because the loop
    // gives no other hint which case broke.
    for (const auto& args : cases) {
        CoreProcess core(args);
        EXPECT_EQ(core.wait_exit(), 2) << ::testing::PrintToString(args);
        EXPECT_NE(core.output().find("usage: CorvaneIxCore"), std::string::npos)
            << ::testing::PrintToString(args);
    }
}

TEST(CommandLine, BadEnvironmentKnobExitsTwo) {
    // The default sidecar arguments are usable as they stand, so the exit can only come from the
    // variable. Its name must appear in the output, or a user would not know which setting was
    // refused.
    CoreProcess core(CoreProcess::sidecar(), {"STANDIN_CORE_LATENCY_MS=soon"});
    EXPECT_EQ(core.wait_exit(), 2);
    EXPECT_NE(core.output().find("STANDIN_CORE_LATENCY_MS"), std::string::npos);
}

TEST(CommandLine, NativeSideCommandLineServesOnAllInterfaces) {
    // Port 0 lets the system pick a free port, which wait_port then reports. A timeline of just
    // ready skips the startup phases, so the first ping can already expect ready.
    CoreProcess core({"--sidecar", "--host", "0.0.0.0", "--port", "0", "--timeline=ready"});
    int port = core.wait_port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(get(port, "/ping").json_body()["state"], "ready");
}

TEST(CommandLine, BusyPortExitsThree) {
    // The first core stays alive until the end of the test and so keeps the port taken while the
    // second one tries to listen on it.
    ReadyCore first;
    ASSERT_GT(first.port, 0);
    CoreProcess second({"--sidecar", "--host", "127.0.0.1", "--port", std::to_string(first.port)});
    EXPECT_EQ(second.wait_exit(), 3);
    EXPECT_NE(second.output().find("error: cannot listen on 127.0.0.1:" + std::to_string(first.port)),
              std::string::npos);
}

TEST(CommandLine, ListRoutesPrintsEveryOperation) {
    CoreProcess core({"--list-routes"});
    ASSERT_EQ(core.wait_exit(), 0);
    json list = json::parse(core.output());
    ASSERT_EQ(list["operations"].size(), 183u);
    std::set<std::string> names;
    std::map<std::string, int> per_service;
    for (const auto& op : list["operations"]) {
        names.insert(op["operation"].get<std::string>());
        ++per_service[op["service"].get<std::string>()];
    }
    // Comparing the set with the list size catches an operation name listed twice: a duplicate
    // would keep the list at 183 but shrink the set. The counts per service below add up to the
    // same 183, so a new route changes all three checks.
    EXPECT_EQ(names.size(), 183u);
    EXPECT_EQ(per_service, (std::map<std::string, int>{{"ConfigService", 42},
                                                       {"CoreService", 103},
                                                       {"VoicesService", 18},
                                                       {"SecretsService", 2},
                                                       {"SettingsService", 3},
                                                       {"HudService", 6},
                                                       {"MainService", 5},
                                                       {"SystemService", 4}}));
}

TEST(Readiness, PingWalksTheTimelineAndAnnouncesReady) {
    // The phases put loading_config between about 300 and 700 ms. The first ping must land in the
    // first 300 ms, and the 450 ms sleep then lands inside the second phase with slack on both
    // sides. Changing one duration means checking the sleep again.
    CoreProcess core(CoreProcess::sidecar({"--timeline=starting:300,loading_config:400,ready"}));
    int port = core.wait_port();
    ASSERT_GT(port, 0);
    json first = get(port, "/ping").json_body();
    EXPECT_EQ(first["state"], "starting");
    EXPECT_TRUE(first["progress"].is_number());
    EXPECT_EQ(get(port, "/settings").status, 503) << "operations wait for ready";
    std::this_thread::sleep_for(450ms);
    json loading = get(port, "/ping").json_body();
    EXPECT_EQ(loading["state"], "loading_config");
    EXPECT_EQ(loading["message"], "Loading configuration General");
    // Waiting for the announcement instead of sleeping again removes the race between the end of
    // the walk and the last two requests.
    ASSERT_TRUE(core.wait_line("Core ready on 127.0.0.1:" + std::to_string(port), 3s));
    json ready = get(port, "/ping").json_body();
    // The whole object is compared, so message and progress must be present as null; leaving the
    // keys out would fail.
    EXPECT_EQ(ready, (json{{"state", "ready"}, {"message", nullptr}, {"progress", nullptr}}));
    EXPECT_EQ(get(port, "/settings").status, 200);
}

TEST(Readiness, NeverReadyStopsTheWalk) {
    CoreProcess core(CoreProcess::sidecar({"--timeline=starting:50,loading_config:50,ready"}),
                     {"STANDIN_CORE_NEVER_READY=1"});
    int port = core.wait_port();
    ASSERT_GT(port, 0);
    // An unhindered walk would be ready after 100 ms. Sleeping 400 ms makes sure that
    // loading_config is where it stopped and not just a phase it is passing through.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(get(port, "/ping").json_body()["state"], "loading_config");
}

TEST(Readiness, ListenDelayRefusesPingAtFirst) {
    CoreProcess core(CoreProcess::sidecar(), {"STANDIN_CORE_LISTEN_DELAY_MS=500"});
    // The first wait ends well before the 500 ms delay, and 0 means that no port was seen in time.
    // The second wait goes on with the same process and covers the rest of the delay.
    EXPECT_EQ(core.wait_port(200ms), 0);
    EXPECT_GT(core.wait_port(3s), 0);
}

TEST(Readiness, CrashAtDiesAfterThatPhaseWasAnswered) {
    CoreProcess core(CoreProcess::sidecar({"--timeline=starting:100,loading_config:800,ready"}),
                     {"STANDIN_CORE_CRASH_AT=loading_config:7"});
    int port = core.wait_port();
    ASSERT_GT(port, 0);
    // loading_config runs from about 100 to 900 ms, so a ping at 350 ms gets its answer before the
    // process dies. The 7 after the colon is the exit code.
    std::this_thread::sleep_for(350ms);
    EXPECT_EQ(get(port, "/ping").json_body()["state"], "loading_config");
    EXPECT_EQ(core.wait_exit(), 7);
}

TEST(Shutdown, NormalAnswersStatusLineInFirstSegmentThenExits) {
    CoreProcess core(CoreProcess::sidecar({"--timeline=ready", "--exit-code=4"}));
    int port = core.wait_port();
    ASSERT_GT(port, 0);
    // Twelve bytes are exactly the length of "HTTP/1.1 200", so the status must already be in what
    // the client receives first.
    EXPECT_EQ(raw_exchange(port, shutdown_request(port)), "HTTP/1.1 200");
    // The core still answers for a moment after accepting the shutdown, and exits with the
    // configured code afterwards.
    EXPECT_EQ(get(port, "/ping").json_body()["state"], "shutting_down");
    EXPECT_EQ(core.wait_exit(2s), 4);
}

TEST(Shutdown, ModesAsTheNativeSideSeesThem) {
    struct Case {
        std::string mode;
        std::string first_bytes;
        bool keeps_running;
    };
    const std::vector<Case> cases = {
        {"ignore", "HTTP/1.1 200", true},
        {"status:204", "HTTP/1.1 204", true},
        {"no-reply", "", true},  // the receive times out
        {"slow:600", "HTTP/1.1 200", false},
    };
    for (const auto& c : cases) {
        CoreProcess core(CoreProcess::sidecar({"--timeline=ready"}), {"STANDIN_CORE_SHUTDOWN=" + c.mode});
        int port = core.wait_port();
        ASSERT_GT(port, 0) << c.mode;
        // The one second limit matters for no-reply, where the receive has to run out and leave an
        // empty string.
        EXPECT_EQ(raw_exchange(port, shutdown_request(port), 12, 1s), c.first_bytes) << c.mode;
        if (c.keeps_running) {
            EXPECT_FALSE(core.wait_exit(400ms)) << c.mode;
            EXPECT_EQ(get(port, "/ping").status, 200) << c.mode;
        } else {
            // With slow:600 the reply comes at once but the exit does not: nothing may happen
            // within 300 ms, and the next wait of 2 s leaves ample room for the remainder.
            EXPECT_FALSE(core.wait_exit(300ms)) << c.mode << " exits only after its delay";
            EXPECT_EQ(core.wait_exit(2s), 0) << c.mode;
        }
    }
}

TEST(Shutdown, SigtermExitsWithTheExitCode) {
    CoreProcess core(CoreProcess::sidecar({"--timeline=ready"}), {"STANDIN_CORE_EXIT_CODE=5"});
    ASSERT_GT(core.wait_port(), 0);
    // A SIGTERM that arrives before a handler is installed ends a process by the default action,
    // without exit code 5. The test therefore holds the signal back until the core reports ready.
    ASSERT_TRUE(core.wait_line("state: ready"));
    kill(core.pid(), SIGTERM);
    EXPECT_EQ(core.wait_exit(2s), 5);
}

TEST(Misbehaviour, CrashOnStartWritesAwkwardLinesAndExitsWithTheCode) {
    CoreProcess core(CoreProcess::sidecar(),
                     {"STANDIN_CORE_CRASH_ON_START=7", "STANDIN_CORE_INVALID_UTF8=1"});
    EXPECT_EQ(core.wait_exit(), 7);
    auto lines = core.lines();
    EXPECT_EQ(lines.size(), 36u) << "35 lines and the invalid UTF-8 one";
    // The checks below look at the raw output, since line endings and trailing blanks are part of
    // what they prove. In the pair C3 28, the first byte opens a two-byte UTF-8 sequence that the
    // second cannot continue.
    std::string out = core.output();
    EXPECT_NE(out.find("\x1b[0m\r\n"), std::string::npos);
    EXPECT_NE(out.find("<b>boom</b> & co\r\n"), std::string::npos);
    EXPECT_NE(out.find("\xC3\x28"), std::string::npos);
    EXPECT_NE(out.find("crash line 3  \r\n"), std::string::npos) << "trailing blanks before CR LF";
    EXPECT_NE(out.find("crash on start (exit code 7)"), std::string::npos);
    EXPECT_EQ(out.find("STANDIN_CORE_PORT"), std::string::npos) << "it dies before listening";
}

TEST(Misbehaviour, CrashLinesAndColourAreAdjustable) {
    CoreProcess crash(CoreProcess::sidecar({"--crash-on-start=9", "--crash-lines=40"}));
    EXPECT_EQ(crash.wait_exit(), 9);
    // Without the invalid UTF-8 line, the total is exactly the number asked for.
    EXPECT_EQ(crash.lines().size(), 40u);

    CoreProcess coloured(CoreProcess::sidecar({"--timeline=ready"}), {"STANDIN_CORE_COLOR=1"});
    ASSERT_GT(coloured.wait_port(), 0);
    EXPECT_TRUE(coloured.wait_line("\x1b[32mINFO\x1b[0m state: ready"));
}

TEST(Misbehaviour, FlagWinsOverEnvironment) {
    // The two sources disagree on purpose: exit code 3 shows the flag was used, 8 would mean the
    // environment won.
    CoreProcess core(CoreProcess::sidecar({"--crash-on-start=3"}), {"STANDIN_CORE_CRASH_ON_START=8"});
    EXPECT_EQ(core.wait_exit(), 3);
}
