#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/json.hpp"

namespace corvane::updater {

// Payload of "update-progress".
struct UpdateProgress {
    std::string version;
    std::optional<std::uint64_t> percent;
    std::uint64_t downloaded = 0;
    std::optional<std::uint64_t> total;
    std::uint64_t bytes_per_second = 0;
};

// Keys come out in ascending byte order: bytesPerSecond, downloaded, percent, total, version.
Json to_json(const UpdateProgress& progress);

// Progress of one download attempt: emits at most every 0.5 s, and when a known total is reached.
class ProgressTracker {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Emit = std::function<void(const UpdateProgress&)>;

    ProgressTracker(std::string version, Emit emit, Clock clock = {});

    // total: the attempt's Content-Length, nullopt when unknown; 0 counts as unknown.
    void on_chunk(std::size_t length, std::optional<std::uint64_t> total);

  private:
    std::string version_;
    Emit emit_;
    Clock clock_;
    std::chrono::steady_clock::time_point last_emit_;
    std::uint64_t downloaded_ = 0;
    std::uint64_t downloaded_at_last_emit_ = 0;
    std::optional<double> speed_;
};

}  // namespace corvane::updater
