/*
 * Drives the real window through one signed-in session and checks the header from outside and
 * inside the page. The features are switched on before the start, then the tour that opens after
 * sign-in is closed so that the header can be clicked. Get help is judged by what gets appended to
 * the opened-addresses file, the tour by geometry read in the page. Closing the window must end
 * the program with 0.
 */
#include <gtest/gtest.h>

#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using Header = SignedInAppTest;

// The frame in the real window: the tour the first start leaves for after the sign-in, Get help through the
// desktop's browser, and the tour's hole over the header's settings button.
TEST_F(Header, GetHelpOpensTheDesktopBrowserAndTheTourHolesOverTheSettingsButton) {
    const auto features = http_request("POST", api_url("/__fake/features"),
                                       R"({"show_videos": true, "show_tour_guide": true})");
    ASSERT_TRUE(features && features->status == 200);
    start({}, core_env());
    // A fatal assertion inside a helper only returns from that helper; the wrapper ends the test
    // here as well.
    ASSERT_NO_FATAL_FAILURE(sign_in());

    // The tour the first start asked for comes by itself once signed in; it is closed here.

    ASSERT_TRUE(page_holds(R"(const popup = document.querySelector('[data-tour-popup]');
        if (!popup) return window.__tourSeen === true;
        window.__tourSeen = true;
        popup.querySelector('button[aria-label="Close"]').click();
        return false;)",
                           15s))
        << page_text("return document.body.innerText;");

    // Taken before the click, since the comparison below wants exactly the old content plus one
    // line.
    const auto before = read_file(opened_file_);
    ASSERT_TRUE(driver_->click("[data-frame=\"header\"] [data-user-menu] > button"));
    ASSERT_TRUE(page_holds("return document.querySelector('[data-value=\"get-help\"]') !== null;", 5s));
    ASSERT_TRUE(driver_->click("[data-value=\"get-help\"]"));
    EXPECT_TRUE(
        wait_until([&] { return read_file(opened_file_) == before + "https://discord.gg/corvane\n"; }, 10s))
        << read_file(opened_file_);

    ASSERT_TRUE(driver_->click("[data-frame=\"header\"] button[title=\"Help\"]"));
    // Polled until true: each round short of the wanted step clicks Next and returns false, so the
    // tour advances step by step. The polygon is flattened to x, y pairs, so its fourth point is
    // at indexes 6 and 7, and index 11 is the sixth point's y. Both sides are rounded to whole
    // pixels before comparing.
    const std::string hole = R"(
        const popup = document.querySelector('[data-tour-popup]');
        if (!popup) return false;
        if (popup.querySelector('h3')?.textContent.trim() !== 'Application settings') {
            Array.from(popup.querySelectorAll('button')).find(b => b.textContent.trim() === 'Next')?.click();
            return false;
        }
        const r = document.querySelector('[data-tour-anchor="global_settings"]').getBoundingClientRect();
        const clip = getComputedStyle(document.querySelector('[data-tour-backdrop]')).clipPath;
        const px = (v) => `${Math.round(v)}px`;
        const points = clip.match(/-?[\d.]+px/g)?.map((p) => px(parseFloat(p))) ?? [];
        // The polygon's fourth to sixth points are the element's corners (left, top), (right, top), (right, bottom).
        return points[6] === px(r.left) && points[7] === px(r.top) && points[8] === px(r.right) &&
            points[11] === px(r.bottom);)";
    EXPECT_TRUE(page_holds(hole, 10s)) << page_text(
        "return [getComputedStyle(document.querySelector('[data-tour-backdrop]')).clipPath, "
        "JSON.stringify(document.querySelector('[data-tour-anchor=\"global_settings\"]')?."
        "getBoundingClientRect())];");

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
