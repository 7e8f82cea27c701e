/*
 * Checks which failures install_update retries, how long it waits in between and what it logs for
 * each try. Served sets up a valid manifest and signature, so a test only scripts how the package
 * path answers. The waits appear as log entries, and the on_wait hook lets a test change the
 * server between two tries. Most tests compare the log without progress events, because their
 * number depends on timing.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/updater/harness.hpp"
#include "tests/updater/signing.hpp"
#include "tests/updater/test_tools.hpp"

namespace corvane::updater::testing {
namespace {

using namespace std::chrono_literals;

const SodiumKey& key() {
    static const SodiumKey k = make_sodium_key();
    return k;
}

// A signed script package of some size, so that it arrives in several chunks.
const std::string& package() {
    // The script exits before the padding, so the shell does not reach it. The 200,018 bytes take
    // at least four 64 KiB writes.
    static const std::string p = "#!/bin/sh\nexit 0\n" + std::string(200'000, '#') + "\n";
    return p;
}

struct Served {
    Harness h;
    // The signature always covers package(), whatever the replies contain, so a reply meant to
    // install has to carry exactly that body.
    explicit Served(std::vector<Reply> package_replies, bool listening = true)
        : h(key().public_key_file(), listening) {
        h.serve_manifest("3.2.16", "/pkg", sodium_signature_file(key(), package(), SigForm::prehashed));
        h.server.script("/pkg", std::move(package_replies));
    }
};

std::string status_text(int code, std::string_view reason) {
    return fmt::format("`Download request failed with status: {} {}`", code, reason);
}
// Attempts count from 1. The last failed try gets no such line; it is reported through failure()
// instead.
std::string retry_line(int attempt, const std::string& text) {
    return fmt::format("err: Update request failed (try {} of 3): {}", attempt, text);
}
const std::string kDownloading = "event update-downloading \"3.2.16\"";
const std::string kInstalled[] = {"event update-installing \"3.2.16\"", "before_exit", "exit 0"};

// The two entries that end a failed call, with the same text plain and as JSON.
std::vector<std::string> failure(const std::string& text) {
    return {"err: Failed to install update: " + text, "event update-failed " + Json(text).dump()};
}

// Takes vectors and plain arrays alike through std::begin and std::end, and appends them in
// argument order.
template <typename... Parts>
std::vector<std::string> concat(const Parts&... parts) {
    std::vector<std::string> out;
    (out.insert(out.end(), std::begin(parts), std::end(parts)), ...);
    return out;
}

TEST(InstallRetries, DownloadStatusTable) {
    Reply ok{.body = package()};
    // As the last reply repeats, a script with just this one answers all three tries with 503.
    Reply e503{.status = 503, .body = "busy"};
    auto t503 = status_text(503, "Service Unavailable");
    // The server sends its own phrase with 599, yet this text is expected: the message is built
    // from the code and not from what the server wrote.
    auto t599 = status_text(599, "<unknown status code>");
    struct Case {
        std::string name;
        std::vector<Reply> replies;
        std::vector<std::string> log;
    };
    // The waits double, 2000 ms and then 4000 ms, and "update-downloading" is emitted again for
    // each try. A 404 ends the call after one try.
    std::vector<Case> cases = {
        {"503 twice then 200",
         {e503, e503, ok},
         concat(std::vector{kDownloading, retry_line(1, t503), std::string("wait 2000"), kDownloading,
                            retry_line(2, t503), std::string("wait 4000"), kDownloading},
                kInstalled)},
        {"503 three times",
         {e503},
         concat(std::vector{kDownloading, retry_line(1, t503), std::string("wait 2000"), kDownloading,
                            retry_line(2, t503), std::string("wait 4000"), kDownloading},
                failure(t503))},
        {"404 is final",
         {Reply{.status = 404}},
         concat(std::vector{kDownloading}, failure(status_text(404, "Not Found")))},
        {"599 without a phrase is retried",
         {Reply{.status = 599, .reason = "Whatever"}, ok},
         concat(std::vector{kDownloading, retry_line(1, t599), std::string("wait 2000"), kDownloading},
                kInstalled)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Served s(c.replies);
        (void)install_update(s.h.ctx);
        EXPECT_EQ(s.h.log_without_progress(), c.log);
    }
}

TEST(InstallRetries, CheckRefusedOnceThenServed) {
    Served s({Reply{.body = package()}}, /*listening=*/false);
    // The port is bound but refuses connections until the first wait, so the first check fails and
    // the second gets through.
    s.h.on_wait = [&] { s.h.server.listen(); };
    ASSERT_TRUE(install_update(s.h.ctx));
    auto log = s.h.log_without_progress();
    ASSERT_GE(log.size(), 3u);
    // The end of the message comes from the transport and may vary, so only the part up to the URL
    // is compared.
    EXPECT_TRUE(log[0].starts_with(
        retry_line(1, "error sending request for url (" + s.h.server.url("/unstable/latest.json") + "): ")))
        << log[0];
    EXPECT_EQ(std::vector(log.begin() + 1, log.end()),
              concat(std::vector{std::string("wait 2000"), kDownloading}, kInstalled));
}

// These answers are final: one request, no wait and no "update-downloading" entry. A 503 for the
// manifest ends the call, whereas a 503 for the package is retried.
TEST(InstallRetries, CheckOutcomesThatEndTheCall) {
    struct Case {
        std::string name;
        Reply manifest;
        std::string text;
    };
    for (const auto& c : std::vector<Case>{
             {"nothing newer", Reply{.body = R"({"version":"3.2.15","url":"https://x/p","signature":"s"})"},
              "No update available"},
             {"204", Reply{.status = 204, .send_content_length = false}, "No update available"},
             {"manifest status is not retried", Reply{.status = 503},
              "Could not fetch a valid release JSON from the remote"}}) {
        SCOPED_TRACE(c.name);
        Harness h(key().public_key_file());
        h.server.script("/unstable/latest.json", {c.manifest});
        auto result = install_update(h.ctx);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.text);
        EXPECT_EQ(h.log(), failure(c.text));
        EXPECT_EQ(h.server.requests().size(), 1u);
    }
}

TEST(InstallRetries, ARetryRestartsProgressAtZero) {
    // The first attempt trickles in for a while, then the connection breaks.
    Reply trickle{.body = package(), .stop_after = 120'000, .chunk = 8'000, .chunk_delay = 60ms};
    // 120,000 bytes in pieces of 8,000 make 15 chunks with 60 ms between them, over 800 ms in all.
    // That passes the half second needed for a progress event before the connection breaks.
    Served s({trickle, Reply{.body = package()}});
    ASSERT_TRUE(install_update(s.h.ctx));

    std::vector<std::vector<Json>> attempts;
    for (auto& e : s.h.log()) {
        // Each "update-downloading" entry opens a new group, and the progress after it belongs to
        // that try. The prefix cut off below is 22 characters long.
        if (e == kDownloading)
            attempts.emplace_back();
        else if (e.starts_with("event update-progress "))
            attempts.back().push_back(Json::parse(e.substr(22)));
    }
    ASSERT_EQ(attempts.size(), 2u);
    ASSERT_FALSE(attempts[0].empty());
    // The server stops after 120,000 bytes, so the first try cannot report more.
    EXPECT_LT(attempts[0].back()["downloaded"], 120'001);
    ASSERT_FALSE(attempts[1].empty());
    // Ending at exactly the package size shows that the bytes of the first try were not added to
    // the second.
    EXPECT_EQ(attempts[1].back()["downloaded"], package().size());
    EXPECT_EQ(attempts[1].back()["percent"], 100);
    EXPECT_TRUE(s.h.log_without_progress()[1].starts_with(
        "err: Update request failed (try 1 of 3): error sending request"));
}

TEST(InstallRetries, BrokenTransfers) {
    std::string redirect_http = "http://127.0.0.1:1/pkg";
    struct Case {
        std::string name;
        std::vector<Reply> replies;
        std::string text_contains;  // of the final failure; empty: installs
        std::size_t attempts;
    };
    // With stall_after = 0 the server sends the headers and no body at all. All three cases fail
    // on each try and so use up the three attempts.
    std::vector<Case> cases = {
        {"stalled server is abandoned", {Reply{.body = package(), .stall_after = 0}}, "too slow", 3},
        {"truncated body", {Reply{.body = package(), .stop_after = 5000}}, "transfer closed", 3},
        {"redirect to http is refused",
         {Reply{.status = 302, .headers = {{"Location", redirect_http}}}},
         "http",
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Served s(c.replies);
        // Shortened so that each stalled try is given up after about a second.
        s.h.ctx.transport.low_speed_time = std::chrono::seconds(1);
        auto result = install_update(s.h.ctx);
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().find(c.text_contains), std::string::npos) << result.error();
        auto log = s.h.log_without_progress();
        EXPECT_EQ(std::count(log.begin(), log.end(), kDownloading), static_cast<long>(c.attempts));
        // The hook must not run for a package that did not arrive whole.
        EXPECT_EQ(std::count(log.begin(), log.end(), "before_exit"), 0);
    }
}

TEST(InstallRetries, RedirectToHttpsIsFollowed) {
    Served s({Reply{.status = 302}});
    // The Location header needs the server's port, which is known once Served exists, so /pkg is
    // scripted again here and replaces the first list.
    s.h.server.script("/pkg", {Reply{.status = 302, .headers = {{"Location", s.h.server.url("/moved")}}}});
    s.h.server.script("/moved", {Reply{.body = package()}});
    ASSERT_TRUE(install_update(s.h.ctx));
    EXPECT_EQ(s.h.log_without_progress().back(), "exit 0");
}

// Tried with and without Content-Length, since the limit has to hold both for an announced size
// and for bytes counted on arrival. The package is about twice the limit.
TEST(InstallRetries, PackageSizeIsCapped) {
    for (bool with_length : {true, false}) {
        SCOPED_TRACE(with_length ? "announced" : "unannounced");
        Served s({Reply{.body = package(), .send_content_length = with_length}});
        s.h.ctx.transport.max_package_bytes = 100'000;
        auto result = install_update(s.h.ctx);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(),
                  fmt::format("the answer of {} exceeds the limit of 100000 bytes", s.h.server.url("/pkg")));
        auto log = s.h.log_without_progress();
        // A single download entry shows that exceeding the limit is not retried.
        EXPECT_EQ(std::count(log.begin(), log.end(), kDownloading), 1);
    }
}

TEST(InstallRetries, UnannouncedLengthGivesNullTotals) {
    // 200,018 bytes in pieces of 20,000 make 11 chunks, the last one about 600 ms after the first.
    // Without a known total the half-second rule alone triggers events, so the transfer has to
    // last longer than that.
    Served s({Reply{.body = package(), .send_content_length = false, .chunk = 20'000, .chunk_delay = 60ms}});
    ASSERT_TRUE(install_update(s.h.ctx));
    auto progress = s.h.progress();
    ASSERT_FALSE(progress.empty());
    for (auto& p : progress) {
        EXPECT_TRUE(p["total"].is_null());
        EXPECT_TRUE(p["percent"].is_null());
        EXPECT_TRUE(p["bytesPerSecond"].is_number_unsigned());
    }
}

}  // namespace
}  // namespace corvane::updater::testing
