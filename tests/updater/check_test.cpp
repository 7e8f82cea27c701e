/*
 * Runs check_for_update, startup_update_check and get_update_status against a scripted local
 * server. Each test or table row builds its own Harness, which fixes the running version at 3.2.15
 * and the channel at unstable, scripts the replies for the manifest path and then runs the check.
 * The outcome is compared in several places: the returned value, the ordered log, and the recorded
 * pending version and last error. Messages are matched as text, so rewording one breaks these
 * tests.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/updater/harness.hpp"
#include "tests/updater/signing.hpp"
#include "tests/updater/test_tools.hpp"

namespace corvane::updater::testing {
namespace {

std::string key_file() {
    // The key is generated on the first call and shared by the later harnesses, so the table does
    // not make a new pair for each row.
    static const std::string key = make_sodium_key().public_key_file();
    return key;
}

Json platform_entry() {
    return {{"url", "https://127.0.0.1/p"}, {"signature", "c2ln"}};
}
Json with_platform(Json manifest) {
    // Replaces any "platforms" already in the manifest; the argument is a copy, so the caller's
    // value stays as it was.
    manifest["platforms"] = {{"linux-x86_64", platform_entry()}};
    return manifest;
}

// Encodes three outcomes in two optionals: error set means the check fails, version set means an
// update is found, and neither means a successful check without an update. The loop looks at error
// first, so a row should set at most one of them.
struct ManifestCase {
    std::string name;
    Reply reply;
    std::optional<std::string> version;  // answer on success
    std::optional<std::string> error;    // answer on failure (prefix when error_prefix)
    bool error_prefix = false;
};

TEST(UpdateCheck, ManifestTable) {
    // Versions compare with the running 3.2.15 by semantic order: 3.2.15-rc.1 sorts below it and
    // gives no update, while 3.2.16-beta.1 sorts above it and does. The platform matters only for
    // a newer version: with only a Windows entry, 3.2.16 is an error but 3.0.0 is simply no
    // update. Without a "platforms" object the url and signature are taken from the top level, and
    // each of them is required.
    std::vector<ManifestCase> cases = {
        {"204 means no update", Reply{.status = 204, .send_content_length = false}, {}, {}},
        {"newer", Reply{.body = with_platform({{"version", "3.2.16"}}).dump()}, "3.2.16", {}},
        {"leading v dropped", Reply{.body = with_platform({{"version", "vv3.2.16"}}).dump()}, "3.2.16", {}},
        {"name instead of version", Reply{.body = with_platform({{"name", "3.3.0"}}).dump()}, "3.3.0", {}},
        {"older", Reply{.body = with_platform({{"version", "3.2.14"}}).dump()}, {}, {}},
        {"equal", Reply{.body = with_platform({{"version", "3.2.15"}}).dump()}, {}, {}},
        {"pre-release of the running version",
         Reply{.body = with_platform({{"version", "3.2.15-rc.1"}}).dump()},
         {},
         {}},
        {"pre-release of the next version",
         Reply{.body = with_platform({{"version", "3.2.16-beta.1"}}).dump()},
         "3.2.16-beta.1",
         {}},
        {"newer without our platform",
         Reply{.body =
                   Json{{"version", "3.2.16"}, {"platforms", {{"windows-x86_64", platform_entry()}}}}.dump()},
         {},
         "the platform `linux-x86_64` was not found on the response `platforms` object"},
        {"older without our platform",
         Reply{.body =
                   Json{{"version", "3.0.0"}, {"platforms", {{"windows-x86_64", platform_entry()}}}}.dump()},
         {},
         {}},
        {"top-level url and signature",
         Reply{.body =
                   Json{{"version", "4.0.0"}, {"url", "https://127.0.0.1/p"}, {"signature", "c2ln"}}.dump()},
         "4.0.0",
         {}},
        {"top-level url missing",
         Reply{.body = Json{{"version", "4.0.0"}, {"signature", "c2ln"}}.dump()},
         {},
         "the `url` field was not set on the updater response"},
        {"top-level signature missing",
         Reply{.body = Json{{"version", "4.0.0"}, {"url", "https://x/p"}}.dump()},
         {},
         "the `signature` field was not set on the updater response"},
        {"bad pub_date",
         Reply{.body = with_platform({{"version", "3.2.16"}, {"pub_date", "yesterday"}}).dump()},
         {},
         "invalid value for `pub_date`: yesterday"},
        {"good pub_date with offset",
         Reply{
             .body =
                 with_platform({{"version", "3.2.16"}, {"pub_date", "2026-02-28T23:59:59.5+01:00"}}).dump()},
         "3.2.16",
         {}},
        {"not JSON", Reply{.body = "<html>oops</html>"}, {}, "[json.exception.parse_error", true},
        {"no version", Reply{.body = with_platform({{"notes", "x"}}).dump()}, {}, "missing field `version`"},
        {"404",
         Reply{.status = 404, .body = "nope"},
         {},
         "Could not fetch a valid release JSON from the remote"},
        {"500", Reply{.status = 500}, {}, "Could not fetch a valid release JSON from the remote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness keeps the pending version, last error and log of one row out of the
        // next.
        Harness h(key_file());
        h.server.script("/unstable/latest.json", {c.reply});
        auto result = check_for_update(h.ctx);
        auto log = h.log();
        if (c.error) {
            ASSERT_FALSE(result.has_value());
            // The JSON library adds the position and details of the parse error to its message, so
            // only the start is fixed here.
            if (c.error_prefix)
                EXPECT_TRUE(result.error().starts_with(*c.error)) << result.error();
            else
                EXPECT_EQ(result.error(), *c.error);
            // Comparing the whole log also proves that a failed check sends no update-available
            // event.
            EXPECT_EQ(log, std::vector<std::string>{"err: Update check failed on channel unstable: " +
                                                    result.error()});
            EXPECT_EQ(h.pending.get(), std::nullopt);
            EXPECT_EQ(h.last_error.get(), result.error());
        } else if (c.version) {
            ASSERT_TRUE(result.has_value()) << result.error();
            // The result is an optional inside an expected: the outer layer says that the check
            // worked, the inner one whether it found a version.
            EXPECT_EQ(*result, c.version);
            // The order counts: the line is printed before the event is sent.
            EXPECT_EQ(log,
                      (std::vector<std::string>{
                          fmt::format("out: Update available: 3.2.15 -> {} (channel: unstable)", *c.version),
                          fmt::format("event update-available \"{}\"", *c.version)}));
            EXPECT_EQ(h.pending.get(), c.version);
            EXPECT_EQ(h.last_error.get(), std::nullopt);
        } else {
            ASSERT_TRUE(result.has_value()) << result.error();
            EXPECT_EQ(*result, std::nullopt);
            EXPECT_EQ(log, std::vector<std::string>{"out: No update available (channel: unstable)"});
        }
        auto seen = h.server.requests();
        // Exactly one request per row, the 404 and 500 replies included, so a failed check is not
        // retried.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].accept, "application/json");
        EXPECT_EQ(seen[0].user_agent, kUserAgent);
    }
}

TEST(UpdateCheck, StatusFollowsTheLastRecordedCheck) {
    Harness h(key_file());
    // Before the first check there is neither a version nor an error, but the channel is already
    // reported.
    EXPECT_EQ(get_update_status(h.ctx), R"({"channel":"unstable","available":null,"error":null})");

    // The replies are used in this order, one per check: an update, a 404, then a 204. Each check
    // replaces what the one before recorded, so the 404 removes "3.3.0" and the 204 removes the
    // error.
    h.server.script("/unstable/latest.json", {Reply{.body = with_platform({{"version", "3.3.0"}}).dump()},
                                              Reply{.status = 404}, Reply{.status = 204}});
    ASSERT_TRUE(check_for_update(h.ctx));
    EXPECT_EQ(get_update_status(h.ctx), R"({"channel":"unstable","available":"3.3.0","error":null})");
    ASSERT_FALSE(check_for_update(h.ctx));
    EXPECT_EQ(
        get_update_status(h.ctx),
        R"({"channel":"unstable","available":null,"error":"Could not fetch a valid release JSON from the remote"})");
    // This passes for a check that worked without finding an update, since the expected then holds
    // an empty optional.
    ASSERT_TRUE(check_for_update(h.ctx));
    EXPECT_EQ(get_update_status(h.ctx), R"({"channel":"unstable","available":null,"error":null})");
}

TEST(UpdateCheck, EveryCheckAnnouncesTheSameVersionAgain) {
    Harness h(key_file());
    // One reply is scripted for two checks; the test relies on the server giving it again.
    h.server.script("/unstable/latest.json", {Reply{.body = with_platform({{"version", "3.2.16"}}).dump()}});
    ASSERT_TRUE(check_for_update(h.ctx));
    ASSERT_TRUE(check_for_update(h.ctx));
    auto log = h.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "event update-available \"3.2.16\""), 2);
}

TEST(UpdateCheck, StartupCheckLines) {
    {
        SCOPED_TRACE("a failed check prints two lines");
        Harness h(key_file());
        h.server.script("/unstable/latest.json", {Reply{.status = 404}});
        startup_update_check(h.ctx);
        // The first line comes from the check itself and names the channel; the second is added by
        // the startup wrapper around it.
        EXPECT_EQ(
            h.log(),
            (std::vector<std::string>{
                "err: Update check failed on channel unstable: Could not fetch a valid release JSON from "
                "the remote",
                "err: Update check failed: Could not fetch a valid release JSON from the remote"}));
    }
    struct BuildCase {
        std::string endpoint_template;
        std::string error_prefix;
    };
    // Both templates fail before a request can be made, at different stages, as the prefixes show:
    // the first is no address at all, the second is one but is not accepted as an endpoint.
    for (const auto& c : std::vector<BuildCase>{
             {"not a url {channel}", "Invalid updater endpoint: "},
             {"http://127.0.0.1:1/{channel}/latest.json", "Failed to set updater endpoints: "}}) {
        SCOPED_TRACE(c.endpoint_template);
        Harness h(key_file());
        h.ctx.settings.endpoint_template = c.endpoint_template;
        startup_update_check(h.ctx);
        auto log = h.log();
        // Only the wrapper's line appears here, without the one naming the channel, yet the error
        // still has to reach last_error for the status.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_TRUE(log[0].starts_with("err: Update check failed: " + c.error_prefix)) << log[0];
        EXPECT_EQ(h.pending.get(), std::nullopt);
        EXPECT_TRUE(h.last_error.get().value_or("").starts_with(c.error_prefix));
        EXPECT_TRUE(h.server.requests().empty());
    }
}

TEST(UpdateCheck, UnreachableServerIsAnErrorNamingTheUrl) {
    // The server is built without listening but still has an address to form the url from, so the
    // connection itself fails.
    Harness h(key_file(), /*listening=*/false);
    auto result = check_for_update(h.ctx);
    ASSERT_FALSE(result);
    // Only the start is compared, because the text after the url is not fixed by this test.
    EXPECT_TRUE(
        result.error().starts_with("error sending request for url (" + h.server.url("/unstable/latest.json")))
        << result.error();
    EXPECT_EQ(h.last_error.get(), result.error());
}

TEST(UpdateCheck, ServerCertificateMustBeTrusted) {
    Harness h(key_file());
    // Swaps the test authority that the harness set for the system's bundle, which does not
    // contain it. The handshake then fails, and the valid manifest scripted below must not be
    // reported.
    h.ctx.transport.ca_file = "/etc/ssl/certs/ca-certificates.crt";
    h.server.script("/unstable/latest.json", {Reply{.body = with_platform({{"version", "3.3.0"}}).dump()}});
    auto result = check_for_update(h.ctx);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("error sending request for url")) << result.error();
    // A refused connection begins with the same words, so this second check is what ties the
    // failure to the certificate.
    EXPECT_NE(result.error().find("certificate"), std::string::npos) << result.error();
}

}  // namespace
}  // namespace corvane::updater::testing
