#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <thread>

#include "tests/support/driven_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

class DrivenApp : public DrivenAppTest {
  protected:
    std::string url() {
        auto value = driver_->run("return location.href;");
        return value && value->is_string() ? value->get<std::string>() : "";
    }
};

TEST_F(DrivenApp, LoadsTheEmbeddedUiReachesTheBridgeAndExitsWhenClosed) {
    if (!port_is_free(kAssetPort)) GTEST_SKIP() << "port 5173 is in use";
    start();
    EXPECT_TRUE(std::regex_match(url(), std::regex(R"(http://localhost:5173/\?_cb=[1-9][0-9]*)"))) << url();
    ASSERT_TRUE(wait_until(
        [&] {
            auto loaded = driver_->run("return document.getElementById('prepaint-theme') !== null;");
            return loaded && *loaded == true;
        },
        20s));

    auto report = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('get_permissions').then(r => done(JSON.stringify(r)), e => done('failed: ' + e));)");
    ASSERT_TRUE(report);
    EXPECT_EQ(
        *report,
        R"({"platform_supported":false,"microphone":"granted","accessibility":"granted","screen_recording":"granted"})");
    auto unknown = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('Spawn_Core', {port: 1}).then(() => done('resolved'), e => done(e));)");
    EXPECT_EQ(unknown, Json("Command Spawn_Core not found"));
    auto version = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('plugin:app|version').then(done, e => done('failed: ' + e));)");
    EXPECT_EQ(version, Json("3.2.15"));

    // Pages of another origin are refused in the main frame before a request leaves, whether they
    // would answer or not.
    HelloServer other;
    for (const auto port : {other.port(), free_port()}) {
        driver_->run("location.href = 'http://127.0.0.1:" + std::to_string(port) + "/';");
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(url().starts_with("http://localhost:5173/")) << url();
    }
    EXPECT_EQ(other.served(), 0);

    driver_->run("localStorage.setItem('corvane-ix.kept', 'across starts');");

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(30s), 0) << app_errors();
    const auto state = Json::parse(
        read_file(home_.root() / "config/app.corvaneix.CorvaneIX/.window-state.json"), nullptr, false);
    ASSERT_TRUE(state.contains("main")) << state.dump();
    EXPECT_EQ(state["main"]["width"], 1400);
    EXPECT_EQ(state["main"]["height"], 1024);
    EXPECT_EQ(read_file(home_.root() / "config/CorvaneIX/update-channel"), "unstable");
    EXPECT_NE(read_file(home_.root() / "data/applications/app.corvaneix.CorvaneIX.desktop")
                  .find("MimeType=x-scheme-handler/corvane;\n"),
              std::string::npos);
    ASSERT_TRUE(wait_until([] { return port_is_free(kAssetPort); }, 5s));

    // The site data is kept in the application's data folder, so the next start still has it.
    start();
    ASSERT_TRUE(wait_until(
        [&] {
            auto kept = driver_->run("return localStorage.getItem('corvane-ix.kept');");
            return kept && *kept == "across starts";
        },
        20s));
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(30s), 0);
}

TEST_F(DrivenApp, ClosingTheWindowStopsARunningCoreFirst) {
    if (!port_is_free(kAssetPort)) GTEST_SKIP() << "port 5173 is in use";
    start();
    const auto core_port = free_port();
    const std::string ping = "http://127.0.0.1:" + std::to_string(core_port) + "/ping";
    auto spawned =
        driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('spawn_core', {port: )" +
                           std::to_string(core_port) + R"(}).then(done, e => done('failed: ' + e));)");
    ASSERT_EQ(spawned, Json(nullptr));
    ASSERT_TRUE(wait_until([&] { return http_request("GET", ping).has_value(); }, 20s));
    auto status = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('core_exit_status').then(done, e => done('failed: ' + e));)");
    EXPECT_EQ(status, Json(nullptr));

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
    EXPECT_FALSE(http_request("GET", ping)) << "the core outlived the application";
}

TEST_F(DrivenApp, ASecondStartsDeepLinkReachesThePageOfTheFirst) {
    if (!port_is_free(kAssetPort)) GTEST_SKIP() << "port 5173 is in use";
    start();
    driver_->run(R"(window.__links = [];
        window.__CORVANE_BRIDGE__.listen('deep-link://new-url', e => window.__links.push(e.payload));)");
    Child later({(bin_dir() / "CorvaneIX").string(), "corvane://auth/callback#code=1|2"}, home_.environment(),
                home_.root() / "later.out", home_.root() / "later.err");
    EXPECT_EQ(later.wait(15s), 0);
    Json links;
    EXPECT_TRUE(wait_until(
        [&] {
            links = driver_->run("return window.__links;").value_or(nullptr);
            return links.is_array() && !links.empty();
        },
        10s));
    EXPECT_EQ(links, Json::parse(R"([["corvane://auth/callback#code=1|2"]])"));
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(30s), 0);
}

TEST_F(DrivenApp, ShowsALocalErrorPageWithoutTheBridgeWhenThePortIsTaken) {
    PortHolder holder(kAssetPort);
    if (!holder.held()) GTEST_SKIP() << "port 5173 is in use";
    start();
    ASSERT_TRUE(wait_until(
        [&] {
            auto text = driver_->run("return document.body ? document.body.innerText : '';");
            return text &&
                   text->get<std::string>().find("could not start its local server") != std::string::npos;
        },
        20s));
    auto bridge = driver_->run("return typeof window.__CORVANE_BRIDGE__;");
    EXPECT_EQ(bridge, Json("undefined"));
    auto text = driver_->run("return document.body.innerText;");
    EXPECT_NE(text->get<std::string>().find("Address already in use"), std::string::npos) << text->dump();
    EXPECT_NE(read_file(home_.root() / "app.err").find("Unable to spawn server"), std::string::npos);
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(30s), 0);
}

// A link that opens a new window goes to the desktop's browser through the one rule for addresses that
// leave the program; any other address opens nothing, and the page stays where it is.
TEST_F(DrivenApp, ANewWindowLinkOpensInTheDesktopBrowserThroughTheLinkRule) {
    if (!port_is_free(kAssetPort)) GTEST_SKIP() << "port 5173 is in use";
    const auto opened = install_recording_browser(home_);
    start();
    ASSERT_TRUE(
        page_holds("return document.getElementById('prepaint-theme') !== null && !!document.body;", 20s));
    driver_->run(R"(for (const [id, href] of [['web', 'https://example.invalid/docs?a=1&b=2'],
                        ['mail', 'mailto:help@example.invalid'], ['phone', 'tel:+4930123456'],
                        ['file', 'file:///etc/passwd'], ['last', 'http://example.invalid/last']]) {
          const a = document.createElement('a');
          a.id = id; a.href = href; a.target = '_blank'; a.textContent = id;
          a.style = 'position:fixed;left:0;z-index:2147483647;font-size:32px;background:#fff;top:' +
                    (40 * document.querySelectorAll('a[target=_blank][style]').length) + 'px';
          document.body.append(a);
        })");
    auto recorded = [&](const std::string& line) {
        return wait_until([&] { return read_file(opened).find(line + "\n") != std::string::npos; }, 10s);
    };
    ASSERT_TRUE(driver_->click("#web"));
    EXPECT_TRUE(recorded("https://example.invalid/docs?a=1&b=2")) << read_file(opened);
    ASSERT_TRUE(driver_->click("#mail"));
    EXPECT_TRUE(recorded("mailto:help@example.invalid")) << read_file(opened);
    ASSERT_TRUE(driver_->click("#phone"));
    ASSERT_TRUE(driver_->click("#file"));
    ASSERT_TRUE(driver_->click("#last"));
    EXPECT_TRUE(recorded("http://example.invalid/last")) << read_file(opened);
    EXPECT_EQ(
        read_file(opened),
        "https://example.invalid/docs?a=1&b=2\nmailto:help@example.invalid\nhttp://example.invalid/last\n");
    EXPECT_TRUE(url().starts_with("http://localhost:5173/")) << url();
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

// The page's confirm() is the web view's own dialog and answers a boolean at once.
TEST_F(DrivenApp, ConfirmInTheWindowAnswersABoolean) {
    if (!port_is_free(kAssetPort)) GTEST_SKIP() << "port 5173 is in use";
    start();
    ASSERT_TRUE(page_holds("return document.getElementById('prepaint-theme') !== null;", 20s));
    for (const bool accept : {true, false}) {
        driver_->run("setTimeout(() => { window.__answer = confirm('Delete it?'); }, 0); return null;");
        std::optional<std::string> text;
        ASSERT_TRUE(wait_until([&] { return (text = driver_->alert_text()).has_value(); }, 10s));
        EXPECT_EQ(*text, "Delete it?");
        ASSERT_TRUE(accept ? driver_->accept_alert() : driver_->dismiss_alert());
        EXPECT_TRUE(
            page_holds(std::string("return window.__answer === ") + (accept ? "true;" : "false;"), 5s))
            << page_text("return String(window.__answer);");
    }
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
