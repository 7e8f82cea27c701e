#include <curl/curl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "tests/support/driven_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNode = "/usr/bin/node";
// The UI is built against the local fakes on these ports unless configured otherwise.
constexpr std::uint16_t kAuthPort = 54321;
constexpr std::uint16_t kApiPort = 54322;
// The local sinks of crash reports and usage events, which start.mjs starts beside them.
constexpr std::uint16_t kReportsPort = 54323;

// Where a GET answers to go next; empty when it does not redirect.
std::string redirect_of(const std::string& url) {
    CURL* curl = curl_easy_init();
    std::string location;
    auto header = +[](char* data, std::size_t size, std::size_t count, void* out) -> std::size_t {
        std::string line(data, size * count);
        const std::string name = "location:";
        if (line.size() > name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            auto value = line.substr(name.size());
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of("\r\n ") + 1);
            *static_cast<std::string*>(out) = value;
        }
        return size * count;
    };
    auto ignore =
        +[](char*, std::size_t size, std::size_t count, void*) -> std::size_t { return size * count; };
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &location);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ignore);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK ? location : "";
}

class SignIn : public DrivenAppWithCoreTest {
  protected:
    void SetUp() override {
        DrivenAppWithCoreTest::SetUp();
        if (IsSkipped()) return;
        if (!fs::exists(kNode)) GTEST_SKIP() << "no node for the sign-in fakes";
        for (auto port : {kAuthPort, kApiPort, kReportsPort})
            if (!port_is_free(port)) GTEST_SKIP() << "port " << port << " is in use";
        fakes_.emplace(
            std::vector<std::string>{kNode, std::string(CORVANE_FAKES_DIR) + "/start.mjs", "--port-auth",
                                     std::to_string(kAuthPort), "--port-api", std::to_string(kApiPort),
                                     "--port-reports", std::to_string(kReportsPort)},
            home_.environment(), home_.root() / "fakes.out", home_.root() / "fakes.err");
        ASSERT_TRUE(wait_until(
            [&] { return read_file(home_.root() / "fakes.out").find("web API:") != std::string::npos; }, 15s))
            << read_file(home_.root() / "fakes.err");
        opened_file_ = install_recording_browser(home_);
    }

    void TearDown() override {
        if (fakes_) fakes_->kill(SIGTERM);
        DrivenAppWithCoreTest::TearDown();
    }

    // Signs in from the login screen the way the desktop's browser and a later start do; `callback` is the
    // sign-in's return address.
    void sign_in(std::string& callback) {
        start({}, core_env());

        ASSERT_TRUE(page_holds("return document.querySelector('[data-first-run]') !== null;", 40s))
            << app_errors();
        driver_->run(R"(Array.from(document.querySelectorAll('[data-first-run] button'))
            .find(b => b.textContent.trim() === 'Continue').click();)");
        ASSERT_TRUE(page_holds("return document.querySelector('[data-screen=\"login\"]') !== null;", 20s))
            << page_text("return location.href;");

        // The provider button hands the service's address to the desktop's browser, which would sign in
        // there.
        driver_->run("document.querySelector('[data-provider=\"google\"]').click();");
        ASSERT_TRUE(wait_until([&] { return fs::exists(opened_file_); }, 15s))
            << page_text("return document.querySelector('[data-login-message]')?.textContent ?? null;");
        auto authorize = read_file(opened_file_);
        authorize.erase(authorize.find_last_not_of('\n') + 1);
        ASSERT_TRUE(
            authorize.starts_with("http://127.0.0.1:" + std::to_string(kAuthPort) + "/auth/v1/authorize?"))
            << authorize;
        callback = redirect_of(authorize);
        ASSERT_TRUE(callback.starts_with("corvane://auth/callback?code=")) << callback;
        EXPECT_FALSE(page_holds("return localStorage.getItem('corvane.device_token') !== null;", 500ms));

        Child later({(bin_dir() / "CorvaneIX").string(), callback}, home_.environment(),
                    home_.root() / "later.out", home_.root() / "later.err");
        ASSERT_EQ(later.wait(15s), 0) << read_file(home_.root() / "later.err");

        ASSERT_TRUE(
            page_holds("return document.querySelector('[data-screen=\"login\"]') === null && "
                       "document.querySelector('[data-layout=\"config\"]') !== null;",
                       20s))
            << page_text("return document.body.innerText;");
        EXPECT_TRUE(page_holds(
            "return JSON.parse(localStorage.getItem('corvane.device_token') ?? 'null')?.token?.length > 0;",
            5s));
        EXPECT_TRUE(wait_until(
            [&] { return journal_has("save_secret", true) && journal_has("client_logged_in", true); }, 10s));
    }

    std::optional<Child> fakes_;
    fs::path opened_file_;
};

TEST_F(SignIn, ALaterStartWithTheCallbackAddressCompletesTheSignInInTheRunningWindow) {
    std::string callback;
    ASSERT_NO_FATAL_FAILURE(sign_in(callback));
    // The code and the tokens stay out of what the application writes.
    const auto code = callback.substr(callback.find("code=") + 5);
    EXPECT_EQ(read_file(home_.root() / "app.err").find(code), std::string::npos);
    EXPECT_EQ(read_file(home_.root() / "app.out").find(code), std::string::npos);

    // Closing the window stops its core, so the next test finds the port free.
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

// The about panel of the signed-in window: the channel the native side resolved, and a check against the test
// build's release server, where nobody listens, fails with the native side's own text.
TEST_F(SignIn, TheAboutPanelShowsTheNativeChannelAndAFailedCheck) {
    std::string callback;
    ASSERT_NO_FATAL_FAILURE(sign_in(callback));
    driver_->run("document.querySelector('[data-user-menu] > button').click();");
    ASSERT_TRUE(page_holds(
        "return document.querySelector('[role=\"menuitem\"][data-value=\"about\"]') !== null;", 10s))
        << page_text("return document.body.innerText;");
    driver_->run("document.querySelector('[role=\"menuitem\"][data-value=\"about\"]').click();");
    ASSERT_TRUE(page_holds(
        "return document.querySelector('[data-about-channel]')?.textContent.trim() === 'unstable';", 10s))
        << page_text("return document.querySelector('[data-about]')?.innerText ?? null;");

    const auto refused = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('check_for_update').then(v => done('answered ' + v), e => done(String(e)));)");
    ASSERT_TRUE(refused && refused->is_string());
    const auto native_text = refused->get<std::string>();
    ASSERT_FALSE(native_text.starts_with("answered")) << native_text;
    driver_->run(R"(Array.from(document.querySelectorAll('[data-about-update] button'))
        .find(b => b.textContent.trim() === 'Check for updates').click();)");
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
