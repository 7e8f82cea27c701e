#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using SettingsPages = SignedInAppTest;

// The log reader's maintainer link: a web view cannot open a new window, so it goes to the desktop's browser.
TEST_F(SettingsPages, TheRulesMaintainersLinkOpensInTheDesktopsBrowser) {
    const auto fixture = home_.root() / "settings-fixture.json";
    std::ofstream(fixture) << R"({
        "settings": {"star_citizen": {"plays": true, "game_path": "C:/Games/StarCitizen"},
                     "sc_gamelog": {"enabled": true}},
        "sc_gamelog": {"game_path_found": true, "environments": ["LIVE"], "active_environment": "LIVE",
                       "rules_problem": "unreachable",
                       "maintainer": {"name": "Rules Team", "discord": "rules#1",
                                      "url": "https://rules.example/contact"}}})";
    start({}, {"STANDIN_CORE_TEST_CONTROL=1", "STANDIN_CORE_FIXTURE=" + fixture.string()});
    ASSERT_NO_FATAL_FAILURE(sign_in());
    const auto before = read_file(opened_file_);

    go("/settings?tab=starcitizen");
    ASSERT_TRUE(page_holds("return document.querySelector('[data-maintainer-link]') !== null;", 15s))
        << page_text("return document.body.innerText;");
    // By script: the link sits below the fold of the tab's scroll area.
    ASSERT_TRUE(driver_->run("document.querySelector('[data-maintainer-link]').click(); return true;"));
    EXPECT_TRUE(wait_until(
        [&] { return read_file(opened_file_) == before + "https://rules.example/contact\n"; }, 10s))
        << read_file(opened_file_);
    EXPECT_TRUE(page_holds("return location.pathname === '/settings';", 1s));

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

// The application language reloads the whole window in the new locale; the theme is the window's own choice
// and is there again after a restart, before anybody signs in.
TEST_F(SettingsPages, TheUiLanguageReloadsTheWindowInGermanAndTheThemeSurvivesARestart) {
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

// The headset warning names the shut-up key as a link that lands on that key in the speech output tab; there
// a quality change shows the loading banner while the core loads the model, and takes it away after.
TEST_F(SettingsPages, TheHeadsetLinkLandsOnTheShutUpKeyAndAQualityChangeShowsTheLoadingBanner) {
    const auto fixture = home_.root() / "speech-fixture.json";
    std::ofstream(fixture) << R"({"settings": {"star_citizen": {"plays": false},
        "voice_activation": {"enabled": true, "listen_while_speaking": true}}})";
    start({}, {"STANDIN_CORE_TEST_CONTROL=1", "STANDIN_CORE_FIXTURE=" + fixture.string(),
               "STANDIN_CORE_POCKET_LOAD_DELAY_MS=300", "STANDIN_CORE_POCKET_LOAD_MS=1500"});
    ASSERT_NO_FATAL_FAILURE(sign_in());

    go("/settings?tab=stt");
    ASSERT_TRUE(page_holds("return document.querySelector('[data-headset-warning] button') !== null;", 15s))
        << page_text("return document.body.innerText;");
    ASSERT_TRUE(
        driver_->run("document.querySelector('[data-headset-warning] button').click(); return true;"));
    ASSERT_TRUE(
        page_holds("return location.search === '?tab=tts' && location.hash === '#shut-up-key' && "
                   "document.querySelector('[data-tts-tab]') !== null;",
                   10s))
        << page_text("return location.href;");
    std::this_thread::sleep_for(900ms);
    EXPECT_TRUE(
        page_holds("const area = document.querySelector('[data-settings-content]').getBoundingClientRect(); "
                   "return Math.abs(document.getElementById('shut-up-key').getBoundingClientRect().top - "
                   "area.top) <= 20;",
                   2s));

    // The quality select's list opens on a click and takes a click on an option once it shows.
    bool loading = false;
    for (int attempt = 0; attempt < 3 && !loading; ++attempt) {
        ASSERT_TRUE(driver_->click("[data-pocket-tts] [data-select] input"));
        if (!page_holds("const o = document.querySelector('[data-option=\"high\"]'); "
                        "return o !== null && o.getClientRects().length > 0;",
                        5s))
            continue;
        std::this_thread::sleep_for(200ms);
        ASSERT_TRUE(driver_->click("[data-option=\"high\"]"));
        loading = page_holds("return document.querySelector('[data-pocket-loading]') !== null;", 3s);
    }
    EXPECT_TRUE(loading) << page_text("return document.querySelector('[data-pocket-tts]')?.innerText;");
    EXPECT_TRUE(
        page_holds("return document.querySelector('[data-pocket-loading]') === null && "
                   "document.querySelector('[data-24l-warning]') !== null;",
                   15s))
        << page_text("return document.querySelector('[data-pocket-tts]')?.innerText;");

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
