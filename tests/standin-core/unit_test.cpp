// Pure pieces of the stand-in core: routing, parameters, multipart, origin policy, timeline, options.
#include <gtest/gtest.h>

#include "cors.hpp"
#include "http_types.hpp"
#include "multipart.hpp"
#include "options.hpp"
#include "readiness.hpp"
#include "router.hpp"
#include "routes.hpp"
#include "store.hpp"

using namespace standin;
using namespace std::string_literals;

TEST(Router, EncodedSlashStaysInOneSegmentAndMethodsSplitOneShape) {
    Router router;
    register_routes(router);
    // The path is split first and decoded afterwards. Decoding %2F first would turn
    // openai%2Fgpt-4o into two segments, and the model id would no longer fit the single
    // parameter.
    auto metadata = router.match("GET", split_path("/models/metadata/openai%2Fgpt-4o"));
    ASSERT_TRUE(metadata.route);
    EXPECT_EQ(metadata.route->op, "getModelMetadata");
    EXPECT_EQ(metadata.params["model_id"], "openai/gpt-4o");

    auto memories = router.match("GET", split_path("/memories/A%2FB"));
    ASSERT_TRUE(memories.route);
    EXPECT_EQ(memories.route->op, "getMemories");
    EXPECT_EQ(memories.params["corvane_name"], "A/B");
    // GET, PUT and DELETE share the shape /memories/ plus one segment but lead to different
    // operations, and the parameter is named per route. A further literal segment, all, selects
    // yet another operation.
    EXPECT_EQ(router.match("PUT", split_path("/memories/m-1")).route->op, "updateMemory");
    EXPECT_EQ(router.match("DELETE", split_path("/memories/m-1")).route->op, "deleteMemory");
    EXPECT_EQ(router.match("DELETE", split_path("/memories/Clippy/all")).route->op, "clearMemories");

    // method_mismatch separates a known path with the wrong method from a path no route has; in
    // both cases route is empty.
    auto wrong_method = router.match("PATCH", split_path("/settings"));
    EXPECT_FALSE(wrong_method.route);
    EXPECT_TRUE(wrong_method.method_mismatch);
    EXPECT_FALSE(router.match("GET", split_path("/no/such/path")).method_mismatch);
}

TEST(Router, EveryOperationHasOneRoute) {
    Router router;
    register_routes(router);
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& r : router.routes())
        EXPECT_TRUE(seen.insert({r.method, r.path}).second) << r.method << " " << r.path;
    EXPECT_EQ(router.routes().size(), 183u);
}

TEST(Params, QueryDecodingAndTypedValues) {
    Req req;
    // One query covers the decoding cases: %20 and + both become a space, and empty= counts as
    // present with an empty value, unlike a parameter that is missing altogether.
    req.query =
        parse_query("corvane_name=Ava%20Blue&text=a+b&silent=false&on=true&bad=yes&n=2.5&nn=2x&empty=");
    EXPECT_EQ(q_str(req, "corvane_name"), "Ava Blue");
    EXPECT_EQ(q_str(req, "text"), "a b");
    EXPECT_FALSE(q_bool(req, "silent"));
    EXPECT_TRUE(q_bool(req, "on"));
    EXPECT_TRUE(q_bool(req, "missing", true));
    EXPECT_EQ(q_num(req, "n"), 2.5);
    EXPECT_EQ(q_str(req, "empty"), "");

    // Turns a call into a status: 200 if it returns, otherwise the status of the HttpError. Other
    // exception types pass through and fail the test.
    auto status_of = [&](auto&& fn) {
        try {
            fn();
        } catch (const HttpError& e) {
            return e.status;
        }
        return 200;
    };
    // Values must match in full: yes is no boolean here, and 2x is refused instead of being read
    // as 2.
    EXPECT_EQ(status_of([&] { q_bool(req, "bad"); }), 422);
    EXPECT_EQ(status_of([&] { q_num(req, "nn"); }), 422);
    try {
        q_str(req, "config_name");
        // Reached only if the missing parameter did not throw. The detail must then name both the
        // place, query, and the parameter.
        FAIL();
    } catch (const HttpError& e) {
        EXPECT_EQ(
            e.detail,
            json::parse(R"([{"loc":["query","config_name"],"msg":"Field required","type":"missing"}])"));
    }
}

TEST(Multipart, TextFieldsAndTwoImages) {
    // The s suffix at the end is needed because the first image contains a zero byte. Built from a
    // plain C string, the body would end there and lose the second image and the closing boundary.
    std::string body =
        "--b0\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\nline one\r\nline two\r\n"
        "--b0\r\nContent-Disposition: form-data; name=\"images\"; filename=\"a.png\"\r\nContent-Type: "
        "image/png\r\n\r\n\x89PNG\r\n\x00\x01\r\n"
        "--b0\r\nContent-Disposition: form-data; name=\"images\"; filename=\"b.jpg\"\r\n\r\nJPEG\r\n"
        "--b0--\r\n"s;
    auto parts = parse_multipart("multipart/form-data; boundary=\"b0\"", body);
    ASSERT_TRUE(parts) << parts.error();
    ASSERT_EQ(parts->size(), 3u);
    EXPECT_EQ((*parts)[0].name, "text");
    // The line break inside the text belongs to the value, while the CR LF just before the next
    // boundary belongs to the delimiter and is dropped.
    EXPECT_EQ((*parts)[0].data, "line one\r\nline two");
    EXPECT_EQ((*parts)[1].filename, "a.png");
    EXPECT_EQ((*parts)[1].content_type, "image/png");
    EXPECT_EQ((*parts)[2].name, "images");
    EXPECT_FALSE(parse_multipart("application/json", body));
    // A body without the closing boundary is an error, so a truncated upload does not yield a
    // partial list.
    EXPECT_FALSE(parse_multipart("multipart/form-data; boundary=b0",
                                 "--b0\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nno end"));
}

TEST(OriginPolicy, Table) {
    OriginPolicy policy;
    policy.allow_origins = {"http://tools.example:3000"};
    struct Case {
        std::string origin, host;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"", "127.0.0.1:49111", true},  // native side, curl
        {"http://localhost:5173", "127.0.0.1:49111", true},
        {"http://127.0.0.1:5173", "127.0.0.1:49111", true},
        {"http://127.0.0.2:4173", "127.0.0.2:49111", true},
        {"http://[::1]:5173", "[::1]:49111", true},
        {"http://192.168.1.20:5173", "192.168.1.20:49111",
         true},  // a browser on another machine, UI from this host
        {"http://192.168.1.20:5173", "127.0.0.1:49111", false},
        {"http://evil.test:5173", "127.0.0.1:49111", false},
        {"http://localhost:8080", "127.0.0.1:49111", false},
        {"null", "127.0.0.1:49111", false},
        {"file://", "127.0.0.1:49111", false},
        {"http://tools.example:3000", "127.0.0.1:49111", true},  // added by option
    };
    for (const auto& c : cases)
        EXPECT_EQ(origin_allowed(policy, c.origin, c.host), c.allowed) << c.origin << " / " << c.host;

    EXPECT_TRUE(host_header_allowed(policy, "127.0.0.1:49111"));
    EXPECT_TRUE(host_header_allowed(policy, "localhost:49111"));
    EXPECT_TRUE(host_header_allowed(policy, "[::1]:49111"));
    // The allowed origin names port 3000, yet its host passes with 49111: the Host check compares
    // names and leaves the port aside.
    EXPECT_TRUE(host_header_allowed(policy, "tools.example:49111"));
    EXPECT_FALSE(host_header_allowed(policy, "rebind.evil.test:49111")) << "DNS rebinding";
    // The any switch overrides the table, so even an origin refused above passes.
    policy.any = true;
    EXPECT_TRUE(origin_allowed(policy, "http://evil.test", "evil.test"));
}

TEST(OriginPolicy, LoopbackPeers) {
    for (auto a : {"127.0.0.1", "127.0.0.2", "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(is_loopback_address(a)) << a;
    for (auto a : {"192.168.1.5", "10.0.0.1", "::ffff:10.0.0.1", "0.0.0.0", "", "localhost"})
        EXPECT_FALSE(is_loopback_address(a)) << a;
}

TEST(Timeline, ParsingAndStopping) {
    auto phases = parse_timeline("starting:300,migrating:200,ready");
    ASSERT_TRUE(phases);
    ASSERT_EQ(phases->size(), 3u);
    EXPECT_EQ((*phases)[1].ms, 200);
    // The last phase has no duration because nothing follows it. A phase before the end must have
    // one, which is why starting,ready is refused below.
    EXPECT_FALSE((*phases)[2].ms);
    EXPECT_FALSE(parse_timeline("starting:300,bogus:1,ready"));
    EXPECT_FALSE(parse_timeline("starting,ready"));
    EXPECT_FALSE(parse_timeline("starting:x"));
    // Cutting at migrating drops ready and also removes the 200 ms, so the walk has no timer left
    // to move it past that phase.
    auto cut = stop_at(*phases, "migrating");
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_FALSE(cut[1].ms);
}

TEST(Timeline, WalkPublishesProgressStepsThenReady) {
    boost::asio::io_context io;
    Readiness readiness(io,
                        [](const std::string& s, int) { return std::optional<std::string>("doing " + s); });
    std::vector<CoreReadiness> seen;
    // The listener is set before start so that the very first state is recorded too.
    readiness.on_change([&](const CoreReadiness& r) { seen.push_back(r); });
    readiness.start(*parse_timeline("loading_config:40,ready"));
    // run returns once no timers are left, so the whole walk happens inside this call on the
    // test's own thread and seen needs no lock.
    io.run();
    // A timed phase publishes five steps, 0, 0.25, 0.5, 0.75 and 1, and ready adds the sixth
    // entry. The message callback would return text for ready as well, yet that state must carry
    // neither message nor progress.
    ASSERT_EQ(seen.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(seen[i].state, "loading_config");
        EXPECT_DOUBLE_EQ(*seen[i].progress, i / 4.0);
    }
    EXPECT_EQ(seen[5].state, "ready");
    EXPECT_FALSE(seen[5].message);
    EXPECT_FALSE(seen[5].progress);
}

TEST(Options, EnvironmentTwinsAndPrecedence) {
    std::map<std::string, std::string> env{{"STANDIN_CORE_SHUTDOWN", "slow:250"},
                                           {"STANDIN_CORE_FAIL", "getConfig:422,getSettings:409:busy"},
                                           {"STANDIN_CORE_LATENCY_MS", "30"},
                                           {"STANDIN_CORE_COLOR", "1"}};
    // Stands in for the process environment, so the test depends on nothing set on the machine. A
    // name not in the map counts as unset.
    auto lookup = [&](const std::string& n) -> std::optional<std::string> {
        auto it = env.find(n);
        return it == env.end() ? std::nullopt : std::optional(it->second);
    };
    auto o = parse_options({"--sidecar", "--host", "0.0.0.0", "--port", "49111", "--latency-ms=5"}, lookup);
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->shutdown, ShutdownMode::slow);
    EXPECT_EQ(o->shutdown_slow_ms, 250);
    ASSERT_EQ(o->fail.size(), 2u);
    // An entry reads operation, status and optional detail: getSettings:409:busy ends in busy,
    // while getConfig:422 stops at the status.
    EXPECT_EQ(o->fail[1].detail, "busy");
    EXPECT_EQ(o->latency_ms, 5) << "the flag wins";
    EXPECT_TRUE(o->color);
    EXPECT_EQ(o->port, 49111);
    auto never = parse_options({"--sidecar", "--host", "h", "--port", "1", "--never-ready"}, lookup);
    // Given without a value, the flag picks loading_config as the phase to stop in.
    EXPECT_EQ(never->never_ready, "loading_config");
}

TEST(Names, FolderSafeNames) {
    // Blanks and hyphens are fine inside a name but not at its start. Separators, dots and line
    // breaks are refused anywhere, so a name cannot climb out of its folder or bring its own
    // extension.
    for (auto n : {"General", "Star Citizen", "a-b 1", "9"}) EXPECT_TRUE(valid_name(n)) << n;
    for (auto n : {"", " lead", "-x", "../etc", "a/b", "a\\b", "dot.yaml", "new\nline"})
        EXPECT_FALSE(valid_name(n)) << n;
}
