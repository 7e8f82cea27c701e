#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/net.hpp"

namespace corvane::test {

// The asynchronous runtime of a test: two workers, joined once every watcher has ended.
class Runtime {
  public:
    Runtime() {
        for (auto& worker : workers_) worker = std::thread([this] { io_.run(); });
    }
    ~Runtime() {
        guard_.reset();
        for (auto& worker : workers_) worker.join();
    }
    boost::asio::any_io_executor executor() { return io_.get_executor(); }

  private:
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_{io_.get_executor()};
    std::thread workers_[2];
};

// Sets an environment variable for the life of the object (each test runs in its own process).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(name_); }

  private:
    const char* name_;
};

// Alive means present and not a zombie waiting for its reaper.
inline bool process_alive(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content;
    if (!std::getline(stat, content)) return false;
    auto state_at = content.rfind(')');
    return state_at != std::string::npos && state_at + 2 < content.size() && content[state_at + 2] != 'Z';
}

}  // namespace corvane::test
