#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>

namespace standin {

// The last calls that arrived, for tests to read back with their bodies. Each entry carries `t_ms`, its
// arrival in milliseconds since the core started, so tests can tell order and spacing apart.
class Journal {
  public:
    void add(nlohmann::json event);
    nlohmann::json since(std::uint64_t seq) const;
    void clear() { events_.clear(); }

  private:
    static constexpr size_t kCapacity = 2000;
    std::deque<nlohmann::json> events_;
    std::uint64_t next_seq_ = 1;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace standin
