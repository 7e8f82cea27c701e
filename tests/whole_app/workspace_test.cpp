#include <gtest/gtest.h>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using Workspace = SignedInAppTest;

// Notes every path the page's router moves to, and every error the page does not catch.
constexpr const char* kWatchPage = R"(
    window.__paths = [location.pathname];
    window.__errors = [];
    for (const name of ['pushState', 'replaceState']) {
        const original = history[name].bind(history);
        history[name] = (state, title, url) => {
            original(state, title, url);
            window.__paths.push(location.pathname);
        };
    }
    window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
    window.addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason)));
)";

// Index of the first journal entry with that operation (and, when given, that configuration name) after
// `from`.
long find_call(const Json& journal, const std::string& op, const std::string& name, long from = 0) {
    for (long i = from; i < static_cast<long>(journal.size()); ++i) {
        const auto& e = journal[static_cast<std::size_t>(i)];
        if (e.value("op", "") != op) continue;
        const auto text = e.dump();
        if (name.empty() || text.find("\"" + name + "\"") != std::string::npos) return i;
    }
    return -1;
}

TEST_F(Workspace, CreatingAndSwitchingChannelsInTheWindowGoesThroughTheStartPageAndTheCoreInOrder) {
    start({}, core_env());
    ASSERT_NO_FATAL_FAILURE(sign_in());
    ASSERT_TRUE(page_holds("return document.querySelector('[data-config-row=\"General\"]') !== null;", 20s))
        << page_text("return document.body.innerText;");
    driver_->run(kWatchPage);

    // A new channel: the name field commits on Enter, then the page passes "/" and reopens the current one.
    ASSERT_TRUE(driver_->click("[data-action=\"add-config\"]"));
    ASSERT_TRUE(page_holds("return document.activeElement?.matches('[data-name-field]') === true;", 5s));
    driver_->run(R"(const field = document.activeElement;
        field.value = 'Work 2';
        field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));)");
    ASSERT_TRUE(
        page_holds("return document.querySelector('[data-config-row=\"Work 2\"]') !== null && "
                   "location.pathname === '/configs/General';",
                   20s))
        << page_text("return window.__paths;");
    EXPECT_TRUE(page_holds("return window.__paths.includes('/');", 1s))
        << page_text("return window.__paths;");

    // Switching loads it in the core and opens it.
    // A script's click: the row may be drawn anew while the start page hands over, which a WebDriver click
    // of an element found before would miss.
    driver_->run("document.querySelector('[data-config-row=\"Work 2\"] button').click();");
    ASSERT_TRUE(
        page_holds("return location.pathname === '/configs/Work%202' && "
                   "document.querySelector('[data-config-row=\"Work 2\"][data-current]') !== null;",
                   20s))
        << page_text("return window.__paths;");

    const Json journal = core_journal();
    const long created = find_call(journal, "createConfig", "Work 2");
    ASSERT_GE(created, 0);
    const long reread = find_call(journal, "getConfigDirs", "", created);
    const long loaded = find_call(journal, "loadConfig", "Work 2", created);
    const long opened = find_call(journal, "getConfig", "Work 2", loaded);
    EXPECT_GT(reread, created) << "the start page reads the channels again";
    EXPECT_GT(loaded, reread);
    EXPECT_GT(opened, loaded) << "the layout reads the channel once the core has loaded it";
    EXPECT_EQ(page_text("return window.__errors;"), "[]");

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
