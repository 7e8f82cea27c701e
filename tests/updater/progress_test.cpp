/*
 * Drives ProgressTracker with a clock that the tests move by hand, so the emission times and
 * speeds are exact numbers. A test advances now, reports a chunk and looks at the collected
 * events. The last test checks how Content-Length text is parsed, which needs no clock.
 */
#include "src/updater/progress.hpp"

#include <gtest/gtest.h>

#include "src/updater/http_client.hpp"

namespace corvane::updater {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A tracker on a hand-moved clock, keeping what it emits.
struct Tracked {
    Clock::time_point now{};
    std::vector<Json> emitted;
    // Both lambdas reach the fields through this, so a change to now is seen at the next call. The
    // tracker is declared last so that now and emitted exist before it is built.
    ProgressTracker tracker{"3.2.16", [this](const UpdateProgress& p) { emitted.push_back(to_json(p)); },
                            [this] { return now; }};
};

TEST(ProgressTracker, KnownTotalEmitsOnReachingItEvenWithinHalfASecond) {
    Tracked t;
    t.now += 100ms;
    t.tracker.on_chunk(999, 1000);
    EXPECT_TRUE(t.emitted.empty());
    t.now += 100ms;
    // Only 200 ms have passed, but the total is reached, so an event is due: 1000 bytes in 0.2 s
    // give 5000 per second.
    t.tracker.on_chunk(1, 1000);
    ASSERT_EQ(t.emitted.size(), 1u);
    EXPECT_EQ(t.emitted[0].dump(),
              R"({"bytesPerSecond":5000,"downloaded":1000,"percent":100,"total":1000,"version":"3.2.16"})");
}

TEST(ProgressTracker, PercentIsTruncatedBelowTheTotal) {
    Tracked t;
    t.now += 500ms;
    t.tracker.on_chunk(999, 1000);
    ASSERT_EQ(t.emitted.size(), 1u);
    // 99.9 percent becomes 99, so 100 is not shown before the last byte. The speed is 999 / 0.5 =
    // 1998.
    EXPECT_EQ(t.emitted[0]["percent"], 99);
    EXPECT_EQ(t.emitted[0]["bytesPerSecond"], 1998);
}

TEST(ProgressTracker, OneInstantChunkIsRatedOverAMillisecond) {
    Tracked t;
    t.tracker.on_chunk(1000, 1000);
    ASSERT_EQ(t.emitted.size(), 1u);
    // No time has passed, so the rate uses a minimum of 1 ms: 1000 / 0.001 = 1,000,000.
    EXPECT_EQ(t.emitted[0]["bytesPerSecond"], 1'000'000);
}

TEST(ProgressTracker, SpeedIsSmoothedAfterTheFirstSample) {
    Tracked t;
    t.now += 1s;
    t.tracker.on_chunk(1000, std::nullopt);
    t.now += 1s;
    t.tracker.on_chunk(2000, std::nullopt);
    ASSERT_EQ(t.emitted.size(), 2u);
    EXPECT_EQ(t.emitted[0]["bytesPerSecond"], 1000);
    // The second sample alone is 2000 per second. The result moves three tenths of the way from
    // the old value: 1000 + 0.3 * 1000 = 1300.
    EXPECT_EQ(t.emitted[1]["bytesPerSecond"], 1300);
}

// A total of 0 is reported like a missing one, with null for total and percent. The event at 500
// ms covers 20 bytes, so 40 per second, and the chunk 499 ms later comes too early for another.
TEST(ProgressTracker, UnknownOrZeroTotalEmitsOnlyEveryHalfSecond) {
    for (std::optional<std::uint64_t> total :
         {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{0}}) {
        Tracked t;
        t.now += 400ms;
        t.tracker.on_chunk(10, total);
        t.now += 100ms;
        t.tracker.on_chunk(10, total);  // 0.5 s since creation
        t.now += 499ms;
        t.tracker.on_chunk(10, total);
        ASSERT_EQ(t.emitted.size(), 1u);
        EXPECT_EQ(t.emitted[0].dump(),
                  R"({"bytesPerSecond":40,"downloaded":20,"percent":null,"total":null,"version":"3.2.16"})");
    }
}

TEST(HttpClient, ContentLengthValues) {
    struct Case {
        std::string_view text;
        std::optional<std::uint64_t> value;
    };
    // The largest 64-bit value is accepted and the next one rejected instead of wrapping to 0. One
    // leading plus is allowed, but it needs digits after it.
    for (auto c : std::vector<Case>{{"1000", 1000},
                                    {"+7", 7},
                                    {"0", 0},
                                    {"18446744073709551615", 18446744073709551615ull},
                                    {"18446744073709551616", {}},
                                    {"", {}},
                                    {"+", {}},
                                    {"-1", {}},
                                    {"12 3", {}},
                                    {"1e3", {}},
                                    {"\xc3\xa9", {}}}) {
        EXPECT_EQ(parse_content_length(c.text), c.value) << c.text;
    }
}

}  // namespace
}  // namespace corvane::updater
