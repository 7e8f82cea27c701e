/*
 * Spawns helper programs and checks what comes back over the event channel: output lines with
 * their stream, then a record of how the process ended. Most tests go through start, which spawns,
 * and collect, which drains the channel to its end on an io_context of its own. The kill and
 * lifetime tests read one line with first_number beforehand, to learn the pid they watch. The
 * helper takes its behaviour from environment variables, so the guards that set them are declared
 * ahead of the spawn.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "tests/support/process.hpp"

namespace corvane::platform::process {
namespace {

using test::ScopedEnv;

struct Run {
    std::vector<std::string> lines;  // in order of arrival, both streams
    std::vector<Stream> streams;
    std::optional<Terminated> end;
    // Cleared by an event that follows a termination. It stays true when no termination came at
    // all, so it means something only together with end.
    bool end_was_last = true;
};

// Blocks until the channel yields an empty event. The coroutine refers to events and run by
// reference, which holds because io.run returns only after it has finished.
Run collect(EventChannel events) {
    boost::asio::io_context io;
    Run run;
    boost::asio::co_spawn(
        io,
        [&]() -> boost::asio::awaitable<void> {
            while (auto event = co_await events.async_receive(boost::asio::use_awaitable)) {
                // Tested before the kind of event is known, so a second termination counts as a
                // late event too.
                if (run.end) run.end_was_last = false;
                if (auto* line = std::get_if<OutputLine>(&*event)) {
                    run.lines.push_back(line->bytes);
                    run.streams.push_back(line->stream);
                } else if (auto* end = std::get_if<Terminated>(&*event)) {
                    run.end = *end;
                }
            }
        },
        boost::asio::detached);
    io.run();
    return run;
}

Spawned start(std::vector<std::string> args = {}) {
    auto spawned = spawn(TEST_CHILD_PATH, args);
    EXPECT_TRUE(spawned) << spawned.error();
    return std::move(*spawned);
}

TEST(Spawn, PassesEachArgumentLiterally) {
    ScopedEnv mode("TEST_CHILD_MODE", "args");
    // A shell would split, expand or drop several of these; the child must report each on a line
    // of its own, the empty one included.
    const std::vector<std::string> args = {"a b", "$(echo hi)", "*", "'quoted'", ";", ""};
    auto run = collect(start(args).events);
    EXPECT_EQ(run.lines, args);
    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.end->code, 0);
}

TEST(Spawn, ChildInheritsOnlyItsThreePipes) {
    ScopedEnv mode("TEST_CHILD_MODE", "fds");
    int leaky = open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
    ASSERT_GE(leaky, 0);
    auto run = collect(start().events);
    close(leaky);
    EXPECT_EQ(run.lines, std::vector<std::string>{"fds 0 1 2"});
}

TEST(Spawn, RefusesMissingAndRelativePrograms) {
    // A program that cannot be started is reported by spawn itself, not by a later event on a
    // channel.
    auto missing = spawn("/nonexistent/binaries/CorvaneIxCore", {});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos) << missing.error();

    auto relative = spawn("binaries/CorvaneIxCore", {});
    ASSERT_FALSE(relative);
    EXPECT_NE(relative.error().find("not absolute"), std::string::npos) << relative.error();
}

TEST(Events, AllOutputArrivesBeforeTermination) {
    ScopedEnv mode("TEST_CHILD_MODE", "crash");
    ScopedEnv count("TEST_CHILD_LINES", "5000");
    for (const char* to_stderr : {"0", "1"}) {
        ScopedEnv stream("TEST_CHILD_STDERR", to_stderr);
        // Whether the last output or the exit is noticed first is a matter of timing, so one good
        // run proves little.
        for (int attempt = 0; attempt < 5; ++attempt) {
            auto run = collect(start().events);
            ASSERT_EQ(run.lines.size(), 5000u) << "stderr " << to_stderr;
            // The bytes come through as written: colour codes, trailing spaces and the carriage
            // return stay.
            EXPECT_EQ(run.lines.back(), "\x1b[31mline 5000\x1b[0m  \r");
            EXPECT_EQ(run.streams.back(), *to_stderr == '1' ? Stream::err : Stream::out);
            ASSERT_TRUE(run.end);
            EXPECT_TRUE(run.end_was_last);
            EXPECT_EQ(run.end->code, 7);
            // A normal exit fills code and leaves signal empty; a killed process, as in the kill
            // test below, does the reverse.
            EXPECT_FALSE(run.end->signal);
        }
    }
}

TEST(Events, GrandchildHoldingThePipesDelaysTerminationOnlyBriefly) {
    ScopedEnv mode("TEST_CHILD_MODE", "grandchild");
    ScopedEnv then("TEST_CHILD_THEN", "exit");
    const auto started = std::chrono::steady_clock::now();
    auto run = collect(start().events);
    const auto took = std::chrono::steady_clock::now() - started;

    // Must stop the test here, since both lines are indexed below. The first one names the
    // grandchild, which outlives its parent and has to be killed by this test.
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[1], "parent done");
    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.end->code, 4);
    EXPECT_LT(took, std::chrono::seconds(3));
    ::kill(std::stol(run.lines[0].substr(std::string("grandchild ").size())), SIGKILL);
}

TEST(Events, CutsAnOverlongLine) {
    ScopedEnv mode("TEST_CHILD_MODE", "long-line");
    auto run = collect(start().events);
    ASSERT_EQ(run.lines.size(), 2u);
    // The rest of the long line is dropped, not delivered as further lines: the next one is
    // already the line that followed it.
    EXPECT_EQ(run.lines[0], std::string(max_line_bytes, 'x'));
    EXPECT_EQ(run.lines[1], "after");
}

// The number after the first word of the child's first line.
std::optional<long> first_number(EventChannel& events) {
    boost::asio::io_context io;
    std::optional<std::string> first;
    boost::asio::co_spawn(
        io,
        [&]() -> boost::asio::awaitable<void> {
            auto event = co_await events.async_receive(boost::asio::use_awaitable);
            // A termination or a closed channel leaves first empty, which ends as nullopt below.
            if (event)
                if (auto* line = std::get_if<OutputLine>(&*event)) first = line->bytes;
        },
        boost::asio::detached);
    io.run();
    if (!first || first->find(' ') == std::string::npos) return std::nullopt;
    // For "child 4711" the space is at 5, so the text from 6 on, "4711", is converted.
    return std::stol(first->substr(first->find(' ') + 1));
}

TEST(Kill, EndsTheProcessGroupAndReportsTheSignal) {
    ScopedEnv mode("TEST_CHILD_MODE", "grandchild");
    auto spawned = start({"--port", std::to_string(test::free_port())});
    const auto grandchild = first_number(spawned.events);
    ASSERT_TRUE(grandchild);
    ASSERT_TRUE(test::process_alive(*grandchild));

    ASSERT_TRUE(spawned.child.kill());
    // The line that first_number took is gone from the channel, so only the ending is checked
    // here.
    auto run = collect(std::move(spawned.events));
    ASSERT_TRUE(run.end);
    EXPECT_FALSE(run.end->code);
    EXPECT_EQ(run.end->signal, SIGKILL);
    // The grandchild is not a child of this process and cannot be waited for with waitpid, so its
    // end is polled.
    EXPECT_TRUE(test::wait_until([&] { return !test::process_alive(*grandchild); }));
}

// The child is tied to the process that started it, not to the thread: the starting thread
// ending leaves it running, the process being killed takes it along.
TEST(Lifetime, TheChildEndsWithTheProcessNotWithTheThreadThatStartedIt) {
    ScopedEnv mode("TEST_CHILD_MODE", "sleep");
    // The holder prints the pid only after joining the thread that did the spawn, so that thread
    // is gone by the time the number is read.
    auto holder = spawn(SPAWN_HOLDER_PATH, std::vector<std::string>{TEST_CHILD_PATH});
    ASSERT_TRUE(holder) << holder.error();
    const auto child = first_number(holder->events);
    ASSERT_TRUE(child);
    // Leaves time for a wrongly timed end to show; checked at once, the child might merely not
    // have died yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(test::process_alive(*child)) << "the child ended with the thread that started it";

    ASSERT_TRUE(holder->child.kill());
    EXPECT_TRUE(test::wait_until([&] { return !test::process_alive(*child); }, std::chrono::seconds(1)));
}

}  // namespace
}  // namespace corvane::platform::process
