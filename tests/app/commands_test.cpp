/*
 * Checks the app's commands as a page would call them: through dispatch on an fw::App, with
 * argument parsing, answers and error texts included. SetUp supplies command bodies and an opener
 * launcher that note ports and addresses in ports_ and opened_, so a test can prove both what was
 * let through and what was stopped. Each test gets a fresh fixture and so starts with empty
 * records and an unused latch.
 */
#include "src/app/commands.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

#include "framework/core/bridge.hpp"
#include "framework/plugins/opener/opener.hpp"
#include "src/permissions/external_link.hpp"
#include "tests/support/answers.hpp"

namespace corvane {
namespace {

class Commands : public ::testing::Test {
  protected:
    void SetUp() override {
        CommandBodies bodies;
        bodies.spawn_core = [this](const fw::AppHandle&,
                                   std::uint16_t port) -> std::expected<void, std::string> {
            // Bodies can run off the test's thread, hence the lock. The tests read the records
            // only after the answers have come.
            std::lock_guard lock(mutex_);
            ports_.push_back(port);
            return {};
        };
        bodies.core_exit_status = [](const fw::AppHandle&) { return Json(nullptr); };
        bodies.get_update_status = [](const fw::AppHandle&) {
            return Json::parse(R"({"channel":"unstable","available":null,"error":null})");
        };
        bodies.check_for_update =
            [this](const fw::AppHandle&) -> std::expected<std::optional<std::string>, std::string> {
            // Both checks must be running before either may end.
            checks_.arrive_and_wait();
            return std::optional<std::string>("3.2.16");
        };
        bodies.install_update = [](const fw::AppHandle&) -> std::expected<void, std::string> {
            return std::unexpected("No update available");
        };
        fw::Builder builder;
        builder.plugin(fw::plugins::opener(
            {.open_links_on_click = true,
             .allows = permissions::external_url_allowed,
             .launcher = [this](const std::string& url) -> std::expected<void, std::string> {
                 std::lock_guard lock(mutex_);
                 opened_.push_back(url);
                 // Recorded before it fails, so a failed launch also shows up in opened_.
                 if (url == "https://fails") return std::unexpected("no handler for this address");
                 return {};
             }}));
        builder.invoke_handler(make_invoke_handler(std::move(bodies)));
        app_.emplace(std::move(*builder.build(test::test_context({"core:default", "opener:default"}))));
    }

    // Sends one command and waits for its answer: first tells success, second holds the value or
    // the error. If no answer comes, the test fails and the caller gets a default pair.
    std::pair<bool, Json> call(const std::string& command, fw::InvokeBody args = Json::object()) {
        test::Answers answers;
        app_->handle().dispatch(answers.call(command, std::move(args)));
        auto all = answers.wait_for(1);
        EXPECT_EQ(all.size(), 1u) << command;
        return all.empty() ? std::pair<bool, Json>{} : all.front();
    }

    std::mutex mutex_;
    std::vector<std::uint16_t> ports_;
    std::vector<std::string> opened_;
    // Opens once two checks have arrived and can't be reused, so a test that sends
    // check_for_update just once would hang in the body.
    std::latch checks_{2};
    std::optional<fw::App> app_;
};

std::string invalid(const std::string& key, const std::string& command, const std::string& reason) {
    return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

TEST_F(Commands, ReadArgumentsAndAnswerAsThePageExpects) {
    struct Case {
        std::string command;
        fw::InvokeBody args;
        bool ok;
        Json answer;  // null with ok=false: only the prefix of the text is fixed
        std::string prefix;
    };
    const std::string missing_port =
        invalid("port", "spawn_core", "command spawn_core missing required key port");
    // The port must be a JSON integer that fits 16 bits without a sign: a string isn't converted,
    // and 70000, -1 and 1.5 are refused. Command names are case-sensitive, so Spawn_Core isn't
    // found. A bytes payload has no keys and gets its own text.
    const std::vector<Case> cases = {
        {"spawn_core", Json{{"port", 49111}}, true, nullptr, ""},
        {"spawn_core", Json{{"port", "49111"}}, false, nullptr,
         "invalid args `port` for command `spawn_core`: "},
        {"spawn_core", Json{{"port", 70000}}, false, nullptr,
         "invalid args `port` for command `spawn_core`: "},
        {"spawn_core", Json{{"port", -1}}, false, nullptr, "invalid args `port` for command `spawn_core`: "},
        {"spawn_core", Json{{"port", 1.5}}, false, nullptr, "invalid args `port` for command `spawn_core`: "},
        {"spawn_core", Json::object(), false, missing_port, ""},
        {"Spawn_Core", Json{{"port", 49111}}, false, "Command Spawn_Core not found", ""},
        {"open_external", Json{{"url", 5}}, false, nullptr,
         "invalid args `url` for command `open_external`: "},
        {"request_permission", Json{{"kind", "camera"}}, true, "granted", ""},
        {"request_permission", Json::object(), false,
         invalid("kind", "request_permission", "command request_permission missing required key kind"), ""},
        {"request_permission", Json{{"kind", 3}}, false, nullptr,
         "invalid args `kind` for command `request_permission`: "},
        {"open_permission_settings", Json{{"kind", "microphone"}}, true, nullptr, ""},
        {"open_permission_settings", std::vector<std::uint8_t>{1}, false,
         invalid("kind", "open_permission_settings",
                 "command open_permission_settings expected a value for key kind but the IPC call used a "
                 "bytes payload"),
         ""},
        {"install_update", Json::object(), false, "No update available", ""},
    };
    for (const auto& c : cases) {
        auto [ok, answer] = call(c.command, c.args);
        EXPECT_EQ(ok, c.ok) << c.command << " " << answer.dump();
        if (!c.prefix.empty())
            EXPECT_TRUE(answer.is_string() && answer.get<std::string>().starts_with(c.prefix))
                << answer.dump();
        else
            EXPECT_EQ(answer, c.answer) << c.command;
    }
    // Just the first row may reach the body; a refused port that got through would add a second
    // entry.
    EXPECT_EQ(ports_, std::vector<std::uint16_t>{49111});
}

TEST_F(Commands, ArgumentlessCommandsTakeAnyArguments) {
    // An empty object, an unknown key, null and raw bytes must all be ignored by commands that
    // take no arguments.
    for (const fw::InvokeBody& args :
         {fw::InvokeBody(Json::object()), fw::InvokeBody(Json{{"extra", 1}}), fw::InvokeBody(Json(nullptr)),
          fw::InvokeBody(std::vector<std::uint8_t>{9})}) {
        // Compared as text, which fixes the order of the keys as well as their values.
        EXPECT_EQ(
            fw::json_text(call("get_permissions", args).second),
            R"({"platform_supported":false,"microphone":"granted","accessibility":"granted","screen_recording":"granted"})");
        EXPECT_EQ(fw::json_text(call("get_update_status", args).second),
                  R"({"channel":"unstable","available":null,"error":null})");
        EXPECT_EQ(call("core_exit_status", args), std::make_pair(true, Json(nullptr)));
    }
}

// Both commands are sent before either answer is awaited. If the app ran them one after the other,
// the first would wait in the latch for ever and no second answer would come.
TEST_F(Commands, TwoChecksAtOnceBothRunAndAreAnswered) {
    test::Answers answers;
    app_->handle().dispatch(answers.call("check_for_update"));
    app_->handle().dispatch(answers.call("check_for_update"));
    const auto all = answers.wait_for(2);
    ASSERT_EQ(all.size(), 2u);
    for (const auto& [ok, value] : all) EXPECT_EQ(value, Json("3.2.16"));
}

// open_external and the opener's open_url apply the one rule for addresses that leave the program.
TEST_F(Commands, OpenExternalAndTheOpenerOpenOnlySoundAddressesOfTheAllowedPrefixes) {
    // These show what must not be refused: shell characters, percent escapes, raw UTF-8 in host
    // and path, mail fields in other letter case or left empty, and an IPv6 host with a port and
    // fragment.
    const std::vector<std::string> allowed = {"https://a",
                                              "http://a",
                                              "mailto:x@y",
                                              "https://a/?q=$(rm%20-rf%20~)&x=`id`;|",
                                              "https://ex\xc3\xa4mple.com/\xc3\xa4",
                                              "mailto:x@y?subject=Hi%20there&body=a&CC=z@y&bcc=&",
                                              "https://[::1]:8080/p#frag"};
    // The explicit length keeps the NUL inside the string, which would otherwise end at it. Of the
    // rest, 99999 is above the highest port 65535, c2 85 encodes a control character, a lone ff is
    // not UTF-8, and %61ttach decodes to attach, so an escaped field name must not slip past the
    // rule.
    const std::vector<std::string> refused = {
        // not one of the prefixes
        "HTTPS://a", "Https://a", "tel:1", "file:///etc/passwd", "javascript:alert(1)", " https://a",
        "https:/", "",
        // what a desktop handler would cut or split at
        "https://a b", "https://a/\nb", std::string("https://a/\0--b", 13), "https://a/\tb", "https://a/\x7f",
        "https://a/\xc2\x85", "https://a/\xff",
        // not an address
        "http://", "https://?q", "https://a/%zz", "http://a:99999/", "http://[::1/",
        // a mail program given more than a draft
        "mailto:x@y?attach=/etc/passwd", "mailto:x@y?subject=a&Attach=~/.ssh/id_rsa", "mailto:x@y?%61ttach=x",
        "mailto:x@y?to=z@y"};
    for (const auto& url : allowed) {
        EXPECT_EQ(call("open_external", Json{{"url", url}}), std::make_pair(true, Json(nullptr))) << url;
        EXPECT_EQ(call("plugin:opener|open_url", Json{{"url", url}}), std::make_pair(true, Json(nullptr)))
            << url;
    }
    // Each address is opened once by each route, so a list of a, b is expected as a, a, b, b.
    std::vector<std::string> twice;
    for (const auto& url : allowed) twice.insert(twice.end(), {url, url});
    EXPECT_EQ(opened_, twice);
    opened_.clear();
    for (const auto& url : refused) {
        // The two routes refuse with different texts, and only open_external repeats the address.
        EXPECT_EQ(call("open_external", Json{{"url", url}}),
                  std::make_pair(false, Json("Refusing to open " + url)))
            << url;
        EXPECT_EQ(call("plugin:opener|open_url", Json{{"url", url}}),
                  std::make_pair(false, Json("Not allowed to open this address")))
            << url;
    }
    EXPECT_TRUE(opened_.empty());
    // This address passes the rule, and the launcher's own error must reach the page unchanged.
    EXPECT_EQ(call("open_external", Json{{"url", "https://fails"}}),
              std::make_pair(false, Json("no handler for this address")));
}

}  // namespace
}  // namespace corvane
