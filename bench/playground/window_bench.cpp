// The Support Model Lab in the application's window, the same measures as run.mjs in chromium (page.js); run
// by hand after a build, with a display (or under xvfb-run):
//
//   build/default/bin/bench_playground_window
//
// Signs in through the local fakes, holds each answer of the stand-in core 300 ms and prints the medians and
// their ratios: click to painted results against a bare <pre> (wanted: at most 1.15), a keystroke in the user
// box of 100 KB with its badge against a plain box (wanted: at most 1.3).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using LabWindowBench = SignedInAppTest;

// An odd count gives the median a true middle value; the typing measure takes three times as many,
// 15.
constexpr int kRounds = 5;

// The text is run inside the page later on, and the measures below call the __labBench object it
// works with.
std::string page_script() {
    std::ifstream in(PLAYGROUND_BENCH_PAGE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes its own copy, so the caller's list keeps its order. The list must not be empty; of five
// values it answers the one at index 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

TEST_F(LabWindowBench, ClickToPaintedResultsAndATypedKey) {
    start({}, core_env());
    ASSERT_NO_FATAL_FAILURE(sign_in());

    std::string text;
    const std::string words = "The pilot lands at Seraphim Station, restocks and sets out again. ";
    while (text.size() < 4000) text += words;
    // The loop stops at the first whole sentence past the limit, and this cuts the text to exactly
    // 4,000 characters. Twenty such responses make 80,000 characters to paint.
    text.resize(4000);
    Json responses = Json::array();
    for (int k = 0; k < 20; ++k)
        responses.push_back(
            {{"text", text}, {"time_ms", 900 + k}, {"completion_tokens", 800}, {"truncated", false}});
    const Json answer = {
        {"success", true}, {"responses", responses}, {"benchmark", {{"formatted_execution_time", "18.00s"}}}};
    // Only the chat gets a prepared answer here; the benchmark is merely delayed below.
    ASSERT_TRUE(http_request("POST", core_url("/__standin/answer"),
                             Json{{"op", "playgroundChat"}, {"answer", answer}}.dump()));
    // The delay is meant to count in both the lab and the bare time, so it draws their ratio
    // towards 1: 345 ms against 320 ms gives 1.08.
    for (const char* op : {"playgroundChat", "playgroundBenchmark"})
        ASSERT_TRUE(http_request("POST", core_url("/__standin/delay"), Json{{"op", op}, {"ms", 300}}.dump()));

    go("/settings?tab=general");
    // The button is clicked only once it exists, since the page may still be rendering when go()
    // is done.
    ASSERT_TRUE(page_holds("return document.querySelector('[data-open-playground]') !== null;", 15s));
    ASSERT_TRUE(driver_->run("document.querySelector('[data-open-playground]').click(); return true;"));
    ASSERT_TRUE(page_holds("return document.querySelector('[data-playground]') !== null;", 10s));
    // Run after the last navigation, because loading another page would drop the script's globals.
    // The added return gives ASSERT_TRUE a value to check.
    ASSERT_TRUE(driver_->run(page_script() + "\nreturn true;"));

    // The driver passes its callback as the last script argument. A rejected promise arrives as a
    // string, which fails the number check and shows the error text; the measure then counts as
    // 0.0 and the test goes on.
    auto measure = [&](const std::string& call) {
        auto value = driver_->run_async("const done = arguments[arguments.length - 1]; " + call +
                                        ".then(done, (e) => done(String(e)));");
        EXPECT_TRUE(value && value->is_number()) << (value ? value->dump() : "no answer");
        return value && value->is_number() ? value->get<double>() : 0.0;
    };
    // The bare request asks for 20 iterations too, the number the slider is set to, so both sides
    // fetch the same amount.
    const Json chat_body = {
        {"system_message", "x"}, {"user_message", "y"},   {"temperature", 1},   {"top_p", 1},
        {"top_k", 20},           {"presence_penalty", 2}, {"reasoning", false}, {"iterations", 20}};
    // One comparison: the tab to open, the slider to set, the selector of the button to click, the
    // page expression that holds once the results are there, and the script call that fetches the
    // same answer into the bare page.
    struct Case {
        const char* name;
        const char* tab;
        const char* slider;
        const char* button;
        const char* done;
        std::string bare;
    };
    const std::string core = core_url("");
    const std::vector<Case> cases = {
        {"chat, 20 x 4,000 characters", "chat", "chat_iterations", "[data-send]",
         "document.querySelectorAll('[data-response]').length === 20",
         "__labBench.bare('" + core + "/settings/local-ai/playground/chat', " + chat_body.dump() + ")"},
        {"benchmark, 20 iterations", "benchmark", "benchmarkIterations", "[data-benchmark-run]",
         "document.querySelector('[data-column=\"embed\"] [data-size-chart]') !== null",
         "__labBench.bare('" + core + "/settings/local-ai/playground/benchmark?iterations=20')"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(driver_->run(std::string("document.querySelector('[data-playground-tab=\"") + c.tab +
                                 "\"]').click(); return true;"));
        // Opening a tab may take a moment to render, so the slider and the button are touched only
        // after the button is found.
        ASSERT_TRUE(
            page_holds(std::string("return document.querySelector('") + c.button + "') !== null;", 5s));
        ASSERT_TRUE(driver_->run(std::string("__labBench.setNumber('") + c.slider + "', 20); return true;"));
        // Held as JSON so that dump() turns each into a quoted script literal; the quotes inside
        // the selectors would otherwise end the string early.
        const Json run_args = {c.button, c.done};
        std::vector<double> lab, bare;
        for (int i = 0; i < kRounds; ++i) {
            // Lab and bare runs alternate, so a slow spell of the machine falls on both and not on
            // one side of the ratio.
            lab.push_back(measure("__labBench.run(" + run_args[0].dump() + ", " + run_args[1].dump() + ")"));
            bare.push_back(measure(c.bare));
        }
        std::printf("%s: lab %.1f ms, bare <pre> %.1f ms, ratio %.2f\n", c.name, median(lab), median(bare),
                    median(lab) / median(bare));
    }

    // The loop above ends on the benchmark tab, while the user box belongs to the chat tab.
    ASSERT_TRUE(
        driver_->run("document.querySelector('[data-playground-tab=\"chat\"]').click(); return true;"));
    ASSERT_TRUE(page_holds("return document.querySelector('#playground-user') !== null;", 5s));
    auto typing = driver_->run_async("const done = arguments[arguments.length - 1]; __labBench.typing(" +
                                     std::to_string(kRounds * 3) + ").then(done, (e) => done(String(e)));");
    // A failure comes back as a string, so the object check also catches an error thrown in the
    // page.
    ASSERT_TRUE(typing && typing->is_object()) << (typing ? typing->dump() : "no answer");
    const double with_badge = (*typing)["withBadge"].get<double>();
    const double without = (*typing)["without"].get<double>();
    std::printf("keystroke in 100 KB: with badge %.1f ms, plain box %.1f ms, ratio %.2f\n", with_badge,
                without, with_badge / without);
    std::fflush(stdout);

    ASSERT_TRUE(driver_->close_window());
    // Closing the window has to end the application with code 0 within 40 s, or the run fails
    // despite good measures.
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
