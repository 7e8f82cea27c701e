/*
 * Starts the local fakes under node and takes a driven application through its sign-in. SetUp
 * comes first, because it also installs the recording browser whose file ask_for_sign_in waits
 * for. An address then travels from step to step: the UI opens it in that browser, redirect_of
 * fetches it and picks out the Location header, and hand_over passes the resulting callback to a
 * second start of the application. The sign-in counts as done when the first window changes its
 * screen.
 */
#include "tests/support/signed_in_app.hpp"

#include <curl/curl.h>
#include <strings.h>

#include <csignal>

namespace corvane::apptest {

using namespace std::chrono_literals;

namespace {
constexpr const char* kNode = "/usr/bin/node";
}

std::string api_url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(kApiPort) + path;
}

std::string redirect_of(const std::string& url) {
    CURL* curl = curl_easy_init();
    std::string location;
    // curl calls this once per header line, with data that has no terminating null, hence the
    // explicit length. Returning anything but size * count would abort the transfer.
    auto header = +[](char* data, std::size_t size, std::size_t count, void* out) -> std::size_t {
        std::string line(data, size * count);
        const std::string name = "location:";
        // Header names are case-insensitive, so "Location:" and "location:" both match.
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
    // The star bypasses any proxy set in the environment, which could not reach this machine's
    // loopback fakes.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &location);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ignore);
    // Redirects are not followed, as curl does so only on request; the callback address has a
    // scheme for the application, not for HTTP.
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK ? location : "";
}

void SignedInAppTest::SetUp() {
    DrivenAppWithCoreTest::SetUp();
    // A skip inside the base SetUp returns only from that function, so this one has to stop by
    // itself.
    if (IsSkipped()) return;
    if (!fs::exists(kNode)) GTEST_SKIP() << "no node for the sign-in fakes";
    for (auto port : {kAuthPort, kApiPort, kReportsPort})
        if (!port_is_free(port)) GTEST_SKIP() << "port " << port << " is in use";
    fakes_.emplace(
        std::vector<std::string>{kNode, std::string(CORVANE_FAKES_DIR) + "/start.mjs", "--port-auth",
                                 std::to_string(kAuthPort), "--port-api", std::to_string(kApiPort),
                                 "--port-reports", std::to_string(kReportsPort), "--terms-accepted"},
        home_.environment(), home_.root() / "fakes.out", home_.root() / "fakes.err");
    // The fakes are ready once they print this line; the request below would otherwise race their
    // start.
    ASSERT_TRUE(wait_until(
        [&] { return read_file(home_.root() / "fakes.out").find("web API:") != std::string::npos; }, 15s))
        << read_file(home_.root() / "fakes.err");
    // The tour that the first start leaves for after the sign-in would lie over the pages under test; a test
    // of the tour switches it on again before it starts the window.
    const auto features = http_request("POST", api_url("/__fake/features"),
                                       R"({"show_videos": true, "show_tour_guide": false})");
    ASSERT_TRUE(features && features->status == 200) << (features ? features->body : "no answer");
    opened_file_ = install_recording_browser(home_);
}

void SignedInAppTest::TearDown() {
    // fakes_ is empty when SetUp skipped or failed before starting them.
    if (fakes_) fakes_->kill(SIGTERM);
    DrivenAppWithCoreTest::TearDown();
}

std::string SignedInAppTest::ask_for_sign_in() {
    if (!page_holds("return document.querySelector('[data-first-run]') !== null;", 40s)) {
        ADD_FAILURE() << "no first-run question: " << app_errors();
        return "";
    }
    driver_->run(R"(Array.from(document.querySelectorAll('[data-first-run] button'))
        .find(b => b.textContent.trim() === 'Continue').click();)");
    if (!page_holds("return document.querySelector('[data-screen=\"login\"]') !== null;", 20s)) {
        ADD_FAILURE() << "no login screen at " << page_text("return location.href;");
        return "";
    }
    // The provider button hands the service's address to the desktop's browser, which would sign in there.
    driver_->run("document.querySelector('[data-provider=\"google\"]').click();");
    // The recording browser makes its file before it writes the address: wait for the whole line.
    if (!wait_until([&] { return fs::exists(opened_file_) && read_file(opened_file_).ends_with('\n'); },
                    15s)) {
        ADD_FAILURE() << "nothing opened: "
                      << page_text(
                             "return document.querySelector('[data-login-message]')?.textContent ?? null;");
        return "";
    }
    auto authorize = read_file(opened_file_);
    // Strips the line end that the wait above relied on, leaving the bare address.
    authorize.erase(authorize.find_last_not_of('\n') + 1);
    return authorize;
}

std::optional<int> SignedInAppTest::hand_over(const std::string& url) {
    Child later({(bin_dir() / "CorvaneIX").string(), url}, home_.environment(), home_.root() / "later.out",
                home_.root() / "later.err");
    return later.wait(15s);
}

// A failed ASSERT returns from this function only, so a test that must not go on has to check for
// a fatal failure after the call.
void SignedInAppTest::sign_in() {
    const auto authorize = ask_for_sign_in();
    ASSERT_FALSE(authorize.empty());
    const auto callback = redirect_of(authorize);
    ASSERT_TRUE(callback.starts_with("corvane://auth/callback?code=")) << callback;
    ASSERT_EQ(hand_over(callback), 0) << read_file(home_.root() / "later.err");
    ASSERT_TRUE(signed_in_on_configuration_page()) << page_text("return document.body.innerText;");
}

bool SignedInAppTest::signed_in_on_configuration_page() {
    // Both conditions are needed: a page that is still blank has no login screen either.
    return page_holds(
        "return document.querySelector('[data-screen=\"login\"]') === null && "
        "document.querySelector('[data-layout=\"config\"]') !== null;",
        20s);
}

void SignedInAppTest::go(const std::string& path) {
    // dump() turns the path into a quoted and escaped string literal, so quotes or backslashes in
    // it cannot break the script.
    driver_->run("const link = document.createElement('a'); link.href = " + Json(path).dump() +
                 "; document.body.append(link); link.click(); link.remove();");
}

}  // namespace corvane::apptest
