#include <gtest/gtest.h>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using Chat = SignedInAppTest;

// Types into the focused Corvane's input and presses Enter, as the page's own handlers see it.
void send(WebDriver& driver, const std::string& text) {
    driver.run(
        "const field = document.querySelector('[data-chat-text]');"
        "field.focus();"
        "field.value = " +
        Json(text).dump() +
        ";"
        "field.dispatchEvent(new Event('input', { bubbles: true }));"
        "field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, "
        "cancelable: true }));");
}

// The first conversation in the window: the echo of "Hello", then a link of an answer, which goes to the
// desktop's browser and leaves the window where it is.
TEST_F(Chat, HelloIsEchoedAndAnAnswerLinkOpensInTheDesktopBrowser) {
    start({}, core_env());
    ASSERT_NO_FATAL_FAILURE(sign_in());
    ASSERT_TRUE(page_holds("return document.querySelector('[data-tile=\"Clippy\"]') !== null;", 20s))
        << page_text("return document.body.innerText;");
    ASSERT_TRUE(driver_->click("[data-tile=\"Clippy\"]"));
    ASSERT_TRUE(
        page_holds("return document.querySelector('[data-chat-input=\"Clippy\"] [data-chat-text]') "
                   "!== null;",
                   10s));

    send(*driver_, "Hello");
    ASSERT_TRUE(page_holds(R"(return [...document.querySelectorAll('[data-bubble="corvane"]')]
        .some((b) => b.textContent.includes('Echo: Hello'));)",
                           20s))
        << page_text("return document.body.innerText;");
    EXPECT_TRUE(page_holds(R"(return [...document.querySelectorAll('[data-bubble="user"]')]
        .some((b) => b.textContent.includes('Hello'));)",
                           1s));

    // The stand-in's "rich" answer holds a link to its docs.
    ASSERT_TRUE(
        page_holds("return document.querySelector('[data-chat-input][data-busy=\"false\"]') !== null;", 20s));
    send(*driver_, "rich");
    const std::string link = "[data-bubble=\"corvane\"] a[href=\"https://example.com/docs\"]";
    ASSERT_TRUE(page_holds("return document.querySelector('" + link + "') !== null;", 20s))
        << page_text("return document.body.innerText;");
    // Clicked once the answer is complete and the view has stopped gliding to its end: a pointer click on a
    // moving link would miss it.
    ASSERT_TRUE(
        page_holds("return document.querySelector('[data-chat-input][data-busy=\"false\"]') !== null;", 20s));
    driver_->run("document.querySelector('" + link + "').scrollIntoView({ block: 'center' });");
    std::this_thread::sleep_for(300ms);
    const auto page = page_text("return location.href;");
    const auto before = read_file(opened_file_);
    ASSERT_TRUE(driver_->click(link)) << page_text("return document.body.innerText;");
    EXPECT_TRUE(
        wait_until([&] { return read_file(opened_file_) == before + "https://example.com/docs\n"; }, 10s))
        << read_file(opened_file_);
    EXPECT_EQ(page_text("return location.href;"), page);

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
