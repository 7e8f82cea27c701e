#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/app.hpp"
#include "framework/core/capability.hpp"
#include "framework/core/context.hpp"

namespace corvane::test {

// Every answer a call received, so a test can see both its value and that it came only once.
class Answers {
  public:
    fw::Invocation call(std::string command, fw::InvokeBody body = Json::object()) {
        return fw::Invocation(std::move(command), std::move(body), [this](bool ok, Json value) {
            std::lock_guard lock(mutex_);
            answers_.push_back({ok, std::move(value)});
            changed_.notify_all();
        });
    }
    // Waits until count answers have arrived (or a few seconds have passed).
    std::vector<std::pair<bool, Json>> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return answers_.size() >= count; });
        return answers_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<bool, Json>> answers_;
};

// A small context of the tests' own: a window "main" whose pages from http://localhost:5173 get the
// given permissions. Tests do not follow the product's packaged configuration.
inline fw::Context test_context(std::vector<std::string> permissions = {"core:default"}) {
    fw::Context context{.product_name = "Probe", .version = "0.0.1-test", .identifier = "test.corvane.probe"};
    context.capability =
        *fw::make_capability("test-capability", {"main"}, {"http://localhost:5173"}, std::move(permissions));
    return context;
}

}  // namespace corvane::test
