#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/support/driven_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

std::size_t count(const std::string& text, const std::string& line) {
    std::size_t found = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++found;
    return found;
}

// The processor time the process has used so far, all its threads together.
std::chrono::milliseconds processor_time(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stol(field);
    return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

class SingleInstance : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        start_probe();
    }

    void start_probe(const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv = {(bin_dir() / "instance_probe").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        probe_.emplace(argv, home_.environment(), home_.root() / "probe.out", home_.root() / "probe.err");
        ASSERT_TRUE(wait_until([&] { return probe_output().find("first\n") != std::string::npos; }, 20s))
            << read_file(home_.root() / "probe.err");
        // Let the window settle and hand its focus to the decoy first.
        std::this_thread::sleep_for(700ms);
    }

    std::string probe_output() { return read_file(home_.root() / "probe.out"); }

    // Starts the real executable as a later start; answers its exit code.
    std::optional<int> later_start(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {(bin_dir() / "CorvaneIX").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        Child later(argv, home_.environment(), home_.root() / "later.out", home_.root() / "later.err");
        return later.wait(15s);
    }

    void TearDown() override {
        if (probe_) probe_->kill(SIGKILL);
    }

    TempHome home_;
    std::optional<Child> probe_;
};

TEST_F(SingleInstance, ALaterStartHandsADeepLinkToTheFirstAndEndsBeforeSettingAnythingUp) {
    PortHolder port(5173);  // were the later start to go on, its asset server would report this
    ASSERT_EQ(later_start({"corvane://auth/callback#a=1|b"}), 0);
    ASSERT_TRUE(wait_until([&] { return count(probe_output(), "focus\n") >= 1; }, 10s)) << probe_output();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(count(probe_output(), "event "), 1u) << probe_output();
    EXPECT_EQ(count(probe_output(), "event [\"corvane://auth/callback#a=1|b\"]\n"), 1u) << probe_output();
    const auto later_err = read_file(home_.root() / "later.err");
    EXPECT_EQ(later_err, "");
    EXPECT_FALSE(fs::exists(home_.root() / "data/applications")) << "the later start registered the scheme";
}

TEST_F(SingleInstance, OtherArgumentsOnlyFocusTheFirst) {
    const std::vector<std::vector<std::string>> starts = {
        {}, {"corvane://auth/callback", "extra"}, {"https://example.invalid/x"}, {"not a url"}, {"corvane"}};
    std::size_t focused = 0;
    for (const auto& args : starts) {
        ASSERT_EQ(later_start(args), 0);
        ++focused;
        EXPECT_TRUE(wait_until([&] { return count(probe_output(), "focus\n") >= focused; }, 10s))
            << args.size() << "\n"
            << probe_output();
        std::this_thread::sleep_for(300ms);  // the decoy takes the focus back
    }
    EXPECT_EQ(count(probe_output(), "event "), 0u) << probe_output();
}

TEST_F(SingleInstance, AfterTheFirstIsKilledTheNextStartIsFirst) {
    probe_->kill(SIGKILL);
    ASSERT_TRUE(probe_->wait(5s));
    start_probe();
    EXPECT_NE(probe_output().find("first\n"), std::string::npos);
}

TEST_F(SingleInstance, ARestartEndsTheLoopAndStartsAFirstInstanceAgain) {
    probe_->kill(SIGKILL);
    ASSERT_TRUE(probe_->wait(5s));
    start_probe({"--restart"});
    ASSERT_TRUE(wait_until([&] { return count(probe_output(), "first\n") == 2; }, 20s)) << probe_output();
    EXPECT_TRUE(std::regex_search(probe_output(), std::regex("^first\nargs .*\nending\nexit\nfirst\n")))
        << probe_output();
    // The restarted image holds the lock and the socket again: a later start is handed to it.
    ASSERT_EQ(later_start({"corvane://after-restart"}), 0);
    EXPECT_TRUE(
        wait_until([&] { return count(probe_output(), "event [\"corvane://after-restart\"]") == 1; }, 10s))
        << probe_output();
}

// A start made while the first instance ends (stopping its core takes a while) is not handed to an
// instance that will never read it: it waits, then runs as the first with its own arguments.
TEST_F(SingleInstance, AStartWhileTheFirstEndsWaitsAndBecomesTheFirst) {
    probe_->kill(SIGKILL);
    ASSERT_TRUE(probe_->wait(5s));
    start_probe({"--slow-exit"});
    probe_->kill(SIGUSR1);
    ASSERT_TRUE(wait_until([&] { return probe_output().find("ending\n") != std::string::npos; }, 10s))
        << probe_output();
    const auto next_out = home_.root() / "next.out";
    Child next({(bin_dir() / "instance_probe").string(), "corvane://auth/callback#late"}, home_.environment(),
               next_out, home_.root() / "next.err");
    ASSERT_TRUE(wait_until([&] { return read_file(next_out).find("first\n") != std::string::npos; }, 20s))
        << read_file(home_.root() / "next.err");
    EXPECT_EQ(probe_->wait(1s), 0);
    EXPECT_EQ(count(probe_output(), "event "), 0u) << probe_output();
    EXPECT_NE(read_file(next_out).find("args [\"" + (bin_dir() / "instance_probe").string() +
                                       "\",\"corvane://auth/callback#late\"]\n"),
              std::string::npos)
        << read_file(next_out);
}

// A frozen first instance does not hang a later start: it gives up within the hand-over's time and says so.
TEST_F(SingleInstance, AFrozenFirstDoesNotHangALaterStart) {
    probe_->kill(SIGSTOP);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(later_start({"corvane://auth/callback#frozen"}), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_NE(read_file(home_.root() / "later.err").find("Could not hand this start to the running instance"),
              std::string::npos)
        << read_file(home_.root() / "later.err");
    probe_->kill(SIGCONT);
}

// Out of descriptors, the first instance cannot take a queued start: it waits between tries instead
// of spinning on the socket, and takes starts again once it has descriptors.
TEST_F(SingleInstance, AFirstOutOfDescriptorsDoesNotSpinAndRecovers) {
    rlimit limit{};
    ASSERT_EQ(::prlimit(probe_->pid(), RLIMIT_NOFILE, nullptr, &limit), 0);
    const rlimit exhausted{3, limit.rlim_max};  // every descriptor above the standard three is refused
    ASSERT_EQ(::prlimit(probe_->pid(), RLIMIT_NOFILE, &exhausted, nullptr), 0);
    Child queued({(bin_dir() / "CorvaneIX").string(), "corvane://queued"}, home_.environment(),
                 home_.root() / "queued.out", home_.root() / "queued.err");
    std::this_thread::sleep_for(500ms);
    const auto before = processor_time(probe_->pid());
    std::this_thread::sleep_for(1500ms);
    EXPECT_LT(processor_time(probe_->pid()) - before, 500ms) << "the listener spins";
    EXPECT_EQ(queued.wait(10s), 0);
    ASSERT_EQ(::prlimit(probe_->pid(), RLIMIT_NOFILE, &limit, nullptr), 0);
    ASSERT_EQ(later_start({"corvane://after"}), 0);
    EXPECT_TRUE(wait_until([&] { return count(probe_output(), "event [\"corvane://after\"]") == 1; }, 10s))
        << probe_output();
}

}  // namespace
}  // namespace corvane::apptest
