// The avatar in the window: an upload through the editor's input cropped and saved, and a variant the core
// serves used from the studio. Both go through the web view's canvas, so its CORS handling and PNG export.
#include <gtest/gtest.h>

#include "platform/text/base64.hpp"
#include "tests/support/signed_in_app.hpp"

namespace corvane::apptest {
namespace {

using namespace std::chrono_literals;

using Avatar = SignedInAppTest;

// Clippy's avatar as the core stores it.
std::string stored_avatar() {
    auto answer = http_request("GET", core_url("/config/corvanes?config_name=General"));
    if (!answer) return "";
    auto files = Json::parse(answer->body, nullptr, false);
    if (!files.is_array()) return "";
    for (const auto& file : files)
        if (file.value("name", "") == "Clippy") return file.value("avatar", "");
    return "";
}

// Width and height from the IHDR of a PNG data URL; {0, 0} for anything else.
std::pair<unsigned, unsigned> png_size(const std::string& url) {
    const std::string prefix = "data:image/png;base64,";
    if (!url.starts_with(prefix)) return {0, 0};
    auto bytes = text::decode_base64(std::string_view(url).substr(prefix.size()));
    if (!bytes || bytes->size() < 24 || std::string(bytes->begin() + 12, bytes->begin() + 16) != "IHDR")
        return {0, 0};
    auto be32 = [&](size_t at) {
        return (unsigned{(*bytes)[at]} << 24) | (unsigned{(*bytes)[at + 1]} << 16) |
               (unsigned{(*bytes)[at + 2]} << 8) | unsigned{(*bytes)[at + 3]};
    };
    return {be32(16), be32(20)};
}

std::string avatar_after(const std::string& before) {
    std::string now;
    for (int i = 0; i < 100 && ((now = stored_avatar()).empty() || now == before); ++i)
        std::this_thread::sleep_for(100ms);
    return now;
}

TEST_F(Avatar, AnUploadCroppedInTheDialogAndAStudioVariantAreStoredAs512PixelPngs) {
    start({}, core_env());
    ASSERT_NO_FATAL_FAILURE(sign_in());
    go("/configs/General/edit/Clippy");
    ASSERT_TRUE(page_holds(
        "return document.querySelector('[data-page=\"editor\"][data-corvane=\"Clippy\"]') !== null;", 20s))
        << page_text("return location.href;");
    // A dialog still waiting from the sign-in (the terms) would come first in the queue.
    driver_->run("document.querySelector('[data-modal] button')?.click();");
    const std::string before = stored_avatar();

    // The picker as a user fills it, without the system's file dialog: a 1000 × 500 picture.
    driver_->run_async(R"(const done = arguments[arguments.length - 1];
        const canvas = Object.assign(document.createElement('canvas'), { width: 1000, height: 500 });
        const context = canvas.getContext('2d');
        context.fillStyle = '#d03030';
        context.fillRect(0, 0, 500, 500);
        context.fillStyle = '#3060d0';
        context.fillRect(500, 0, 500, 500);
        canvas.toBlob((blob) => {
            const files = new DataTransfer();
            files.items.add(new File([blob], 'wide.png', { type: 'image/png' }));
            const input = document.querySelector('[data-avatar-input]');
            input.files = files.files;
            input.dispatchEvent(new Event('change', { bubbles: true }));
            done(true);
        }, 'image/png');)");
    ASSERT_TRUE(
        page_holds("const image = document.querySelector('[data-testid=\"crop-avatar\"] img');"
                   "return !!image && image.complete && image.naturalWidth === 1000;",
                   10s))
        << page_text("return document.body.innerText;");
    // The dialog's own Save: the nearest one around its body.
    driver_->run(R"(let node = document.querySelector('[data-testid="crop-avatar"]');
        let save;
        while (node && !(save = [...node.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Save')))
            node = node.parentElement;
        save?.click();)");
    const std::string cropped = avatar_after(before);
    EXPECT_EQ(png_size(cropped), std::make_pair(512u, 512u)) << cropped.substr(0, 40);
    ASSERT_TRUE(page_holds("return !document.querySelector('[data-testid=\"crop-avatar\"]');", 5s));

    // The studio's newest variant is a picture the core serves from its own address.
    driver_->run("document.querySelector('[data-avatar-generate]').click();");
    ASSERT_TRUE(
        page_holds("return document.querySelector('[data-testid=\"variant-count\"]')?.textContent.trim() "
                   "=== '2 / 2';",
                   10s))
        << page_text("return document.body.innerText;");
    driver_->run("document.querySelector('button[title=\"Use as avatar\"]').click();");
    const std::string used = avatar_after(cropped);
    EXPECT_EQ(png_size(used), std::make_pair(512u, 512u)) << used.substr(0, 40);
    EXPECT_TRUE(journal_has("avatarFile", false));

    ASSERT_TRUE(driver_->close_window());
    EXPECT_EQ(app_->wait(40s), 0) << app_errors();
}

}  // namespace
}  // namespace corvane::apptest
