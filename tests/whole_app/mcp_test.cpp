#include <gtest/gtest.h>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using McpServers = SignedInAppTest;

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The authorization page of an MCP server opens in the desktop's browser; the window stays on the editor and
// shows the outcome the core reports.
TEST_F(McpServers, AuthorizeHandsTheAddressToTheDesktopsBrowserAndTheWindowStays) {
    start({}, core_env());
    ASSERT_NO_FATAL_FAILURE(sign_in());
    const auto before = read_file(opened_file_);

    go("/configs/General/edit/Clippy?tab=mcp");
    ASSERT_TRUE(
        page_holds("return document.querySelector('[data-mcp-server=\"web-search\"]') !== null;", 20s))
        << page_text("return document.body.innerText;");
    // By script: the page may draw the row anew between finding and clicking it.
    ASSERT_TRUE(
        driver_->run("document.querySelector('[data-mcp-server=\"web-search\"] [role=\"button\"]').click(); "
                     "return true;"));
    ASSERT_TRUE(page_holds("return document.querySelector('[data-mcp-authorize]') !== null;", 5s));
    ASSERT_TRUE(driver_->run("document.querySelector('[data-mcp-authorize]').click(); return true;"));

    EXPECT_TRUE(wait_until(
        [&] {
            const auto opened = read_file(opened_file_);
            return opened.size() > before.size() && ends_with(opened, "/__standin/oauth/web-search\n");
        },
        10s))
        << read_file(opened_file_);
    EXPECT_TRUE(
        page_holds("return location.pathname === '/configs/General/edit/Clippy' && "
                   "document.querySelector('[data-mcp-oauth-state]')?.textContent.trim() === 'Authorized';",
                   10s))
        << page_text("return [location.href, document.querySelector('[data-mcp-server]')?.innerText];");

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
