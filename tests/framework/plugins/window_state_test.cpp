#include "framework/plugins/window_state/window_state.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using fw::plugins::WindowPlacement;

TEST(WindowState, IgnoresAPositionOffEveryMonitorAndANonsenseSize) {
    const std::vector<platform::Rect> monitors = {{0, 0, 1920, 1200}, {1920, 0, 1280, 1024}};
    struct Case {
        WindowPlacement saved, used;
    };
    const std::vector<Case> cases = {
        {{10, 20, 1400, 1024}, {10, 20, 1400, 1024}},
        {{2000, 100, 800, 600}, {2000, 100, 800, 600}},      // second monitor
        {{-1300, 10, 1400, 1024}, {-1300, 10, 1400, 1024}},  // partly visible
        {{5000, 5000, 800, 600}, {std::nullopt, std::nullopt, 800, 600}},
        {{-1390, 10, 1400, 1024}, {std::nullopt, std::nullopt, 1400, 1024}},  // a sliver only
        {{10, 20, 0, 1024}, {10, 20, std::nullopt, std::nullopt}},
        {{10, 20, 1400, 90000}, {10, 20, std::nullopt, std::nullopt}},
        {{std::nullopt, std::nullopt, 1400, 1024}, {std::nullopt, std::nullopt, 1400, 1024}},
    };
    for (const auto& c : cases) EXPECT_EQ(fw::plugins::usable_placement(c.saved, monitors), c.used);
    EXPECT_EQ(fw::plugins::usable_placement({10, 20, 800, 600}, {}),
              (WindowPlacement{std::nullopt, std::nullopt, 800, 600}));
}

TEST(WindowState, KeepsSizeAndPositionOnly) {
    const auto text = fw::plugins::window_states_text({{"main", {1, 2, 800, 600}}});
    EXPECT_EQ(text, R"({"main":{"width":800,"height":600,"x":1,"y":2}})");
    EXPECT_EQ(fw::plugins::parse_window_states(text).at("main"), (WindowPlacement{1, 2, 800, 600}));
    auto damaged =
        fw::plugins::parse_window_states(R"({"main":{"width":"wide","x":3,"maximized":true},"x":1})");
    EXPECT_EQ(damaged.at("main"), (WindowPlacement{3, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_TRUE(fw::plugins::parse_window_states("not json").empty());
}

}  // namespace
}  // namespace corvane
