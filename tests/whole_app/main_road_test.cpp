#include <gtest/gtest.h>

#include "tests/support/driven_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using MainRoad = DrivenAppWithCoreTest;

TEST_F(MainRoad, TheWindowStartsTheCoreAnnouncesItselfOpensTheConfigurationAndStopsTheCoreOnClose) {
    start({}, core_env());

    // No core answered at load, so the start page starts one on the product's port and waits for it.
    ASSERT_TRUE(wait_until([&] { return journal_has("client_ready", true); }, 40s)) << app_errors();
    EXPECT_TRUE(journal_has("ping", false));

    // The first run asks for the languages once; continuing opens the current configuration.
    ASSERT_TRUE(page_holds("return document.querySelector('[data-first-run]') !== null;", 20s));
    driver_->run(R"(Array.from(document.querySelectorAll('[data-first-run] button'))
        .find(b => b.textContent.trim() === 'Continue').click();)");
    ASSERT_TRUE(page_holds("return location.pathname === '/configs/General';", 20s))
        << page_text("return location.href;");
    EXPECT_TRUE(journal_has("saveSettings", false));
    EXPECT_TRUE(journal_has("getConfigDirs", false));

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
    EXPECT_FALSE(http_request("GET", core_url("/ping"))) << "the core outlived the application";
}

}  // namespace
}  // namespace corvane::apptest
