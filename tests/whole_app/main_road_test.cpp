#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "tests/support/driven_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

constexpr const char* kDriver = kWebDriverBin;
constexpr std::uint16_t kAssetPort = 5173;
constexpr std::uint16_t kCorePort = 49111;
const std::string kCore = "http://127.0.0.1:" + std::to_string(kCorePort);

class MainRoad : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!fs::exists(kDriver)) GTEST_SKIP() << "no WebKitWebDriver";
        if (!port_is_free(kAssetPort) || !port_is_free(kCorePort))
            GTEST_SKIP() << "port 5173 or 49111 is in use";
    }

    void start(const std::vector<std::string>& core_env) {
        ASSERT_TRUE(start_driven_app(home_, {}, core_env, app_, driver_process_, driver_))
            << read_file(home_.root() / "app.err");
    }

    bool page_holds(const std::string& script, std::chrono::milliseconds timeout) {
        return apptest::page_holds(*driver_, script, timeout);
    }

    nlohmann::json journal() {
        auto answer = http_request("GET", kCore + "/__standin/journal");
        if (!answer || answer->status != 200) return nlohmann::json::array();
        return nlohmann::json::parse(answer->body, nullptr, false);
    }

    bool journal_has(const std::string& op, bool ws_in) {
        for (const auto& entry : journal()) {
            if (entry.value("op", "") == op && entry.value("ws_in", false) == ws_in) return true;
        }
        return false;
    }

    void TearDown() override {
        if (app_) app_->kill(SIGKILL);
        if (driver_process_) driver_process_->kill(SIGTERM);
        // A core left behind by a failed run must not hold the port for the next test.
        http_request("POST", kCore + "/shutdown");
    }

    TempHome home_;
    std::optional<Child> app_;
    std::optional<Child> driver_process_;
    std::optional<WebDriver> driver_;
};

TEST_F(MainRoad, TheWindowStartsTheCoreAnnouncesItselfOpensTheConfigurationAndStopsTheCoreOnClose) {
    const auto fixture = home_.root() / "fixture.json";
    std::ofstream(fixture) << R"({"settings":{"star_citizen":{"plays":false}}})";
    start({"STANDIN_CORE_TEST_CONTROL=1", "STANDIN_CORE_FIXTURE=" + fixture.string()});

    // No core answered at load, so the start page starts one on the product's port and waits for it.
    ASSERT_TRUE(wait_until([&] { return journal_has("client_ready", true); }, 40s))
        << read_file(home_.root() / "app.err");
    EXPECT_TRUE(journal_has("ping", false));

    // The first run asks for the languages once; continuing opens the current configuration.
    ASSERT_TRUE(page_holds("return document.querySelector('[data-first-run]') !== null;", 20s));
    driver_->run(R"(Array.from(document.querySelectorAll('[data-first-run] button'))
        .find(b => b.textContent.trim() === 'Continue').click();)");
    ASSERT_TRUE(page_holds("return location.pathname === '/configs/General';", 20s))
        << driver_->run("return location.href;").value_or(nullptr).dump();
    EXPECT_TRUE(journal_has("saveSettings", false));
    EXPECT_TRUE(journal_has("getConfigDirs", false));

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << read_file(home_.root() / "app.err");
    EXPECT_FALSE(http_request("GET", kCore + "/ping")) << "the core outlived the application";
}

}  // namespace
}  // namespace corvane::apptest
