#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/app.hpp"
#include "src/app/packaged_config.hpp"

namespace corvane::test {

// Every answer a call received, so a test can see both its value and that it came only once.
class Answers {
  public:
    fw::Invocation call(std::string command, fw::InvokeBody body = fw::Json::object()) {
        return fw::Invocation(std::move(command), std::move(body), [this](bool ok, fw::Json value) {
            std::lock_guard lock(mutex_);
            answers_.push_back({ok, std::move(value)});
            changed_.notify_all();
        });
    }
    // Waits until count answers have arrived (or a few seconds have passed).
    std::vector<std::pair<bool, fw::Json>> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return answers_.size() >= count; });
        return answers_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<bool, fw::Json>> answers_;
};

// The packaged context without the embedded files.
inline fw::Context packaged_context() {
    return *parse_packaged_config(packaged_config_text());
}

}  // namespace corvane::test
