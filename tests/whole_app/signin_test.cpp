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
    EXPECT_FALSE(page_holds("return localStorage.getItem('corvane.device_token') !== null;", 500ms));

    ASSERT_EQ(hand_over(callback), 0) << read_file(home_.root() / "later.err");

    ASSERT_TRUE(signed_in_on_configuration_page()) << page_text("return document.body.innerText;");
    EXPECT_TRUE(page_holds(
        "return JSON.parse(localStorage.getItem('corvane.device_token') ?? 'null')?.token?.length > 0;", 5s));
    EXPECT_TRUE(wait_until(
        [&] { return journal_has("save_secret", true) && journal_has("client_logged_in", true); }, 10s));
    // The code and the tokens stay out of what the application writes.
    const auto code = callback.substr(callback.find("code=") + 5);
    EXPECT_EQ(read_file(home_.root() / "app.err").find(code), std::string::npos);
    EXPECT_EQ(read_file(home_.root() / "app.out").find(code), std::string::npos);

    // Closing the window stops its core, so the next test finds the port free.
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
