#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace corvane {

// The channel is decided once at start-up and never changes, so it is read without a lock.
struct UpdateChannelState {
    std::string channel;
};

// Each outcome record has its own lock; writers set PendingUpdate first, then LastCheckError.
template <typename Tag>
class GuardedText {
  public:
    std::optional<std::string> get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(std::optional<std::string> value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> value_;
};

struct PendingUpdateTag {};
struct LastCheckErrorTag {};

// The version found by the last recorded check.
using PendingUpdate = GuardedText<PendingUpdateTag>;
// The error text of the last recorded check.
using LastCheckError = GuardedText<LastCheckErrorTag>;

}  // namespace corvane
