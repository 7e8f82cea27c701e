#include "framework/core/bridge.hpp"

#include <gtest/gtest.h>

#include "framework/core/args.hpp"
#include "framework/plugins/shell/shell.hpp"
#include "tests/support/answers.hpp"

namespace corvane {
namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

std::string message(const Json& fields, const std::string& token = kToken) {
    return token + fields.dump();
}

TEST(PageMessage, OnlyTheTopPageOfMainFromThePackagedOriginWithTheTokenIsAnswered) {
    const auto capability = test::test_context().capability;
    const Json call = {{"id", 7}, {"cmd", "get_permissions"}, {"args", {{"a", 1}}}};
    Json big = call;
    big["args"]["pad"] = std::string(fw::kMaxPageMessage, 'x');
    struct Case {
        std::string name, page, window, text;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"packaged page", "http://localhost:5173/?_cb=1", "main", message(call), true},
        {"packaged page, deep route", "http://localhost:5173/configs/General", "main", message(call), true},
        {"another window", "http://localhost:5173/", "other", message(call), false},
        {"another port", "http://localhost:5174/", "main", message(call), false},
        {"another scheme", "https://localhost:5173/", "main", message(call), false},
        {"another host", "http://127.0.0.1:5173/", "main", message(call), false},
        {"user info trick", "http://localhost:5173@evil.example/", "main", message(call), false},
        {"local page", "about:blank", "main", message(call), false},
        {"no token", "http://localhost:5173/", "main", message(call, ""), false},
        {"the token inside the JSON", "http://localhost:5173/", "main",
         message({{"token", kToken}, {"id", 7}, {"cmd", "get_permissions"}}, ""), false},
        {"wrong token", "http://localhost:5173/", "main", message(call, "0123456789abcdef0123456789abcdee"),
         false},
        {"a token's beginning", "http://localhost:5173/", "main", kToken.substr(0, 8), false},
        {"over the size cap", "http://localhost:5173/", "main", message(big), false},
        {"not JSON", "http://localhost:5173/", "main", kToken + "get_permissions", false},
        {"no command", "http://localhost:5173/", "main", message({{"id", 7}}), false},
    };
    for (const auto& c : cases) {
        auto accepted = fw::accept_page_message(c.text, c.page, c.window, kToken, capability);
        EXPECT_EQ(accepted.has_value(), c.accepted) << c.name;
        if (accepted && c.accepted) {
            EXPECT_EQ(accepted->id, 7u);
            EXPECT_EQ(accepted->command, "get_permissions");
            EXPECT_EQ(std::get<Json>(accepted->body), Json({{"a", 1}}));
        }
    }
}

TEST(PageMessage, CarriesAByteBody) {
    const auto capability = test::test_context().capability;
    auto call = fw::accept_page_message(message({{"id", 1}, {"cmd", "x"}, {"bytes", "AQID"}}),
                                        "http://localhost:5173/", "main", kToken, capability);
    ASSERT_TRUE(call);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(call->body), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(Arguments, ReadWithTheFrameworkTexts) {
    test::Answers answers;
    auto port = [&](fw::InvokeBody body) {
        return fw::read_arg<std::uint16_t>(answers.call("spawn_core", body), "port");
    };
    EXPECT_EQ(port(Json{{"port", 49111}, {"extra", true}}), 49111);
    EXPECT_EQ(port(Json{{"port", 0}}), 0);
    EXPECT_EQ(port(Json{{"port", 65535}}), 65535);
    EXPECT_EQ(port(Json::object()).error(),
              "invalid args `port` for command `spawn_core`: command spawn_core missing required key port");
    EXPECT_EQ(port(Json::array()).error(),
              "invalid args `port` for command `spawn_core`: command spawn_core missing required key port");
    EXPECT_EQ(
        port(std::vector<std::uint8_t>{1}).error(),
        "invalid args `port` for command `spawn_core`: command spawn_core expected a value for key port but "
        "the IPC call used a bytes payload");
    for (const Json& bad : {Json("49111"), Json(70000), Json(-1), Json(1.5), Json(nullptr), Json::object()}) {
        auto read = port(Json{{"port", bad}});
        ASSERT_FALSE(read) << bad.dump();
        EXPECT_TRUE(read.error().starts_with("invalid args `port` for command `spawn_core`: "))
            << read.error();
    }
    auto url = fw::read_arg<std::string>(answers.call("open_external", Json{{"url", 5}}), "url");
    EXPECT_EQ(url.error(),
              "invalid args `url` for command `open_external`: invalid type: integer `5`, expected a string");
}

class Dispatch : public ::testing::Test {
  protected:
    void SetUp() override {
        fw::Builder builder;
        builder.plugin(fw::plugins::shell());
        builder.invoke_handler([this](const fw::AppHandle&, const fw::Invocation& invocation) {
            if (invocation.command() != "twice") return false;
            invocation.resolve("first");
            invocation.resolve("second");
            invocation.reject("third");
            handled_ = true;
            return true;
        });
        auto app =
            builder.build(test::test_context({"core:default", "shell:allow-spawn", "shell:allow-open"}));
        ASSERT_TRUE(app) << app.error();
        app_.emplace(std::move(*app));
    }
    std::pair<bool, Json> call(const std::string& command, Json args = Json::object()) {
        test::Answers answers;
        app_->handle().dispatch(answers.call(command, std::move(args)));
        auto all = answers.wait_for(1);
        EXPECT_EQ(all.size(), 1u) << command;
        return all.empty() ? std::pair<bool, Json>{} : all.front();
    }
    std::optional<fw::App> app_;
    bool handled_ = false;
};

TEST_F(Dispatch, AnswersEveryCallExactlyOnce) {
    EXPECT_EQ(call("twice"), std::make_pair(true, Json("first")));
    EXPECT_TRUE(handled_);
    EXPECT_EQ(call("nope"), std::make_pair(false, Json("Command nope not found")));
    EXPECT_EQ(call("plugin:app|version"), std::make_pair(true, Json("0.0.1-test")));
    EXPECT_EQ(call("plugin:app|identifier"), std::make_pair(true, Json("test.corvane.probe")));
}

TEST_F(Dispatch, GrantsOnlyThePluginCommandsOfTheCapabilitysSetsAndStartsNothing) {
    for (const std::string command : {"plugin:shell|execute", "plugin:updater|check",
                                      "plugin:window-state|save_window_state", "plugin:dialog|confirm"}) {
        auto [ok, value] = call(command);
        EXPECT_FALSE(ok) << command;
        EXPECT_EQ(value, Json("Command " + command + " not allowed by the capability test-capability"));
    }
    // Granted by "shell:allow-spawn", but no command of the shell starts a program.
    EXPECT_EQ(call("plugin:shell|spawn", {{"program", "binaries/CorvaneIxCore"}}),
              std::make_pair(false, Json("Command plugin:shell|spawn not found")));
    auto [ok, value] = call("plugin:shell|open", {{"path", "https://example.invalid"}});
    EXPECT_FALSE(ok);
}

TEST(Capability, APermissionNoPluginDeclaresFailsTheBuild) {
    for (const std::string permission : {"dialog:allow-open", "shell:allow-everything", "core:all"}) {
        fw::Builder builder;
        builder.plugin(fw::plugins::shell());
        auto app = builder.build(test::test_context({"core:default", permission}));
        ASSERT_FALSE(app) << permission;
        EXPECT_EQ(app.error(), "unknown permission: " + permission);
    }
}

}  // namespace
}  // namespace corvane
