/*
 * Starts a real child program in several modes and checks what the process layer does with its
 * arguments, output, exit code, handles and lifetime. A test sets the mode through environment
 * variables, starts the child with start() and lets collect() gather its lines and its end from
 * the event stream. The variables must be set before the start, because the child receives its
 * copy of the environment when it is created. The last tests add a grandchild, to show that it
 * does not survive its parent.
 */
#include "platform/process.hpp"

#include <gtest/gtest.h>

#include "platform/windows/command_line.hpp"
#include "platform/windows/win.hpp"
#include "tests/windows/support.hpp"

namespace corvane::platform::process {
namespace {

using test::ScopedEnv;

// The path is worked out on the first call and kept, so the returned reference stays valid for the
// whole run.
const std::filesystem::path& child_path() {
    static const auto path = test::beside_tests(L"windows_test_child.exe");
    return path;
}

Spawned start(std::vector<std::string> args = {}) {
    auto spawned = spawn(child_path(), args);
    EXPECT_TRUE(spawned) << spawned.error();
    return std::move(*spawned);
}

// Arguments that a careless quoting gets wrong, each with the text it must become.
const std::vector<std::pair<std::string, std::wstring>> kArguments = {
    {"plain", L"plain"},
    {"", L"\"\""},
    {"a b", L"\"a b\""},
    {"tab\there", L"\"tab\there\""},
    {"say \"hi\"", LR"("say \"hi\"")"},
    {R"(C:\dir\)", LR"(C:\dir\)"},
    {R"(C:\my dir\)", LR"("C:\my dir\\")"},
    {R"(a\\"b)", LR"("a\\\\\"b")"},
    {R"(\\server\share)", LR"(\\server\share)"},
    {"& | < > ^ %PATH% !x!", L"\"& | < > ^ %PATH% !x!\""},
    {"\xc3\xa4\xe2\x82\xac \xf0\x9f\x8e\x99", L"\"\u00e4\u20ac \U0001F399\""},
};

TEST(CommandLine, QuotesEachArgumentByTheDocumentedRules) {
    for (const auto& [argument, quoted] : kArguments) {
        // The folder "C:\my dir\" needs quotes for its space, and its last backslash is doubled so
        // that it does not escape the closing quote; "C:\dir\" needs neither. In a\\"b the two
        // backslashes before the quote become four, and a fifth escapes the quote itself.
        EXPECT_EQ(quote_windows_argument(win::widen(argument)), quoted) << argument;
    }
    // The system's own reader gives every argument back.
    std::vector<std::string> args;
    for (const auto& [argument, quoted] : kArguments) args.push_back(argument);
    // The program path has a space too, so the line is only split correctly if the program is
    // quoted as well.
    const std::wstring line =
        windows_command_line(R"(C:\Program Files\Corvane IX\binaries\CorvaneIxCore.exe)", args);
    int count = 0;
    wchar_t** parsed = ::CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    // The parsed list starts with the program, hence one more entry than arguments and the shift
    // by one in the loop below.
    ASSERT_EQ(count, static_cast<int>(args.size()) + 1);
    EXPECT_STREQ(parsed[0], LR"(C:\Program Files\Corvane IX\binaries\CorvaneIxCore.exe)");
    for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(win::narrow(parsed[i + 1]), args[i]);
    ::LocalFree(parsed);
}

// Here the child's C runtime splits the line, a second reader besides the system function used
// above.
TEST(Spawn, PassesEachArgumentLiterallyToTheChildsRuntime) {
    ScopedEnv mode("TEST_CHILD_MODE", "args");
    std::vector<std::string> args;
    for (const auto& [argument, quoted] : kArguments) args.push_back(argument);
    // Plain arguments after the difficult ones: a quote left open earlier would swallow them or
    // shift them.
    args.insert(args.end(), {"--sidecar", "--host", "0.0.0.0", "--port", "49111"});
    auto run = test::collect(start(args).events);
    // The child prints one line for each argument, so the empty argument must come back as an
    // empty line.
    EXPECT_EQ(run.lines, args);
    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.end->code, 0);
}

TEST(Spawn, DeliversEveryLineOfBothStreamsBeforeTheExitCode) {
    ScopedEnv mode("TEST_CHILD_MODE", "exit");
    // That makes some 60 KB of output, so the pipe has to be drained while the child runs, and a
    // reader that stops at the exit would lose the tail.
    ScopedEnv lines("TEST_CHILD_LINES", "3000");
    ScopedEnv code("TEST_CHILD_EXIT", "7");
    for (const char* to_stderr : {"0", "1"}) {
        ScopedEnv stream("TEST_CHILD_STDERR", to_stderr);
        auto run = test::collect(start().events);
        ASSERT_EQ(run.lines.size(), 3000u) << "stderr " << to_stderr;
        // Colour codes, trailing spaces and the carriage return belong to the line; only the
        // newline is taken off.
        EXPECT_EQ(run.lines.front(), "\x1b[31mline 1\x1b[0m  \r");
        EXPECT_EQ(run.lines.back(), "\x1b[31mline 3000\x1b[0m  \r");
        EXPECT_EQ(run.streams.back(), *to_stderr == '1' ? Stream::err : Stream::out);
        ASSERT_TRUE(run.end);
        // The end event must follow the last line, so whoever sees the exit code already has the
        // whole output.
        EXPECT_TRUE(run.end_was_last);
        EXPECT_EQ(run.end->code, 7);
        EXPECT_FALSE(run.end->signal);
    }
}

TEST(Spawn, ReportsTheExitCodeAsTheChildSetIt) {
    ScopedEnv mode("TEST_CHILD_MODE", "exit");
    // Windows exit codes are unsigned 32-bit numbers and are reported as int with the same bits:
    // 3221225477 - 4294967296 = -1073741819, and 4294967295 becomes -1.
    const std::vector<std::pair<std::string, int>> codes = {
        {"0", 0}, {"1", 1}, {"42", 42}, {"255", 255}, {"3221225477", -1073741819}, {"4294967295", -1}};
    for (const auto& [set, reported] : codes) {
        ScopedEnv code("TEST_CHILD_EXIT", set);
        auto run = test::collect(start().events);
        ASSERT_TRUE(run.end) << set;
        EXPECT_EQ(run.end->code, reported) << set;
    }
}

TEST(Spawn, ChildInheritsOnlyItsThreePipes) {
    ScopedEnv mode("TEST_CHILD_MODE", "handles");
    // Handles marked inheritable elsewhere in the application must still stay here.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    win::Handle event(::CreateEventW(&inherit, TRUE, FALSE, nullptr));
    win::Handle file(::CreateFileW(child_path().wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                                   OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(event && file);
    // An inherited handle has the same value in the child as in its parent, so the plain numbers
    // are enough for the child to look for both.
    auto run = test::collect(start({std::to_string(reinterpret_cast<std::uintptr_t>(event.get())),
                                    std::to_string(reinterpret_cast<std::uintptr_t>(file.get()))})
                                 .events);
    EXPECT_EQ(run.lines, std::vector<std::string>{"handles clean clean"});
}

TEST(Spawn, RefusesMissingAndRelativePrograms) {
    auto missing = spawn(R"(C:\nonexistent\binaries\CorvaneIxCore.exe)", {});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find(R"(Failed to start C:\nonexistent\binaries\CorvaneIxCore.exe: )"),
              std::string::npos)
        << missing.error();

    // A relative path is refused for being relative, with an error of its own, and not looked up
    // in the working directory.
    auto relative = spawn("binaries/CorvaneIxCore.exe", {});
    ASSERT_FALSE(relative);
    EXPECT_NE(relative.error().find("not absolute"), std::string::npos) << relative.error();
}

// A child that started a grandchild through the process layer, and that grandchild's id.
std::pair<Spawned, DWORD> start_parent() {
    // The mode may be reset when this function returns, since the child already has its own copy
    // of the environment.
    ScopedEnv mode("TEST_CHILD_MODE", "parent");
    auto spawned = start();
    // Reads only the first line and leaves the stream in place, so the caller can still collect
    // the rest and the end.
    auto line = test::first_line(spawned.events);
    EXPECT_TRUE(line && line->starts_with("grandchild ")) << line.value_or("(none)");
    // "grandchild " is 11 characters long, so the id starts at index 11. Without a line the id is
    // 0.
    const DWORD grandchild = line ? std::stoul(line->substr(11)) : 0;
    // Checked while the parent still runs; otherwise a grandchild that never started would later
    // count as properly ended.
    EXPECT_TRUE(test::process_alive(grandchild));
    return {std::move(spawned), grandchild};
}

TEST(Kill, EndsTheChildAndEverythingItStarted) {
    auto [spawned, grandchild] = start_parent();
    ASSERT_TRUE(spawned.child.kill());
    auto run = test::collect(std::move(spawned.events));
    ASSERT_TRUE(run.end);
    // A killed child reports 1, which differs from the 9 used in the next test.
    EXPECT_EQ(run.end->code, 1);
    // The grandchild may take a moment longer to disappear than its parent, so its end is polled.
    EXPECT_TRUE(test::wait_until([&] { return !test::process_alive(grandchild); }));
    EXPECT_TRUE(spawned.child.kill()) << "a second kill of an ended child is harmless";
}

TEST(Job, NoChildOutlivesTheProcessThatStartedIt) {
    auto [spawned, grandchild] = start_parent();
    // The middle process dies without any clean-up of its own, as a crashed application would.
    win::Handle middle(::OpenProcess(PROCESS_TERMINATE, FALSE, spawned.child.pid()));
    ASSERT_TRUE(middle);
    // TerminateProcess lets the middle process run no more code, so it cannot be the one that ends
    // the grandchild.
    ASSERT_TRUE(::TerminateProcess(middle.get(), 9));
    EXPECT_TRUE(test::wait_until([&] { return !test::process_alive(grandchild); }));
    auto run = test::collect(std::move(spawned.events));
    ASSERT_TRUE(run.end);
    // The code given to TerminateProcess comes through unchanged, which shows that the child ended
    // by this call and not by a kill of the process layer.
    EXPECT_EQ(run.end->code, 9);
}

}  // namespace
}  // namespace corvane::platform::process
