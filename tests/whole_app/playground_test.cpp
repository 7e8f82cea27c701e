#include <gtest/gtest.h>

#include <thread>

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
    // Once the panel has faded in, the button takes the pointer.
    ASSERT_TRUE(page_holds(
        "const b = document.querySelector('[data-copy-preview]'); b.scrollIntoView({block: 'center'}); "
        "const r = b.getBoundingClientRect(); return b.contains(document.elementFromPoint(r.x + r.width / 2, "
        "r.y + r.height / 2));",
        10s));
    // On a loaded machine the drawer's layout may still settle when the first click lands, which is refused.
    bool clicked = false;
    for (int attempt = 0; attempt < 5 && !clicked; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(300ms);
        clicked = driver_->click("[data-copy-preview]");
    }
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(page_holds("return document.querySelector('[data-copy-preview][data-copied]') !== null;", 3s))
        << page_text("return document.querySelector('[data-embeddings]')?.innerHTML.slice(0, 400);");
    // The mark clears on its own.
    EXPECT_TRUE(page_holds("return document.querySelector('[data-copied]') === null;", 5s));

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
