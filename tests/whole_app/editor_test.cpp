#include <gtest/gtest.h>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using Editor = SignedInAppTest;

long count_calls(const Json& journal, const std::string& op) {
    long n = 0;
    for (const auto& e : journal) n += e.value("op", "") == op;
    return n;
}

// Clicks by script: the page may draw an element anew between finding and clicking it.
void click(WebDriver& driver, const std::string& css) {
    driver.run("document.querySelector('" + css + "').click();");
}

TEST_F(Editor, ConfigureOpensTheEditorWhoseChangesReachTheCoreAndWhoseRenameReopensIt) {
    start({}, core_env());
    ASSERT_NO_FATAL_FAILURE(sign_in());
    ASSERT_TRUE(page_holds("return document.querySelector('[data-corvane-row=\"Clippy\"]') !== null;", 20s))
        << page_text("return document.body.innerText;");
    ASSERT_TRUE(driver_->click("[data-corvane-row=\"Clippy\"] [data-action=\"configure\"]"));
    ASSERT_TRUE(page_holds(
        "return document.querySelector('[data-page=\"editor\"][data-corvane=\"Clippy\"]') !== null "
        "&& location.pathname === '/configs/General/edit/Clippy';",
        20s))
        << page_text("return location.href;");

    // A section switch replaces the history entry.
    const auto length = page_text("return String(history.length);");
    click(*driver_, "[data-section-link=\"tts\"]");
    ASSERT_TRUE(page_holds("return location.search === '?tab=tts';", 5s));
    EXPECT_EQ(page_text("return String(history.length);"), length);
    click(*driver_, "[data-section-link=\"general\"]");

    // Leaving the backstory saves it.
    ASSERT_TRUE(page_holds("return document.querySelector('[data-backstory]') !== null;", 5s));
    driver_->run(R"(const field = document.querySelector('[data-backstory]');
        field.focus();
        field.value = 'A paperclip from the window';
        field.dispatchEvent(new Event('input', { bubbles: true }));
        field.blur();)");
    ASSERT_TRUE(page_holds("return !document.querySelector('[data-saving]');", 10s));
    for (int i = 0; i < 50 && count_calls(core_journal(), "saveCorvaneConfig") == 0; ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(count_calls(core_journal(), "saveCorvaneConfig"), 1);

    // Rename by the prompt: saved first, then the editor of the new name. A dialog still waiting from the
    // sign-in (the terms) comes first in the queue; it is closed.
    driver_->run("document.querySelector('[data-modal] button')?.click();");
    click(*driver_, "[data-action=\"rename\"]");
    ASSERT_TRUE(
        page_holds("return document.querySelector('[data-standard-dialog=\"prompt\"] input') !== null;", 5s))
        << page_text("return document.querySelector('[role=dialog]')?.outerHTML;");
    driver_->run(R"(const field = document.querySelector('[data-standard-dialog="prompt"] input');
        field.value = 'Clippy Two';
        field.dispatchEvent(new Event('input', { bubbles: true }));
        document.querySelector('[data-standard-dialog="prompt"] button[type="submit"]').click();)");
    ASSERT_TRUE(
        page_holds("return location.pathname === '/configs/General/edit/Clippy%20Two' && "
                   "document.querySelector('[data-page=\"editor\"][data-corvane=\"Clippy Two\"]') !== null;",
                   20s))
        << page_text("return location.href;");
    EXPECT_EQ(count_calls(core_journal(), "saveCorvaneConfig"), 2);

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

// The window is the master client: a preview speaks in the core (the journal shows it) and the page plays
// nothing of its own; Stop gives the held call up and asks the core to stop.
TEST_F(Editor, PreviewSpeaksInTheCoreAndTheWindowPlaysNothing) {
    auto env = core_env();
    env.push_back("STANDIN_CORE_PREVIEW_MS=1500");
    start({}, env);
    ASSERT_NO_FATAL_FAILURE(sign_in());
    ASSERT_TRUE(page_holds("return document.querySelector('[data-corvane-row=\"Clippy\"]') !== null;", 20s))
        << page_text("return document.body.innerText;");
    ASSERT_TRUE(driver_->click("[data-corvane-row=\"Clippy\"] [data-action=\"configure\"]"));
    ASSERT_TRUE(page_holds("return document.querySelector('[data-section-link=\"tts\"]') !== null;", 20s));
    click(*driver_, "[data-section-link=\"tts\"]");
    ASSERT_TRUE(page_holds(
        "return document.querySelector('[data-sound-section] [data-voice-preview=\"idle\"]') !== null;", 10s))
        << page_text("return document.body.innerText;");
    driver_->run(R"(window.__started = 0;
        const start = AudioBufferSourceNode.prototype.start;
        AudioBufferSourceNode.prototype.start = function (...args) { window.__started++; return start.apply(this, args); };)");

    click(*driver_, "[data-sound-section] [data-voice-preview]");
    ASSERT_TRUE(
        page_holds("return document.querySelector('[data-sound-section] "
                   "[data-voice-preview=\"playing\"]')?.textContent.includes('Stop') === true;",
                   5s));
    for (int i = 0; i < 50 && count_calls(core_journal(), "playEdgeTts") == 0; ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(count_calls(core_journal(), "playEdgeTts"), 1);

    click(*driver_, "[data-sound-section] [data-voice-preview]");
    for (int i = 0; i < 50 && count_calls(core_journal(), "stopPlayback") == 0; ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(count_calls(core_journal(), "stopPlayback"), 1);
    ASSERT_TRUE(page_holds(
        "return document.querySelector('[data-sound-section] [data-voice-preview=\"idle\"]') !== null;", 5s));
    // Longer than the preview plays and the stream's end of an utterance: nothing was played in the page.
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(page_holds("return window.__started === 0;", 1s)) << page_text("return window.__started;");

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
