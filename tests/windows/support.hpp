#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "platform/windows/win.hpp"

namespace corvane::test {

// Sets an environment variable of this process (and so of every child) for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const std::string& name, const std::string& value);
    ~ScopedEnv();

  private:
    std::wstring name_;
};

// Everything a child said and how it ended.
struct Run {
    std::vector<std::string> lines;
    std::vector<platform::process::Stream> streams;
    std::optional<platform::process::Terminated> end;
    bool end_was_last = true;
};

Run collect(platform::process::EventChannel events);
// The next event's line, or nothing when the channel ends first.
std::optional<std::string> first_line(platform::process::EventChannel& events);

// An executable built beside the tests.
std::filesystem::path beside_tests(const std::wstring& name);

bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));
bool process_alive(DWORD pid);
// A name no other test run uses.
std::string unique_name(const std::string& stem);

}  // namespace corvane::test
