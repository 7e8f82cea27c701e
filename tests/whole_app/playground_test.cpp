#include <gtest/gtest.h>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using PlaygroundDrawer = SignedInAppTest;

// What only the native window shows: the benchmark's charts drawn at a real size in its web view, and a copy
// through its clipboard, marked on the row.
TEST_F(PlaygroundDrawer, ABenchmarkDrawsItsChartsAndACopyShowsTheCheck) {
    start({}, core_env());
    ASSERT_NO_FATAL_FAILURE(sign_in());

    go("/settings?tab=general");
    ASSERT_TRUE(page_holds("return document.querySelector('[data-open-playground]') !== null;", 15s))
        << page_text("return document.body.innerText;");
    ASSERT_TRUE(driver_->run("document.querySelector('[data-open-playground]').click(); return true;"));
    ASSERT_TRUE(page_holds("return document.querySelector('[data-benchmark-run]') !== null;", 10s));
    ASSERT_TRUE(driver_->run("document.querySelector('[data-benchmark-run]').click(); return true;"));
    EXPECT_TRUE(
        page_holds("const bars = [...document.querySelectorAll('[data-column=\"support\"] [data-bar]')];"
                   "const chart = document.querySelector('[data-size-chart] "
                   "svg[role=\"img\"]')?.getBoundingClientRect();"
                   "return bars.length > 0 && bars.every((b) => b.getBoundingClientRect().height > 0) && "
                   "chart !== undefined && chart.width > 100;",
                   15s))
        << page_text(
               "return document.querySelector('[data-playground]')?.innerText ?? document.body.innerText;");

    ASSERT_TRUE(
        driver_->run("document.querySelector('[data-playground-tab=\"embed\"]').click(); return true;"));
    ASSERT_TRUE(page_holds("return document.querySelector('[data-embed-run]') !== null;", 5s));
    ASSERT_TRUE(driver_->run("document.querySelector('[data-embed-run]').click(); return true;"));
    ASSERT_TRUE(page_holds("return document.querySelector('[data-copy-preview]') !== null;", 10s));
    ASSERT_TRUE(driver_->click("[data-copy-preview]"));
    EXPECT_TRUE(page_holds("return document.querySelector('[data-copy-preview][data-copied]') !== null;", 3s))
        << page_text("return document.querySelector('[data-embeddings]')?.innerHTML.slice(0, 400);");
    // The mark clears on its own.
    EXPECT_TRUE(page_holds("return document.querySelector('[data-copied]') === null;", 5s));

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
