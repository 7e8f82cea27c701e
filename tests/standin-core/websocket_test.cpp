// /ws and /ws/audio: JSON messages both ways, PCM frames, and the origin policy on upgrades.
#include <gtest/gtest.h>

#include "tests/standin-core/harness.hpp"

using namespace standin_test;

TEST(WebSocket, ClientReadyIsAnsweredWithTheCurrentState) {
    CoreProcess core(CoreProcess::sidecar({"--never-ready"}));
    int port = core.wait_port();
    ASSERT_GT(port, 0);
    WsClient ws(port, "/ws");
    ASSERT_TRUE(ws.open()) << "accepted before ready";
    // Three unusable messages go out on the same socket before the valid one. The answer to
    // client_ready therefore also proves that none of them ended the session.
    ws.send_text("not json");
    ws.send({{"command", "no_such_command"}});
    ws.send({{"command", "record_keyboard_actions"}, {"recording_type", 5}});  // wrong shape
    ws.send({{"command", "client_ready"}});
    auto state = ws.wait_for("core_state_changed");
    ASSERT_TRUE(state);
    // Only the shape is checked, since the phase at this moment depends on timing; message and
    // progress may be null but must be there.
    EXPECT_TRUE((*state)["state"].is_string());
    EXPECT_TRUE(state->contains("message"));
    EXPECT_TRUE(state->contains("progress"));
}

TEST(WebSocket, ReadinessChangesArePushed) {
    CoreProcess core(CoreProcess::sidecar({"--timeline=starting:400,ready"}));
    int port = core.wait_port();
    ASSERT_GT(port, 0);
    WsClient ws(port, "/ws");
    ASSERT_TRUE(ws.open());
    std::optional<json> msg;
    // The client sends nothing here, so whatever arrives was pushed. States before ready are
    // skipped, and an empty result after a timeout ends the loop, which the assertion below then
    // reports.
    do msg = ws.wait_for("core_state_changed");
    while (msg && (*msg)["state"] != "ready");
    ASSERT_TRUE(msg);
    EXPECT_TRUE((*msg)["message"].is_null());
}

TEST(WebSocket, ShutdownClosesSessions) {
    ReadyCore core;
    WsClient ws(core.port, "/ws");
    ASSERT_TRUE(ws.open());
    post(core.port, "/shutdown");
    // The wait is bounded, so a session left open by the shutdown fails the test instead of
    // hanging it.
    EXPECT_TRUE(ws.closed_by_peer(2s));
}

TEST(WebSocket, SaveSecretStoresItAndNeverLogsTheValue) {
    ReadyCore core;
    WsClient ws(core.port, "/ws");
    ASSERT_TRUE(ws.open());
    ws.send({{"command", "save_secret"}, {"secret_name", "openai"}, {"secret_value", "sk-very-secret"}});
    // The log message confirms that the save was handled, so the GET below cannot overtake it. It
    // names the secret but must not contain the value.
    auto log = ws.wait_for("log");
    ASSERT_TRUE(log);
    EXPECT_EQ((*log)["tag"], "secret_saved");
    EXPECT_EQ((*log)["text"], "Secret 'openai' saved");
    EXPECT_TRUE(ws.wait_for("toast"));
    EXPECT_EQ(get(core.port, "/secrets").json_body()["openai"], "sk-very-secret");
    get(core.port, "/voices/elevenlabs?api_key=el-secret-key");
    // The masked line must have been written before the output is searched. Otherwise the two
    // checks below could pass merely because the request had not been logged yet.
    EXPECT_TRUE(core.process.wait_line("GET /voices/elevenlabs?api_key=***"));
    EXPECT_EQ(core.process.output().find("sk-very-secret"), std::string::npos);
    EXPECT_EQ(core.process.output().find("el-secret-key"), std::string::npos);
}

TEST(WebSocket, KeyboardRecordingAndMacroStop) {
    ReadyCore core;
    WsClient ws(core.port, "/ws");
    ASSERT_TRUE(ws.open());
    ws.send({{"command", "record_keyboard_actions"}, {"recording_type", "single"}});
    auto single = ws.wait_for("actions_recorded");
    ASSERT_TRUE(single);
    EXPECT_EQ((*single)["actions"][0]["keyboard"]["hotkey"], "ctrl+k");
    EXPECT_EQ((*single)["binding"]["device"], "keyboard");

    ws.send({{"command", "stop_recording"}, {"recording_type", "macro"}, {"recording_device", "keyboard"}});
    // A stop without a running recording must stay silent; an answer here would later be mistaken
    // for the macro's result.
    EXPECT_FALSE(ws.wait_for("actions_recorded", 500ms)) << "nothing active, nothing sent";
    ws.send({{"command", "record_keyboard_actions"}, {"recording_type", "macro"}});
    ws.send({{"command", "stop_recording"},
             {"recording_type", "macro"},
             {"recording_device", "keyboard"},
             {"add_key", "f1"}});
    auto macro = ws.wait_for("actions_recorded");
    ASSERT_TRUE(macro);
    // The key given with the stop is appended to the recorded actions: with four in total, f1 sits
    // at index 3.
    ASSERT_EQ((*macro)["actions"].size(), 4u);
    EXPECT_EQ((*macro)["actions"][3]["keyboard"]["hotkey"], "f1");
}

TEST(WebSocket, SingleRecordingStaysOpenForTheDelayAndAClickedKeyAnswersIt) {
    // The waits below are chosen around these 400 ms: a shorter one proves an immediate answer, a
    // longer one proves that the delayed answer does not come.
    ReadyCore core({"--record-delay-ms=400"});
    WsClient ws(core.port, "/ws");
    ASSERT_TRUE(ws.open());
    auto start = [&] { ws.send({{"command", "record_keyboard_actions"}, {"recording_type", "single"}}); };
    json stop = {
        {"command", "stop_recording"}, {"recording_type", "single"}, {"recording_device", "keyboard"}};

    start();
    json with_key = stop;
    with_key["add_key"] = "f5";
    ws.send(with_key);
    // 300 ms is less than the delay, so an answer in this time can only come from the stop that
    // carried f5.
    auto clicked = ws.wait_for("actions_recorded", 300ms);
    ASSERT_TRUE(clicked) << "answered at once, before the delay";
    EXPECT_EQ((*clicked)["actions"][0]["keyboard"]["hotkey"], "f5");
    EXPECT_EQ((*clicked)["binding"]["keys"][0]["name"], "f5");
    // The pending ctrl+k answer would have fallen into these 600 ms. If the stop left it
    // scheduled, the client would get two results for one recording.
    EXPECT_FALSE(ws.wait_for("actions_recorded", 600ms)) << "the fixture's answer is gone";

    start();
    ws.send(stop);
    EXPECT_FALSE(ws.wait_for("actions_recorded", 600ms)) << "a bare stop cancels";

    start();
    // After a cancelled recording a new one still runs its full course: no stop is sent, so ctrl+k
    // arrives once the delay is over.
    auto pressed = ws.wait_for("actions_recorded", 1s);
    ASSERT_TRUE(pressed);
    EXPECT_EQ((*pressed)["actions"][0]["keyboard"]["hotkey"], "ctrl+k");
}

TEST(WebSocket, ChatIsEchoedWithTokenUsage) {
    ReadyCore core({"--chat-delay-ms=50"});
    WsClient ws(core.port, "/ws");
    ASSERT_TRUE(ws.open());
    std::string boundary = "XyZ";
    std::string body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\nHello there\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"corvane_name\"\r\n\r\nClippy\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"images\"; filename=\"a.png\"\r\nContent-Type: "
        "image/png\r\n\r\n\x89PNG\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"images\"; filename=\"b.png\"\r\nContent-Type: "
        "image/png\r\n\r\n\x89PNG\r\n"
        "--XyZ--\r\n";
    // The boundary in the header must match the one written into the body. Two parts share the
    // name images, and both have to be counted.
    auto answer = http(core.port, "POST", "/send-text-to-corvane", body,
                       {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    EXPECT_EQ(answer.status, 200);
    auto user = ws.wait_for("log");
    ASSERT_TRUE(user);
    EXPECT_EQ((*user)["log_type"], "user");
    EXPECT_EQ((*user)["text"], "Hello there");
    // The usage message is awaited before the context is read, because the echo is produced after
    // the chat delay while the POST may already have been answered.
    auto usage = ws.wait_for("conversation_token_usage");
    ASSERT_TRUE(usage);
    EXPECT_EQ((*usage)["corvane_name"], "Clippy");
    auto context = get(core.port, "/corvane-context?corvane_name=Clippy").json_body();
    EXPECT_NE(context.get<std::string>().find("Echo: Hello there [2 images]"), std::string::npos);
}

TEST(WebSocket, ChatErrors) {
    ReadyCore core;
    // Builds a form with the boundary B, which the header map below has to repeat. The arguments
    // vary just the text and the name.
    auto form = [](const std::string& text, const std::string& name) {
        return "--B\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\n" + text +
               "\r\n--B\r\nContent-Disposition: form-data; name=\"corvane_name\"\r\n\r\n" + name +
               "\r\n--B--\r\n";
    };
    std::map<std::string, std::string> mp{{"Content-Type", "multipart/form-data; boundary=B"}};
    EXPECT_EQ(http(core.port, "POST", "/send-text-to-corvane", form("hi", "Nobody"), mp).status, 404);
    EXPECT_EQ(http(core.port, "POST", "/send-text-to-corvane", form("hi", "Old Sparky"), mp).status, 404)
        << "deleted file";
    // Two blanks count as no text, so the form is refused with 422 although the name is valid.
    EXPECT_EQ(http(core.port, "POST", "/send-text-to-corvane", form("  ", "Clippy"), mp).status, 422);
}

TEST(AudioStream, ControlSendsExactFramesAndATextFrame) {
    ReadyCore core;
    WsClient audio(core.port, "/ws/audio");
    ASSERT_TRUE(audio.open());
    // open tells that the handshake is done on the client's side, not that the core has the
    // session in its list. The pause keeps the audio from being sent before that.
    std::this_thread::sleep_for(100ms);
    post(core.port, "/__standin/audio", {{"samples", 3199}, {"odd", true}, {"text_frame", "hello"}});
    bool binary = false;
    auto text = audio.read(2s, &binary);
    ASSERT_TRUE(text);
    EXPECT_FALSE(binary);
    auto odd = audio.read(2s, &binary);
    ASSERT_TRUE(odd);
    EXPECT_TRUE(binary);
    // One byte more than a full frame of 640: an odd length cannot be whole 16-bit samples, which
    // is the case a player has to cope with. It is read before the loop and so stays out of the
    // sum.
    EXPECT_EQ(odd->size(), 641u);
    size_t bytes = 0;
    // The loop ends after 500 ms of silence. 3199 samples of two bytes make 6398 bytes, which is
    // nine full frames and a last one of 638, hence the upper limit instead of an exact size.
    while (auto frame = audio.read(500ms, &binary)) {
        EXPECT_TRUE(binary);
        EXPECT_LE(frame->size(), 640u);
        bytes += frame->size();
    }
    EXPECT_EQ(bytes, 3199u * 2);
}

TEST(AudioStream, ControlDropsOnlyTheAudioSocketsAndTheJournalShowsThem) {
    ReadyCore core;
    WsClient ws(core.port, "/ws");
    WsClient audio(core.port, "/ws/audio");
    ASSERT_TRUE(ws.open());
    ASSERT_TRUE(audio.open());
    std::this_thread::sleep_for(100ms);
    post(core.port, "/__standin/ws/close", {{"audio", true}});
    EXPECT_TRUE(audio.closed_by_peer());
    // The other socket is watched for a while after the audio socket has gone, so a close that
    // comes slightly late is noticed too.
    EXPECT_FALSE(ws.closed_by_peer(300ms));
    std::vector<std::string> ops;
    // The journal also holds this test's own requests, so it is filtered by path. The order of the
    // two entries matters in the comparison.
    for (const auto& e : get(core.port, "/__standin/journal").json_body())
        if (e["path"] == "/ws/audio") ops.push_back(e["op"]);
    EXPECT_EQ(ops, (std::vector<std::string>{"audioOpen", "audioClose"}));
}

TEST(AudioStream, PreviewStreamsToneAndHoldsTheAnswer) {
    ReadyCore core({"--preview-ms=300"});
    WsClient audio(core.port, "/ws/audio");
    WsClient ws(core.port, "/ws");
    ASSERT_TRUE(audio.open());
    ASSERT_TRUE(ws.open());
    std::this_thread::sleep_for(100ms);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(post(core.port, "/voices/preview/edgetts?text=Hi", json{{"config", json::object()}}).status,
              200);
    // The answer is held for the 300 ms of the tone; the limit is 20 ms lower to leave some slack
    // for timers. Time spent on the request itself only adds to the measured span.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 280ms);
    auto log = ws.wait_for("log");
    ASSERT_TRUE(log);
    EXPECT_EQ((*log)["tag"], "playback_started");
    bool binary = false;
    // The frames were sent while the POST was still waiting, so they are already queued on this
    // socket. 640 bytes are 320 samples of 16 bits.
    auto frame = audio.read(2s, &binary);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(binary);
    EXPECT_EQ(frame->size(), 640u);
}

TEST(OriginPolicy, UpgradesFollowTheOriginPolicy) {
    ReadyCore core;
    WsClient good(core.port, "/ws", {{"Origin", "http://localhost:5173"}});
    EXPECT_TRUE(good.open());
    // Browsers do not apply CORS to WebSocket connections, so the server has to judge the Origin
    // header during the upgrade. A refusal is a plain HTTP answer, which is why a status can be
    // read.
    WsClient bad(core.port, "/ws", {{"Origin", "http://evil.test:5173"}});
    EXPECT_FALSE(bad.open());
    EXPECT_EQ(bad.refused_status(), 403);
    // The audio path follows the same rule: localhost alone is not enough when the port is not an
    // accepted one.
    WsClient bad_audio(core.port, "/ws/audio", {{"Origin", "http://localhost:8080"}});
    EXPECT_FALSE(bad_audio.open());
}

TEST(WebSocket, DropAfterClosesEachSession) {
    ReadyCore core({"--ws-drop-after-ms=200"});
    WsClient ws(core.port, "/ws");
    ASSERT_TRUE(ws.open());
    // The client stays idle, so the close can only come from the 200 ms limit.
    EXPECT_TRUE(ws.closed_by_peer(2s));
}
