#include <gtest/gtest.h>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using SettingsPage = SignedInAppTest;

// The application language reloads the whole window in the new locale; the theme is the window's own choice
// and is there again after a restart, before anybody signs in.
TEST_F(SettingsPage, TheUiLanguageReloadsTheWindowInGermanAndTheThemeSurvivesARestart) {
    start({}, core_env());
    ASSERT_NO_FATAL_FAILURE(sign_in());

    go("/settings");
    ASSERT_TRUE(page_holds("return document.querySelector('[data-general-tab]') !== null;", 15s))
        << page_text("return document.body.innerText;");
    // Once the view transition into the page has ended, the card takes the pointer.
    ASSERT_TRUE(page_holds(
        "const c = document.querySelector('[data-theme-card]'); const r = c.getBoundingClientRect(); "
        "return c.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2));",
        10s));
    ASSERT_TRUE(driver_->click("[data-theme-card]"));
    ASSERT_TRUE(page_holds(
        "return document.querySelector('[role=\"radiogroup\"] [data-theme-card=\"nosh\"]') !== null;", 5s));
    ASSERT_TRUE(driver_->click("[role=\"radiogroup\"] [data-theme-card=\"nosh\"]"));
    EXPECT_TRUE(page_holds("return document.documentElement.getAttribute('data-theme') === 'nosh';", 5s));

    ASSERT_TRUE(driver_->run("window.__beforeReload = true; return true;"));
    ASSERT_TRUE(driver_->click("[data-language-button=\"en\"]"));
    ASSERT_TRUE(page_holds(
        "return document.querySelector('[data-language-chooser] [data-language=\"de\"]') !== null;", 5s));
    ASSERT_TRUE(driver_->click("[data-language-chooser] [data-language=\"de\"]"));
    // A new document: the marker is gone, and the page speaks German.
    ASSERT_TRUE(
        page_holds("return window.__beforeReload === undefined && "
                   "document.querySelector('[data-page=\"settings\"] h1')?.textContent === 'Einstellungen';",
                   30s))
        << page_text("return [document.documentElement.lang, document.body.innerText.slice(0, 300)];");

    ASSERT_TRUE(driver_->close_window());
    ASSERT_EQ(app_->wait(40s), 0) << app_errors();

    start({}, core_env());
    EXPECT_TRUE(page_holds("return document.documentElement.getAttribute('data-theme') === 'nosh';", 20s))
        << page_text("return document.documentElement.outerHTML.slice(0, 300);");
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
