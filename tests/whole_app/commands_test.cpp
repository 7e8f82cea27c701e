/*
 * Records a hotkey for one command through the editor's drawer and follows it to the core. The
 * page is only clicked; the results are read from the core's journal, which shows both the saved
 * configuration and the request for the recording.
 */
#include <gtest/gtest.h>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using CommandEditor = SignedInAppTest;

// The keyboard actions of one command in the last save the core received, as "hotkey" texts.
std::vector<std::string> saved_hotkeys(const Json& journal, const std::string& command) {
    // Stays empty when there was no save or the last one lacks the command, so callers can poll
    // until the hotkeys arrive.
    std::vector<std::string> out;
    for (const auto& e : journal) {
        if (e.value("op", "") != "saveCorvaneConfig") continue;
        // Each later save replaces what an earlier one gave, so hotkeys from several saves never
        // add up.
        out.clear();
        for (const auto& c : e["body"]["corvane_config"]["commands"])
            if (c.value("name", "") == command)
                for (const auto& a : c["actions"])
                    if (a.contains("keyboard")) out.push_back(a["keyboard"].value("hotkey", ""));
    }
    return out;
}

TEST_F(CommandEditor, AHotkeyRecordedInTheDrawerComesFromTheWindowsCoreAndIsSaved) {
    start({}, core_env());
    ASSERT_NO_FATAL_FAILURE(sign_in());
    ASSERT_TRUE(page_holds("return document.querySelector('[data-corvane-row=\"Clippy\"]') !== null;", 20s))
        << page_text("return document.body.innerText;");
    ASSERT_TRUE(driver_->click("[data-corvane-row=\"Clippy\"] [data-action=\"configure\"]"));
    ASSERT_TRUE(
        page_holds("return document.querySelector('[data-section-link=\"commands\"]') !== null;", 20s));
    // A dialog still waiting from the sign-in (the terms) is closed first.
    driver_->run("document.querySelector('[data-modal] button')?.click();");
    driver_->run("document.querySelector('[data-section-link=\"commands\"]').click();");
    ASSERT_TRUE(page_holds("return document.querySelector('[data-command=\"OpenMap\"]') !== null;", 10s));
    driver_->run("document.querySelector('[data-command=\"OpenMap\"] td:last-child').click();");
    ASSERT_TRUE(
        page_holds("return document.querySelector('[data-drawer=\"edit-command\"] [data-add=\"single\"]') "
                   "!== null;",
                   10s))
        << page_text("return document.body.innerText;");
    driver_->run("document.querySelector('[data-drawer=\"edit-command\"] [data-add=\"single\"]').click();");

    // The stand-in answers a single recording from its fixture after a moment; the drawer then saves.
    std::vector<std::string> hotkeys;
    // Polls for about 10 seconds, 100 tries with 100 ms between them, and stops early at two
    // hotkeys. Running out is not a failure here: the comparison below then fails and prints what
    // was last saved.
    for (int i = 0; i < 100; ++i) {
        hotkeys = saved_hotkeys(core_journal(), "OpenMap");
        if (hotkeys.size() == 2) break;
        std::this_thread::sleep_for(100ms);
    }
    // The order counts as well: "m" has to come before "ctrl+k".
    EXPECT_EQ(hotkeys, (std::vector<std::string>{"m", "ctrl+k"}));
    bool asked = false;
    // The right hotkeys alone would not show where they came from, so this looks for an incoming
    // WebSocket message that names the recording. The whole entry is searched as text, so the name
    // may stand at any depth.
    for (const auto& e : core_journal())
        asked = asked ||
                (e.value("ws_in", false) && e.dump().find("record_keyboard_actions") != std::string::npos);
    EXPECT_TRUE(asked) << "the recording was asked of the window's core";

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
