#pragma once
// Whole-application tests whose window is signed in through the local fakes of the sign-in service and the
// web API, the way a user signs in: the provider's page in the desktop browser, then the return address
// handed to a later start of the application.
#include <optional>
#include <string>

#include "tests/support/driven_app.hpp"

namespace corvane::apptest {

class SignedInAppTest : public DrivenAppWithCoreTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the window with its stand-in core, answers the first run and waits for the login screen.
    void reach_login();
    // Clicks the Google button; answers the address the desktop browser was asked to open.
    std::string provider_address();
    // Hands the sign-in's return address to a later start of the application.
    void hand_over(const std::string& callback);
    // All of the above; afterwards the window shows the configuration layout.
    void sign_in();

    std::optional<Child> fakes_;
    fs::path opened_file_;
};

// Where a GET answers to go next; empty when it does not redirect.
std::string redirect_of(const std::string& url);

}  // namespace corvane::apptest
