/*
 * Turns the sizes of arriving chunks into throttled progress reports with a percentage and a
 * smoothed rate, and writes such a report as JSON. The counters carry over from chunk to chunk
 * without locking, so calls on one tracker must not overlap.
 */
#include "src/updater/progress.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::updater {
namespace {

// Casting a double outside the target's range is undefined, so values are clamped first; the
// literal is 2^64, one above the largest result.
std::uint64_t saturating_u64(double v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

}  // namespace

Json to_json(const UpdateProgress& p) {
    Json j;
    j["bytesPerSecond"] = p.bytes_per_second;
    j["downloaded"] = p.downloaded;
    j["percent"] = p.percent ? Json(*p.percent) : Json(nullptr);
    j["total"] = p.total ? Json(*p.total) : Json(nullptr);
    j["version"] = p.version;
    return j;
}

ProgressTracker::ProgressTracker(std::string version, Emit emit, Clock clock)
    : version_(std::move(version)),
      emit_(std::move(emit)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      last_emit_(clock_()) {}

void ProgressTracker::on_chunk(std::size_t length, std::optional<std::uint64_t> total) {
    if (total && *total == 0) total.reset();
    downloaded_ += length;
    auto now = clock_();
    double elapsed = std::chrono::duration<double>(now - last_emit_).count();
    bool reached = total && downloaded_ >= *total;
    if (!reached && elapsed < 0.5) return;
    // The floor avoids a division by zero when the total is reached right after the last report.
    double rate = static_cast<double>(downloaded_ - downloaded_at_last_emit_) / std::max(elapsed, 0.001);
    // The first rate is taken whole, later ones are blended: 1000 followed by 2000 gives 0.3 *
    // 2000 + 0.7 * 1000 = 1300.
    speed_ = speed_ ? 0.3 * rate + 0.7 * *speed_ : rate;
    last_emit_ = now;
    downloaded_at_last_emit_ = downloaded_;
    UpdateProgress p{.version = version_,
                     .downloaded = downloaded_,
                     .total = total,
                     .bytes_per_second = saturating_u64(*speed_)};
    if (total) {
        if (downloaded_ >= *total)
            p.percent = 100;
        else if (downloaded_ <= std::numeric_limits<std::uint64_t>::max() / 100)
            p.percent = downloaded_ * 100 / *total;
        else
            p.percent = static_cast<std::uint64_t>(static_cast<long double>(downloaded_) * 100 / *total);
    }
    if (emit_) emit_(p);
}

}  // namespace corvane::updater
