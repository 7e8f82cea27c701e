// The Windows application under Wine: its first start serves the UI and registers the scheme, a later
// start hands over its arguments and ends with 0. The web view itself cannot start here (no WebView2).
#include <gtest/gtest.h>
#include <winsock2.h>

#include <boost/asio/thread_pool.hpp>

#include "platform/windows/win.hpp"
#include "src/core_process/core_process.hpp"
#include "tests/windows/support.hpp"

namespace corvane {
namespace {

// One plain GET to a local port; the whole answer, or nothing when nobody listens.
std::optional<std::string> get(const std::string& path, std::uint16_t port = 5173) {
    // Winsock must be started before socket() can work. Later calls in the same process only raise
    // a count, so each polling round may start it again.
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    std::optional<std::string> answer;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        // "Connection: close" makes the server end the stream after its answer, and that is what
        // ends the recv loop below. With a kept-alive connection the loop would go on waiting.
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                    "\r\nConnection: close\r\n\r\n";
        ::send(socket, request.data(), static_cast<int>(request.size()), 0);
        // Set as soon as the connection stands, so a server that closes without a word gives an
        // empty string, while a refused connection gives nullopt.
        answer.emplace();
        char buffer[16384];
        for (int got; (got = ::recv(socket, buffer, sizeof(buffer), 0)) > 0;) answer->append(buffer, got);
    }
    ::closesocket(socket);
    return answer;
}

// Reads the default value of the scheme's open command for the current user. It gives nullopt
// while the key is absent, which lets the test poll for the registration.
std::optional<std::wstring> command_of_scheme(const wchar_t* scheme) {
    wchar_t value[1024];
    // The registry counts in bytes, not characters. A command that does not fit with its
    // terminator fails the call and reads as nullopt.
    DWORD size = sizeof(value);
    const std::wstring key = std::wstring(L"Software\\Classes\\") + scheme + L"\\shell\\open\\command";
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != 0)
        return std::nullopt;
    return std::wstring(value);
}

TEST(WindowsApp, FirstStartServesTheUiAndASecondStartHandsOver) {
    const auto app = test::beside_tests(L"CorvaneIX.exe");
    auto first = platform::process::spawn(app, {});
    ASSERT_TRUE(first) << first.error();
    std::optional<std::string> page;
    // Each try is stored in page, so the checks below look at the very answer that ended the wait.
    ASSERT_TRUE(test::wait_until([&] { return (page = get("/configs/General")).has_value(); },
                                 std::chrono::seconds(60)));
    EXPECT_TRUE(page->starts_with("HTTP/1.1 200")) << page->substr(0, 200);
    EXPECT_NE(page->find("Content-Type: text/html"), std::string::npos);
    EXPECT_NE(page->find("Cache-Control: no-store"), std::string::npos);
    auto missing = get("/_app/version.json");
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("application/json"), std::string::npos);

    // Serving the page does not prove that the registration is already done, so it is waited for
    // separately.
    ASSERT_TRUE(test::wait_until([] { return command_of_scheme(L"corvane").has_value(); }));
    // Both parts are quoted: the path may hold spaces, and the shell puts the whole address in
    // place of %1 as one argument.
    EXPECT_EQ(command_of_scheme(L"corvane"), L"\"" + app.wstring() + L"\" \"%1\"");

    // The code in this address is a marker: it must not turn up in the output of the second
    // process, nor in that of the first, which receives it.
    const std::vector<std::string> deep_link = {"corvane://auth/callback?code=secret-code#x"};
    auto second = platform::process::spawn(app, deep_link);
    ASSERT_TRUE(second) << second.error();
    auto run = test::collect(std::move(second->events));
    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.end->code, 0);
    for (const auto& line : run.lines) EXPECT_EQ(line.find("secret-code"), std::string::npos) << line;

    // The first process keeps serving, so it has to be killed before its events can come to an end
    // and be collected.
    ASSERT_TRUE(first->child.kill());
    auto first_run = test::collect(std::move(first->events));
    for (const auto& line : first_run.lines) EXPECT_EQ(line.find("secret-code"), std::string::npos) << line;
}

// A port nobody listens on right now.
std::uint16_t free_port() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    // The port stays zero, which tells bind to pick a free one; getsockname then reports which it
    // was.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int length = sizeof(address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::closesocket(socket);
    // The address holds the port in network byte order. Port 49111 is 0xBFD7 and would read as
    // 0xD7BF without the swap.
    return ::ntohs(address.sin_port);
}

TEST(WindowsCore, TheStandInCoreBesideTheExecutableStartsAnswersAndStopsOnItsShutdownRequest) {
    const auto sidecar = resolve_sidecar_path(test::beside_tests(L"CorvaneIX.exe").parent_path());
    EXPECT_EQ(sidecar.filename(), "CorvaneIxCore.exe");
    const auto port = free_port();
    CoreProcess core;
    boost::asio::thread_pool pool(2);
    auto started = spawn_core(core, sidecar, port, pool.get_executor());
    ASSERT_TRUE(started) << started.error();
    std::optional<std::string> ping;
    // EXPECT rather than ASSERT, so that a core that never answers is still asked to stop below.
    // The && also keeps an empty ping from being dereferenced.
    EXPECT_TRUE(
        test::wait_until([&] { return (ping = get("/ping", port)) && ping->starts_with("HTTP/1.1 200"); },
                         std::chrono::seconds(30)));
    // The status compares equal to null for as long as the core runs; the wait after stop_core
    // relies on the same rule.
    EXPECT_EQ(core_exit_status(core), nullptr);

    // The shutdown request over Windows sockets; the core leaves by itself with 0.
    stop_core(core);
    ASSERT_TRUE(test::wait_until([&] { return core_exit_status(core) != nullptr; }));
    const auto exit = core_exit_status(core);
    EXPECT_EQ(exit["code"], 0) << exit.dump();
    EXPECT_FALSE(exit["output"].empty()) << exit.dump();
    // Joined only after the exit status is there, because join waits for the work that the core's
    // executor still holds.
    pool.join();
}

}  // namespace
}  // namespace corvane
