/*
 * Drives the real window through a sign-in and checks the result from the page, the journal and
 * the files the application writes. The first test walks the steps by hand: it gets the provider's
 * address, reads its redirect, and gives that callback to a later start. The second takes
 * sign_in() as one ready step and continues in the about panel. Both end by closing the window and
 * waiting for exit.
 */
#include <gtest/gtest.h>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using SignIn = SignedInAppTest;

TEST_F(SignIn, ALaterStartWithTheCallbackAddressCompletesTheSignInInTheRunningWindow) {
    start({}, core_env());

    const auto authorize = ask_for_sign_in();
    ASSERT_TRUE(
        authorize.starts_with("http://127.0.0.1:" + std::to_string(kAuthPort) + "/auth/v1/authorize?"))
        << authorize;
    const auto callback = redirect_of(authorize);
    ASSERT_TRUE(callback.starts_with("corvane://auth/callback?code=")) << callback;
    // Looked at before the hand-over, so a token found later must have come from the callback.
    EXPECT_FALSE(page_holds("return localStorage.getItem('corvane.device_token') !== null;", 500ms));

    ASSERT_EQ(hand_over(callback), 0) << read_file(home_.root() / "later.err");

    ASSERT_TRUE(signed_in_on_configuration_page()) << page_text("return document.body.innerText;");
    // A missing key is read as the text 'null', and the ?. chain then ends in undefined > 0, which
    // is false, so the script answers instead of throwing.
    EXPECT_TRUE(page_holds(
        "return JSON.parse(localStorage.getItem('corvane.device_token') ?? 'null')?.token?.length > 0;", 5s));
    EXPECT_TRUE(wait_until(
        [&] { return journal_has("save_secret", true) && journal_has("client_logged_in", true); }, 10s));
    // The code and the tokens stay out of what the application writes.
    const auto code = callback.substr(callback.find("code=") + 5);
    // An empty code would fail here too, because find("") answers 0 and not npos.
    EXPECT_EQ(read_file(home_.root() / "app.err").find(code), std::string::npos);
    EXPECT_EQ(read_file(home_.root() / "app.out").find(code), std::string::npos);

    // Closing the window stops its core, so the next test finds the port free.
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

// The about panel of the signed-in window: the channel the native side resolved, and a check against the test
// build's release server, where nobody listens, fails with the native side's own text.
TEST_F(SignIn, TheAboutPanelShowsTheNativeChannelAndAFailedCheck) {
    start({}, core_env());
    // An ASSERT inside sign_in() returns only from that function; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(sign_in());
    driver_->run("document.querySelector('[data-user-menu] > button').click();");
    ASSERT_TRUE(page_holds(
        "return document.querySelector('[role=\"menuitem\"][data-value=\"about\"]') !== null;", 10s))
        << page_text("return document.body.innerText;");
    driver_->run("document.querySelector('[role=\"menuitem\"][data-value=\"about\"]').click();");
    ASSERT_TRUE(page_holds(
        "return document.querySelector('[data-about-channel]')?.textContent.trim() === 'unstable';", 10s))
        << page_text("return document.querySelector('[data-about]')?.innerText ?? null;");

    // A resolved call gets the prefix 'answered ', so it cannot pass for the rejection text that
    // the toast is compared with below.
    const auto refused = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('check_for_update').then(v => done('answered ' + v), e => done(String(e)));)");
    ASSERT_TRUE(refused && refused->is_string());
    const auto native_text = refused->get<std::string>();
    ASSERT_FALSE(native_text.starts_with("answered")) << native_text;
    driver_->run(R"(Array.from(document.querySelectorAll('[data-about-update] button'))
        .find(b => b.textContent.trim() === 'Check for updates').click();)");
    // dump() makes a quoted, escaped script literal, so quotes or line breaks in the native text
    // cannot break the script.
    EXPECT_TRUE(page_holds(
        "return Array.from(document.querySelectorAll('[data-toast]')).some(t => t.textContent.includes(" +
            Json("Update failed: " + native_text).dump() + "));",
        20s))
        << native_text << " / "
        << page_text("return document.querySelector('[data-toasts]')?.innerText ?? null;");

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
