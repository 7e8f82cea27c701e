#pragma once

#include <mutex>
#include <utility>

namespace corvane {

// A value behind its own lock. The lock is only ever held inside these calls, so no caller can hold
// two of them at once; a failure while holding it ends the program. Tag makes otherwise equal types
// distinct (the application's managed state is found by type).
template <class T, class Tag = void>
class Locked {
  public:
    template <class F>
    decltype(auto) with(F&& f) noexcept {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(value_);
    }
    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

  private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace corvane
