/*
 * Helpers that let plain, blocking tests drive child processes. The channel readers run a
 * coroutine on an io_context of their own and return once it has finished, so its references to
 * their locals stay valid. The rest handles environment variables, paths, polling and names.
 */
#include "tests/windows/support.hpp"

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <thread>

#include "platform/windows/win.hpp"

namespace corvane::test {

using namespace platform::process;

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : name_(platform::win::widen(name)) {
    ::SetEnvironmentVariableW(name_.c_str(), platform::win::widen(value).c_str());
}
// Removes the variable; a value it had before the scope is not put back.
ScopedEnv::~ScopedEnv() {
    ::SetEnvironmentVariableW(name_.c_str(), nullptr);
}

Run collect(EventChannel events) {
    boost::asio::io_context io;
    Run run;
    boost::asio::co_spawn(
        io,
        [&]() -> boost::asio::awaitable<void> {
            while (auto event = co_await events.async_receive(boost::asio::use_awaitable)) {
                // Tested before the event is stored, so only something after a Terminated clears
                // the flag. It also stays true when no Terminated came, so check end as well.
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

std::optional<std::string> first_line(EventChannel& events) {
    boost::asio::io_context io;
    std::optional<std::string> line;
    boost::asio::co_spawn(
        io,
        [&]() -> boost::asio::awaitable<void> {
            // Takes exactly one event and leaves the rest in the caller's channel. A Terminated
            // here is consumed and gives no line.
            auto event = co_await events.async_receive(boost::asio::use_awaitable);
            if (event)
                if (auto* output = std::get_if<OutputLine>(&*event)) line = output->bytes;
        },
        boost::asio::detached);
    io.run();
    return line;
}

std::filesystem::path beside_tests(const std::wstring& name) {
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path() / name;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so it gets a last try after the final sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool process_alive(DWORD pid) {
    platform::win::Handle process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
    // An ended process can still be opened while someone holds a handle to it, so the zero wait is
    // needed: it times out only while the process runs.
    return process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

std::string unique_name(const std::string& stem) {
    static std::atomic<int> counter{0};
    // The "x" keeps the numbers apart: process 12 with count 3 gives 12x3, process 1 with count 23
    // gives 1x23.
    return stem + std::to_string(::GetCurrentProcessId()) + "x" + std::to_string(counter++);
}

}  // namespace corvane::test
