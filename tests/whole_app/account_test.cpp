/*
 * Drives the signed-in app through its imprint and feature request pages in one session. Each step
 * clicks in the page and then checks the effect outside it: in the file that records opened links,
 * or in the fake server's stored requests.
 */
#include <gtest/gtest.h>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using AccountPages = SignedInAppTest;

// The imprint's e-mail link goes to the desktop's mail handler through the link rule, its telephone link
// opens nothing; deleting a comment on the board asks through the web view's own dialog.
TEST_F(AccountPages, TheImprintMailsThroughTheDesktopAndACommentIsDeletedAfterTheWebViewsDialog) {
    start({}, core_env());
    ASSERT_NO_FATAL_FAILURE(sign_in());
    // The file may already hold lines from the sign-in, so the later check compares against this
    // text plus exactly one new line.
    const auto before = read_file(opened_file_);

    go("/imprint");
    ASSERT_TRUE(page_holds("return document.querySelector('[data-imprint-email]') !== null;", 10s))
        << page_text("return location.href;");
    const auto mail = driver_->run("return document.querySelector('[data-imprint-email]').href;");
    ASSERT_TRUE(mail && mail->is_string() && mail->get<std::string>().starts_with("mailto:"));
    // The telephone link is clicked first on purpose: had it opened anything, an extra line would
    // be in the file and the equality below would fail.
    ASSERT_TRUE(driver_->click("[data-imprint-phone]"));
    ASSERT_TRUE(driver_->click("[data-imprint-email]"));
    EXPECT_TRUE(
        wait_until([&] { return read_file(opened_file_) == before + mail->get<std::string>() + "\n"; }, 10s))
        << read_file(opened_file_);
    // The mail link must not navigate the window away either.
    EXPECT_TRUE(page_holds("return location.pathname === '/imprint';", 1s));

    auto seeded = http_request("POST", api_url("/__fake/feature-requests"),
                               R"({"requests": [{"id": "fr1", "title": "Voice macros", "comments": [
                                   {"id": "c1", "body": "Mine to delete", "author_email": "pilot@corvane.test"}]}]})");
    ASSERT_TRUE(seeded && seeded->status == 200) << (seeded ? seeded->body : "no answer");
    go("/feature-requests");
    ASSERT_TRUE(page_holds("return document.querySelector('[data-request=\"fr1\"] h3') !== null;", 15s))
        << page_text("return document.body.innerText;");
    ASSERT_TRUE(driver_->click("[data-request=\"fr1\"] h3"));
    const std::string button = "[data-comment=\"c1\"] [data-delete-comment]";
    ASSERT_TRUE(page_holds("return document.querySelector('" + button + "') !== null;", 10s));

    // The first round dismisses the dialog and the second accepts it. The second click needs the
    // button, so it also shows that dismissing left the comment in place.
    for (const bool accept : {false, true}) {
        ASSERT_TRUE(driver_->click(button));
        std::optional<std::string> text;
        // The dialog may appear some time after the click, so its text is polled for; the
        // assignment inside the condition keeps it for the check below.
        ASSERT_TRUE(wait_until([&] { return (text = driver_->alert_text()).has_value(); }, 10s));
        EXPECT_EQ(*text, "Delete this comment and its replies?");
        ASSERT_TRUE(accept ? driver_->accept_alert() : driver_->dismiss_alert());
    }
    EXPECT_TRUE(page_holds("return document.querySelector('[data-comment=\"c1\"]') === null;", 10s));
    const auto stored = http_request("GET", api_url("/__fake/feature-requests"));
    ASSERT_TRUE(stored);
    // The server's answer gives comments as a number, although they were seeded as an array.
    EXPECT_EQ(Json::parse(stored->body)["requests"][0]["comments"], 0) << stored->body;

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
