// Operations over HTTP: the kinds of answers, the error forms, CORS and the test-control routes.
#include <gtest/gtest.h>

#include "harness.hpp"

using namespace standin_test;

// Checks a running core from outside, over real HTTP and a WebSocket, with each test making a core
// of its own. The origin tests vary the Origin and Host headers and look at the status and CORS
// headers that come back. The control tests call the /__standin routes and look for the effect
// elsewhere: in the journal, in an ordinary route's status or on the open WebSocket. Steps in one
// test build on each other, because a state that was set stays until it is replaced.
TEST(OriginPolicy, PreflightAndRefusal) {
  ReadyCore core;
  auto pre = http(core.port, "OPTIONS", "/settings", "",
                  {{"Origin", "http://127.0.0.1:5173"}, {"Access-Control-Request-Method", "POST"},
                   {"Access-Control-Request-Headers", "content-type"}, {"Access-Control-Request-Private-Network", "true"}});
  EXPECT_EQ(pre.status, 204);
  EXPECT_EQ(pre.headers["access-control-allow-origin"], "http://127.0.0.1:5173");
  EXPECT_EQ(pre.headers["access-control-allow-headers"], "content-type");
  EXPECT_EQ(pre.headers["access-control-allow-private-network"], "true");
  EXPECT_NE(pre.headers["access-control-allow-methods"].find("PATCH"), std::string::npos);

  auto ok = get(core.port, "/settings", {{"Origin", "http://localhost:5173"}});
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.headers["access-control-allow-origin"], "http://localhost:5173");
  EXPECT_EQ(ok.headers["vary"], "Origin");

  // The port is the one accepted above, so the host name alone brings the refusal.
  auto refused = get(core.port, "/settings", {{"Origin", "http://evil.test:5173"}});
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.json_body()["detail"], "Origin not allowed");
  EXPECT_EQ(http(core.port, "OPTIONS", "/settings", "", {{"Origin", "http://evil.test"}}).status, 403);
  // No Origin is given here. A foreign name that resolves to loopback must be refused by its Host.
  EXPECT_EQ(get(core.port, "/ping", {{"Host", "rebind.evil.test:1234"}}).status, 403);
}

TEST(OriginPolicy, OptionAddsOrigins) {
  ReadyCore core({}, {"STANDIN_CORE_ALLOW_ORIGINS=http://tools.test:3000"});
  EXPECT_EQ(get(core.port, "/ping", {{"Origin", "http://tools.test:3000"}}).status, 200);
  // The port is part of an origin: 3000 was added, 3001 on the same host was not.
  EXPECT_EQ(get(core.port, "/ping", {{"Origin", "http://tools.test:3001"}}).status, 403);
}

TEST(TestControl, RefusedUnlessSwitchedOn) {
  CoreProcess core(CoreProcess::sidecar({"--timeline=ready"}));
  int port = core.wait_port();
  ASSERT_GT(port, 0);
  EXPECT_EQ(get(port, "/__standin/journal").status, 404);
  EXPECT_EQ(post(port, "/__standin/exit", {{"code", 3}}).status, 404);
  // The exit request must have had no effect, besides answering 404.
  EXPECT_TRUE(core.running());
}

TEST(TestControl, JournalRecordsCallsWithBodiesAndWsMessages) {
  ReadyCore core;
  EXPECT_EQ(post(core.port, "/secrets", {{"openai", "k1"}, {"mcp_files", "k2"}}).status, 200);
  WsClient ws(core.port, "/ws");
  ws.send({{"command", "client_ready"}});
  // Reading the journal straight after send could come before client_ready is recorded, so a
  // message from the core is awaited first.
  ASSERT_TRUE(ws.wait_for("core_state_changed"));
  json journal = get(core.port, "/__standin/journal").json_body();
  ASSERT_TRUE(journal.is_array());
  auto find = [&](const std::string& op) {
    for (const auto& e : journal)
      if (e["op"] == op) return e;
    // An op that is missing gives null: the body comparison then fails, and get<bool>() throws,
    // which also fails the test.
    return json();
  };
  EXPECT_EQ(find("postSecrets")["body"], (json{{"openai", "k1"}, {"mcp_files", "k2"}}));
  EXPECT_TRUE(find("client_ready")["ws_in"].get<bool>());
  // since leaves out the entry it names: with a last seq of 7, since=7 gives nothing. This also
  // holds reading the journal to adding no entry.
  auto last = journal.back()["seq"].get<int>();
  EXPECT_EQ(get(core.port, "/__standin/journal?since=" + std::to_string(last)).json_body().size(), 0u);
}

TEST(TestControl, EmitStateFailPauseAndWsClose) {
  ReadyCore core;
  WsClient ws(core.port, "/ws");
  ASSERT_TRUE(ws.open());
  post(core.port, "/__standin/emit", {{"message", {{"command", "skill_dialog"}, {"title", "T"}, {"text", "x"}}}});
  EXPECT_TRUE(ws.wait_for("skill_dialog"));

  post(core.port, "/__standin/state", {{"state", "loading_config"}, {"message", "again"}, {"progress", 0.5}});
  auto pushed = ws.wait_for("core_state_changed");
  ASSERT_TRUE(pushed);
  EXPECT_EQ((*pushed)["progress"], 0.5);
  EXPECT_EQ(get(core.port, "/settings").status, 503);
  // Without this the next step would meet the 503 of the loading state instead of the requested
  // 409.
  post(core.port, "/__standin/state", {{"state", "ready"}});

  // With times at 1 the first call uses the failure up and the second succeeds.
  post(core.port, "/__standin/fail", {{"op", "getSettings"}, {"status", 409}, {"times", 1}});
  EXPECT_EQ(get(core.port, "/settings").status, 409);
  EXPECT_EQ(get(core.port, "/settings").status, 200);

  post(core.port, "/__standin/pause", {{"ms", 400}});
  // The clock starts after the pause request has returned, when part of the 400 ms may be gone, so
  // 350 ms is enough.
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(get(core.port, "/ping").status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 350ms);

  post(core.port, "/__standin/ws/close");
  EXPECT_TRUE(ws.closed_by_peer());
}
