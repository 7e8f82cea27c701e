/*
 * Starts the real application, steers its window through a WebDriver-like driver, and compares
 * what the page sees with what is left outside it: exit codes, settings files, error output and
 * listening ports. Tests that need the page skip when its fixed port is already taken, because the
 * application cannot move to another one. They usually wait until the page is ready, act, close
 * the window and only then judge the exit code. Some start the application twice on the same home,
 * and wait for the port to be free in between.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/support/driven_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

class DrivenApp : public DrivenAppTest {
  protected:
    // Answers an empty string when the driver gives no string, so a caller's comparison fails with
    // a message instead of throwing.
    std::string url() {
        auto value = driver_->run("return location.href;");
        return value && value->is_string() ? value->get<std::string>() : "";
    }
};

TEST_F(DrivenApp, LoadsTheEmbeddedUiReachesTheBridgeAndExitsWhenClosed) {
    if (!port_is_free(kAssetPort)) GTEST_SKIP() << "port 5173 is in use";
    start();
    // The number after _cb must be positive without a leading zero: _cb=17 matches, _cb=0 does
    // not.
    EXPECT_TRUE(std::regex_match(url(), std::regex(R"(http://localhost:5173/\?_cb=[1-9][0-9]*)"))) << url();
    ASSERT_TRUE(wait_until(
        [&] {
            // No answer and false both count as not yet, so polling goes on while the page is
            // still loading.
            auto loaded = driver_->run("return document.getElementById('prepaint-theme') !== null;");
            return loaded && *loaded == true;
        },
        20s));

    // Both outcomes of the promise call done, the script's last argument; without the second
    // handler a rejection would leave the driver waiting until its timeout.
    auto report = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('get_permissions').then(r => done(JSON.stringify(r)), e => done('failed: ' + e));)");
    ASSERT_TRUE(report);
    // The report is compared as text, so the order of the keys matters as well as their values.
    EXPECT_EQ(
        *report,
        R"({"platform_supported":false,"microphone":"granted","accessibility":"granted","screen_recording":"granted"})");
    // The rejection is passed on unchanged, which also shows that the bridge rejects with a plain
    // string; a call that went through would answer 'resolved'.
    auto unknown = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('Spawn_Core', {port: 1}).then(() => done('resolved'), e => done(e));)");
    EXPECT_EQ(unknown, Json("Command Spawn_Core not found"));
    auto version = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('plugin:app|version').then(done, e => done('failed: ' + e));)");
    EXPECT_EQ(version, Json("3.2.15"));

    // Pages of another origin are refused in the main frame, whether they answer or not.
    HelloServer other;
    // The first port has a server that answers, the second has nobody listening. Staying on the
    // page is no event to wait for, hence the fixed pause before looking.
    for (const auto port : {other.port(), free_port()}) {
        driver_->run("location.href = 'http://127.0.0.1:" + std::to_string(port) + "/';");
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(url().starts_with("http://localhost:5173/")) << url();
    }
    // The request did arrive, so the first round shows a page being refused and not merely a
    // connection that failed.
    EXPECT_GE(other.served(), 1);

    driver_->run("localStorage.setItem('corvane-ix.kept', 'across starts');");

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(30s), 0) << app_errors();
    // With exceptions switched off, a missing or broken file parses to a discarded value, for
    // which contains() is false, so the next line fails the test cleanly. The file is read after
    // the exit, when nothing can still be writing it.
    const auto state = Json::parse(
        read_file(home_.root() / "config/app.corvaneix.CorvaneIX/.window-state.json"), nullptr, false);
    ASSERT_TRUE(state.contains("main")) << state.dump();
    EXPECT_EQ(state["main"]["width"], 1400);
    EXPECT_EQ(state["main"]["height"], 1024);
    EXPECT_EQ(read_file(home_.root() / "config/CorvaneIX/update-channel"), "unstable");
    EXPECT_NE(read_file(home_.root() / "data/applications/app.corvaneix.CorvaneIX.desktop")
                  .find("MimeType=x-scheme-handler/corvane;\n"),
              std::string::npos);
    // A second start while the port is still held would show the error page instead of the
    // interface.
    ASSERT_TRUE(wait_until([] { return port_is_free(kAssetPort); }, 5s));

    // The site data is kept in the application's data folder, so the next start still has it.
    start();
    ASSERT_TRUE(wait_until(
        [&] {
            // Storage belongs to an origin, so this stays null until the window has reached the
            // application's own page.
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
    // The answer is an address of the core, kept so that the core can still be asked directly
    // after the window and its page are gone.
    const auto spawned = spawn_core_through_the_page();
    ASSERT_TRUE(spawned);
    const std::string ping = *spawned;
    auto status = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('core_exit_status').then(done, e => done('failed: ' + e));)");
    // Null means there is no exit status yet; a failed call would arrive as a 'failed: ' text and
    // not match.
    EXPECT_EQ(status, Json(nullptr));

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
    // Asked only after the application has ended, so any answer would come from a core left
    // behind.
    EXPECT_FALSE(http_request("GET", ping)) << "the core outlived the application";
}

TEST_F(DrivenApp, ASecondStartsDeepLinkReachesThePageOfTheFirst) {
    if (!port_is_free(kAssetPort)) GTEST_SKIP() << "port 5173 is in use";
    start();
    // The listener must be in place before the later start, or the event could pass before anyone
    // notes it.
    driver_->run(R"(window.__links = [];
        window.__CORVANE_BRIDGE__.listen('deep-link://new-url', e => window.__links.push(e.payload));)");
    Child later({(bin_dir() / "CorvaneIX").string(), "corvane://auth/callback#code=1|2"}, home_.environment(),
                home_.root() / "later.out", home_.root() / "later.err");
    EXPECT_EQ(later.wait(15s), 0);
    Json links;
    EXPECT_TRUE(wait_until(
        [&] {
            // A missing answer becomes a JSON null, which is not an array, so polling simply
            // continues.
            links = driver_->run("return window.__links;").value_or(nullptr);
            return links.is_array() && !links.empty();
        },
        10s));
    // The outer array holds the events and the inner one the addresses of a single event. The
    // match therefore demands one event with one address, its '#' and '|' unchanged.
    EXPECT_EQ(links, Json::parse(R"([["corvane://auth/callback#code=1|2"]])"));
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(30s), 0);
}

TEST_F(DrivenApp, ShowsALocalErrorPageWithoutTheBridgeWhenThePortIsTaken) {
    // Holds the port until the test ends, so the application finds it taken for its whole run.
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
    // typeof turns a missing bridge into the text 'undefined'; a bare undefined would reach the
    // driver as null.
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
    // The links are fixed above everything else so that a real click hits them. Each is placed by
    // the number already there: web at 0px, mail at 40px, phone at 80px, file at 120px, last at
    // 160px.
    driver_->run(R"(for (const [id, href] of [['web', 'https://example.invalid/docs?a=1&b=2'],
                        ['mail', 'mailto:help@example.invalid'], ['phone', 'tel:+4930123456'],
                        ['file', 'file:///etc/passwd'], ['last', 'http://example.invalid/last']]) {
          const a = document.createElement('a');
          a.id = id; a.href = href; a.target = '_blank'; a.textContent = id;
          a.style = 'position:fixed;left:0;z-index:2147483647;font-size:32px;background:#fff;top:' +
                    (40 * document.querySelectorAll('a[target=_blank][style]').length) + 'px';
          document.body.append(a);
        })");
    // The line break is part of the search, so an address that is recorded with something more at
    // its end does not count.
    auto recorded = [&](const std::string& line) {
        return wait_until([&] { return read_file(opened).find(line + "\n") != std::string::npos; }, 10s);
    };
    ASSERT_TRUE(driver_->click("#web"));
    EXPECT_TRUE(recorded("https://example.invalid/docs?a=1&b=2")) << read_file(opened);
    ASSERT_TRUE(driver_->click("#mail"));
    EXPECT_TRUE(recorded("mailto:help@example.invalid")) << read_file(opened);
    // Nothing should be recorded for the phone and file links, and that cannot be waited for. The
    // last link serves as the marker: once it is recorded, the whole file is compared, and an
    // entry for either of them would show.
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
        // confirm() blocks the script that calls it, so it runs from a timer and the driver's own
        // call can return before the dialog opens.
        driver_->run("setTimeout(() => { window.__answer = confirm('Delete it?'); }, 0); return null;");
        std::optional<std::string> text;
        ASSERT_TRUE(wait_until([&] { return (text = driver_->alert_text()).has_value(); }, 10s));
        EXPECT_EQ(*text, "Delete it?");
        ASSERT_TRUE(accept ? driver_->accept_alert() : driver_->dismiss_alert());
        // The strict comparison accepts only a boolean. The answer left from the first round is
        // true, so the second round cannot pass on it while waiting for false.
        EXPECT_TRUE(
            page_holds(std::string("return window.__answer === ") + (accept ? "true;" : "false;"), 5s))
            << page_text("return String(window.__answer);");
    }
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

// The window loads "localhost", which is ::1 first: another local account listening there must not get
// the page's bridge, and once the application runs nobody can take that address any more.
TEST_F(DrivenApp, TheIpv6LoopbackIsHeldOrTheErrorPageShowsWithoutTheBridge) {
    {
        // The inner block bounds the squatter's life: the address is given up at its end, before
        // the second start needs it.
        PortHolder squatter(kAssetPort, "::1");
        if (!squatter.held()) GTEST_SKIP() << "[::1]:5173 cannot be taken here";
        start();
        ASSERT_TRUE(page_holds(
            "return !!document.body && document.body.innerText.includes('could not start its local server');",
            20s))
            << page_text("return location.href;");
        EXPECT_EQ(driver_->run("return typeof window.__CORVANE_BRIDGE__;"), Json("undefined"));
        EXPECT_NE(
            app_errors().find("Unable to spawn server: cannot listen on [::1]:5173: Address already in use"),
            std::string::npos)
            << app_errors();
        ASSERT_TRUE(driver_->close_window());
        EXPECT_EQ(app_->wait(30s), 0);
    }
    ASSERT_TRUE(wait_until([] { return port_is_free(kAssetPort); }, 5s));
    start();
    ASSERT_TRUE(page_holds("return !!window.__CORVANE_BRIDGE__;", 20s));
    // The temporary holder tries to take the address while the application runs; held() must be
    // false because the application has it already.
    EXPECT_FALSE(PortHolder(kAssetPort, "::1").held()) << "another program could answer the window on ::1";
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(30s), 0);
}

// Without IPv6 (here: a network namespace whose loopback has it switched off) the application still
// serves its page.
TEST_F(DrivenApp, AHostWithoutIpv6StillStarts) {
    if (::system("command -v unshare >/dev/null && command -v ip >/dev/null") != 0)
        GTEST_SKIP() << "no unshare or ip";
    const auto script = home_.root() / "no-ipv6.sh";
    // Takes the executable as $1 and the answer file as $2. Exit code 77 marks a host where IPv6
    // cannot be switched off. The loop tries for about 30 seconds (300 times 0.1); if nobody
    // listens by then, the connection after it fails and set -e ends the script. head keeps 15
    // bytes, exactly the length of "HTTP/1.1 200 OK". The application is ended by a signal, so its
    // own status is dropped with || true.
    std::ofstream(script) << R"(set -e
ip link set lo up
echo 1 > /proc/sys/net/ipv6/conf/lo/disable_ipv6 || exit 77
"$1" & app=$!
for i in $(seq 300); do
  if (exec 3<>/dev/tcp/127.0.0.1/5173) 2>/dev/null; then break; fi
  sleep 0.1
done
exec 3<>/dev/tcp/127.0.0.1/5173
printf 'GET / HTTP/1.1\r\nHost: localhost:5173\r\nConnection: close\r\n\r\n' >&3
head -c 15 <&3 > "$2"
kill -TERM $app
wait $app || true
)";
    // Root may create a network namespace directly; other users need -r, which maps them to root
    // in a user namespace of their own.
    const bool root = ::geteuid() == 0;
    std::vector<std::string> argv = {"/usr/bin/unshare",
                                     root ? "-n" : "-rn",
                                     "/bin/bash",
                                     script.string(),
                                     (bin_dir() / "CorvaneIX").string(),
                                     (home_.root() / "answer.txt").string()};
    Child app(argv, home_.environment(), home_.root() / "app.out", home_.root() / "app.err");
    const auto code = app.wait(60s);
    const auto errors = read_file(home_.root() / "app.err");
    // Only the script's own mark and a failure of unshare itself lead to a skip. Any other
    // failure, a timeout included, goes on to the checks below.
    if (code == 77 || (code != 0 && errors.starts_with("unshare:")))
        GTEST_SKIP() << "no network namespace of our own here: " << errors;
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(read_file(home_.root() / "answer.txt"), "HTTP/1.1 200 OK");
    EXPECT_EQ(errors.find("Unable to spawn server"), std::string::npos) << errors;
}

// Neither a page sent to about:blank nor any frame strands the window or reaches the bridge's handler.
TEST_F(DrivenApp, AboutBlankStrandsNothingAndNoFrameReachesTheMessageHandler) {
    if (!port_is_free(kAssetPort)) GTEST_SKIP() << "port 5173 is in use";
    start();
    ASSERT_TRUE(page_holds("return !!window.__CORVANE_BRIDGE__ && !!document.body;", 20s));
    driver_->run("location.href = 'about:blank';");
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(url().starts_with("http://localhost:5173/")) << url();

    // The handler is not in the page's world at all: the page reaches it only through the bridge.
    const std::string handler =
        "return typeof (window.webkit && window.webkit.messageHandlers && "
        "window.webkit.messageHandlers.corvane);";
    // The && chain stops at the first missing object, so the script answers 'undefined' instead of
    // throwing.
    EXPECT_EQ(driver_->run(handler), Json("undefined"));
    HelloServer other;
    driver_->run("const f = document.createElement('iframe'); f.id = 'other'; f.src = 'http://127.0.0.1:" +
                 std::to_string(other.port()) + "/'; document.body.append(f);");
    ASSERT_TRUE(wait_until([&] { return other.served() >= 1; }, 10s));
    ASSERT_TRUE(driver_->switch_to_frame("#other"));
    // The frame's own text is awaited first; on a frame still empty, the two checks that follow
    // would prove nothing about the other origin.
    EXPECT_TRUE(page_holds("return !!document.body && document.body.innerText === 'other origin';", 10s));
    EXPECT_EQ(driver_->run(handler), Json("undefined"));
    EXPECT_EQ(driver_->run("return typeof window.__CORVANE_BRIDGE__;"), Json("undefined"));
    // Scripts run in the chosen frame, so without this the call below would look for the bridge in
    // the wrong place.
    ASSERT_TRUE(driver_->switch_to_top_frame());
    auto report = driver_->run_async(R"(const done = arguments[arguments.length - 1];
        window.__CORVANE_BRIDGE__.invoke('plugin:app|version').then(done, e => done('failed: ' + e));)");
    EXPECT_EQ(report, Json("3.2.15"));
    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(30s), 0) << app_errors();
}

// A folder where a settings file is expected, and a link in place of one the application writes,
// neither stop the application nor leave its core running at close; a link's target is left alone.
TEST_F(DrivenApp, UserFilesThatAreNotWhatTheySeemAreReportedAndLeftAlone) {
    if (!port_is_free(kAssetPort)) GTEST_SKIP() << "port 5173 is in use";
    const auto config = home_.root() / "config";
    // These calls create folders under the names of two settings files, so that reading them as
    // files fails with "Is a directory".
    fs::create_directories(config / "app.corvaneix.CorvaneIX/.window-state.json");
    fs::create_directories(config / "mimeapps.list");
    fs::create_directories(config / "CorvaneIX");
    std::ofstream(home_.root() / "notes.txt") << "someone's notes";
    // The link needs its parent folder, made above, and points to a file whose text is compared at
    // the end.
    fs::create_symlink(home_.root() / "notes.txt", config / "CorvaneIX/update-channel");
    start();
    ASSERT_TRUE(page_holds("return !!window.__CORVANE_BRIDGE__;", 20s));
    // A running core is part of the case: the file errors must not keep the close from stopping
    // it.
    const auto spawned = spawn_core_through_the_page();
    ASSERT_TRUE(spawned);
    const std::string ping = *spawned;

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
    EXPECT_FALSE(http_request("GET", ping)) << "the core outlived the application";
    const auto errors = app_errors();
    const std::string unreadable =
        (config / "app.corvaneix.CorvaneIX/.window-state.json").string() + ": Is a directory";
    EXPECT_NE(errors.find("Failed to read the window state: " + unreadable + "\n"), std::string::npos)
        << errors;
    // The second search starts one character after the first match, so it finds only a repeated
    // message. That the message appears at all is settled by the check before.
    EXPECT_EQ(
        errors.find("Failed to read the window state", errors.find("Failed to read the window state") + 1),
        std::string::npos)
        << "told more than once\n"
        << errors;
    EXPECT_NE(errors.find("Failed to register deep link scheme: " + (config / "mimeapps.list").string() +
                          ": Is a directory"),
              std::string::npos)
        << errors;
    EXPECT_EQ(read_file(home_.root() / "notes.txt"), "someone's notes");
    // is_symlink looks at the entry itself and not at its target: the link must have been replaced
    // by a file of the application's own, not written through.
    EXPECT_FALSE(fs::is_symlink(config / "CorvaneIX/update-channel"));
    EXPECT_EQ(read_file(config / "CorvaneIX/update-channel"), "unstable");
}

}  // namespace
}  // namespace corvane::apptest
