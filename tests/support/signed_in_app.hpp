#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/driven_app.hpp"

namespace corvane::apptest {

// The UI is built against the local fakes on these ports unless configured otherwise.
inline constexpr std::uint16_t kAuthPort = 54321;
inline constexpr std::uint16_t kApiPort = 54322;
// The local sinks of crash reports and usage events, which start beside the fakes.
inline constexpr std::uint16_t kReportsPort = 54323;
// An address of the web API fake (its control routes among them).
std::string api_url(const std::string& path);

// Where a GET answers to go next; empty when it does not redirect.
std::string redirect_of(const std::string& url);

// A driven application beside the sign-in and web API fakes on the build's addresses (new accounts have
// accepted the current terms) and a desktop browser that only records what it is asked to open.
class SignedInAppTest : public DrivenAppWithCoreTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Answers the first-run question, waits for the login screen and presses its Google button; answers
    // the address the desktop browser was asked to open (empty, with a failure, when none came).
    std::string ask_for_sign_in();
    // Hands an address to the running window as a later start of the application does; its exit code.
    std::optional<int> hand_over(const std::string& url);
    // The whole sign-in of the started window (the browser's part played here), up to the configuration page.
    void sign_in();
    // Whether the login screen has given way to the configuration page (waits a while).
    bool signed_in_on_configuration_page();
    // Navigates inside the running UI (its router, no new page load).
    void go(const std::string& path);

    std::optional<Child> fakes_;
    fs::path opened_file_;
};

}  // namespace corvane::apptest
