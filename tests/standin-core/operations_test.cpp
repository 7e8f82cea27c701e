// Operations over HTTP: the kinds of answers, the error forms, CORS and the test-control routes.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "tests/standin-core/harness.hpp"

using namespace standin_test;

// Walks one origin rule through a preflight, an ordinary request and several refusals. Header
// names are looked up in lower case because HttpAnswer stores them that way. A header the core
// left out reads as an empty string through operator[], so it fails its comparison instead of
// throwing.
TEST(OriginPolicy, PreflightAndRefusal) {
    ReadyCore core;
    // The preflight is answered with 204, and the answer has to echo the asking origin and the
    // requested header name exactly. The private-network permission is checked because this
    // request asks for it.
    auto pre = http(core.port, "OPTIONS", "/settings", "",
                    {{"Origin", "http://127.0.0.1:5173"},
                     {"Access-Control-Request-Method", "POST"},
                     {"Access-Control-Request-Headers", "content-type"},
                     {"Access-Control-Request-Private-Network", "true"}});
    EXPECT_EQ(pre.status, 204);
    EXPECT_EQ(pre.headers["access-control-allow-origin"], "http://127.0.0.1:5173");
    EXPECT_EQ(pre.headers["access-control-allow-headers"], "content-type");
    EXPECT_EQ(pre.headers["access-control-allow-private-network"], "true");
    EXPECT_NE(pre.headers["access-control-allow-methods"].find("PATCH"), std::string::npos);

    // The allowed origin in the answer depends on the one in the request, so "Vary: Origin" is
    // needed to keep a cache from handing one origin's answer to another.
    auto ok = get(core.port, "/settings", {{"Origin", "http://localhost:5173"}});
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.headers["access-control-allow-origin"], "http://localhost:5173");
    EXPECT_EQ(ok.headers["vary"], "Origin");

    // The port is the same 5173 as in the accepted cases, so the host name has to decide. The
    // refusal covers the OPTIONS request as well as the GET that would follow it.
    auto refused = get(core.port, "/settings", {{"Origin", "http://evil.test:5173"}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json_body()["detail"], "Origin not allowed");
    EXPECT_EQ(http(core.port, "OPTIONS", "/settings", "", {{"Origin", "http://evil.test"}}).status, 403);
    // The test gives a Host and no Origin here, so the name in Host alone has to be enough for a
    // 403.
    EXPECT_EQ(get(core.port, "/ping", {{"Host", "rebind.evil.test:1234"}}).status, 403);
}

// An added origin counts with its port: the variable names port 3000, so the same host on 3001 is
// still refused.
TEST(OriginPolicy, OptionAddsOrigins) {
    ReadyCore core({}, {"STANDIN_CORE_ALLOW_ORIGINS=http://tools.test:3000"});
    EXPECT_EQ(get(core.port, "/ping", {{"Origin", "http://tools.test:3000"}}).status, 200);
    EXPECT_EQ(get(core.port, "/ping", {{"Origin", "http://tools.test:3001"}}).status, 403);
}

// Uses CoreProcess directly because ReadyCore would switch test control on. The test therefore has
// to wait for the port itself and stops if it gets 0, as no later request could mean anything.
// With control off the routes look unknown (404), and running() shows that the exit call did not
// end the process.
TEST(TestControl, RefusedUnlessSwitchedOn) {
    CoreProcess core(CoreProcess::sidecar({"--timeline=ready"}));
    int port = core.wait_port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(get(port, "/__standin/journal").status, 404);
    EXPECT_EQ(post(port, "/__standin/exit", {{"code", 3}}).status, 404);
    EXPECT_TRUE(core.running());
}

TEST(TestControl, JournalRecordsCallsWithBodiesAndWsMessages) {
    ReadyCore core;
    EXPECT_EQ(post(core.port, "/secrets", {{"openai", "k1"}, {"mcp_files", "k2"}}).status, 200);
    // client_ready travels on another connection than the journal request below. Waiting for a
    // pushed message first keeps the HTTP read from overtaking it.
    WsClient ws(core.port, "/ws");
    ws.send({{"command", "client_ready"}});
    ASSERT_TRUE(ws.wait_for("core_state_changed"));
    json journal = get(core.port, "/__standin/journal").json_body();
    ASSERT_TRUE(journal.is_array());
    // Returns the first entry of that operation, or a null json if there is none. A null fails the
    // body comparison below, and get<bool>() on it throws, so a missing entry can't pass
    // unnoticed.
    auto find = [&](const std::string& op) {
        for (const auto& e : journal)
            if (e["op"] == op) return e;
        return json();
    };
    EXPECT_EQ(find("postSecrets")["body"], (json{{"openai", "k1"}, {"mcp_files", "k2"}}));
    EXPECT_TRUE(find("client_ready")["ws_in"].get<bool>());
    // `since` is exclusive: asking from the last entry's own seq gives an empty list, so a caller
    // can pass the highest seq it has seen and receive only what is new.
    auto last = journal.back()["seq"].get<int>();
    EXPECT_EQ(get(core.port, "/__standin/journal?since=" + std::to_string(last)).json_body().size(), 0u);
}

// The steps share one core and each changes its state, so their order matters: every step has to
// undo its effect, or use it up, before the next one starts.
TEST(TestControl, EmitStateFailPauseAndWsClose) {
    ReadyCore core;
    WsClient ws(core.port, "/ws");
    ASSERT_TRUE(ws.open());
    post(core.port, "/__standin/emit",
         {{"message", {{"command", "skill_dialog"}, {"title", "T"}, {"text", "x"}}}});
    EXPECT_TRUE(ws.wait_for("skill_dialog"));

    // A forced state has two effects: it is pushed to open sockets with its progress, and it makes
    // ordinary operations answer 503. The core has to be set back to "ready" before the next step,
    // or getSettings would give 503 instead of the injected 409.
    post(core.port, "/__standin/state",
         {{"state", "loading_config"}, {"message", "again"}, {"progress", 0.5}});
    auto pushed = ws.wait_for("core_state_changed");
    ASSERT_TRUE(pushed);
    EXPECT_EQ((*pushed)["progress"], 0.5);
    EXPECT_EQ(get(core.port, "/settings").status, 503);
    post(core.port, "/__standin/state", {{"state", "ready"}});

    // With `times` 1 the rule covers exactly one call: the first GET gets 409 and the second is
    // answered normally.
    post(core.port, "/__standin/fail", {{"op", "getSettings"}, {"status", 409}, {"times", 1}});
    EXPECT_EQ(get(core.port, "/settings").status, 409);
    EXPECT_EQ(get(core.port, "/settings").status, 200);

    // Without `hold`, requests during the pause get no answer at all, which shows as status 0, the
    // default in HttpAnswer, and a new socket fails to open. The 450 ms sleep outlasts the 400 ms
    // pause by a small margin.
    post(core.port, "/__standin/pause", {{"ms", 400}});
    EXPECT_EQ(get(core.port, "/ping").status, 0) << "dropped like a vanished core";
    EXPECT_FALSE(WsClient(core.port, "/ws").open());
    std::this_thread::sleep_for(450ms);
    EXPECT_EQ(get(core.port, "/ping").status, 200);
    // With `hold`, the request is kept and answered when the pause ends. The clock starts after
    // the pause call has returned, so part of the 400 ms is already gone; the bound of 350 ms
    // allows for that.
    post(core.port, "/__standin/pause", {{"ms", 400}, {"hold", true}});
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(get(core.port, "/ping").status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 350ms);

    post(core.port, "/__standin/ws/close");
    EXPECT_TRUE(ws.closed_by_peer());
}

namespace {

// Reference to the seeded default configuration, sent as a request body. It goes on saying
// is_default true even after a test has moved the default, and other calls send only a name, so
// the name is what picks the configuration.
json general() {
    return {{"name", "General"}, {"is_default", true}, {"is_deleted", false}};
}
// Builds the body that points at one Corvane: its configuration and its file, with the file name
// derived from the Corvane's name, so "Clippy" becomes "Clippy.yaml". To save, callers add
// "corvane_config" to the result.
json file_ref(const std::string& config, const std::string& name) {
    return {
        {"config_dir", {{"name", config}, {"is_default", false}, {"is_deleted", false}}},
        {"corvane_file", {{"file", name + ".yaml"}, {"name", name}, {"is_deleted", false}, {"avatar", ""}}}};
}
// Like post() but for any method. A null body is sent as an empty one, not as the text "null"; an
// empty array is not null and goes out as "[]", which the tests for wrong body types rely on.
HttpAnswer send(int port, const std::string& method, const std::string& target, const json& body = nullptr) {
    return http(port, method, target, body.is_null() ? "" : body.dump(),
                {{"Content-Type", "application/json"}});
}

}  // namespace

TEST(Operations, ErrorForms) {
    ReadyCore core;
    // The whole body is compared because clients read its structure: a validation error carries a
    // list of objects in `detail`, whereas the 404 answers below carry a plain string there.
    auto missing = get(core.port, "/config");
    EXPECT_EQ(missing.status, 422);
    EXPECT_EQ(missing.json_body(),
              json::parse(
                  R"({"detail":[{"loc":["query","config_name"],"msg":"Field required","type":"missing"}]})"));
    auto unknown = get(core.port, "/config?config_name=Nope");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.json_body()["detail"], "Configuration 'Nope' not found");
    EXPECT_EQ(get(core.port, "/no/such/route").json_body()["detail"], "Not Found");
    EXPECT_EQ(send(core.port, "PATCH", "/settings").status, 405);
    // The body is a complete reference, so the refusal has to come from `enabled=maybe`, which
    // can't be read as a boolean.
    EXPECT_EQ(send(core.port, "POST", "/corvane-skills/toggle?skill_name=Timer&enabled=maybe",
                   file_ref("General", "Clippy"))
                  .status,
              422);
    EXPECT_EQ(send(core.port, "POST", "/settings", json::array()).status, 422)
        << "settings must be an object";
    // Goes through http() because send() takes a json value and could only produce well-formed
    // text.
    EXPECT_EQ(
        http(core.port, "POST", "/settings", "{not json", {{"Content-Type", "application/json"}}).status,
        422);
    EXPECT_EQ(send(core.port, "POST", "/secrets", {{"openai", 5}}).status, 422) << "secrets are texts";

    // The same missing parameter on a second core, now as one string: the parts of `loc` joined
    // with a dot, then a colon and `msg`. So ["query","config_name"] and "Field required" become
    // "query.config_name: Field required".
    ReadyCore text_form({"--detail-text"});
    EXPECT_EQ(get(text_form.port, "/config").json_body()["detail"], "query.config_name: Field required");
}

// One long sequence on a single core: the configurations made at the start are renamed, made
// default and deleted further down, so a step can't be moved or dropped without checking the later
// ones.
TEST(Operations, ConfigurationNamesDuplicatesAndTheCurrentOne) {
    ReadyCore core;
    // The names are already URL-encoded: "..%2Fetc" arrives as "../etc" and "%20lead" with a
    // leading space. Order matters, since "work" is a duplicate only because "Work" was created
    // just before it. "GENERAL" collides with the seeded configuration. A clash gives 409, a
    // malformed name 400.
    const std::vector<std::pair<std::string, int>> creates = {
        {"Work", 200},  {"work", 409},    {"GENERAL", 409}, {"..%2Fetc", 400},
        {"a%2Fb", 400}, {"%20lead", 400}, {"Archive", 200}};
    for (const auto& [name, status] : creates)
        EXPECT_EQ(send(core.port, "POST", "/config/create?config_name=" + name).status, status) << name;
    // A body with a template fills the new configuration, so Fresh has to start with two Corvane
    // files.
    EXPECT_EQ(
        send(core.port, "POST", "/config/create?config_name=Fresh", {{"template", "Star Citizen"}}).status,
        200);
    EXPECT_EQ(get(core.port, "/config/corvanes?config_name=Fresh").json_body().size(), 2u);

    json work = {{"name", "Work"}, {"is_default", false}, {"is_deleted", false}};
    // "WORK" equals the existing "Work" when case is ignored, so the duplicate check has to leave
    // out the configuration being renamed. A name held by a different one still gives 409.
    EXPECT_EQ(send(core.port, "POST", "/config/rename?new_name=WORK", work).status, 200)
        << "a change of case";
    EXPECT_EQ(send(core.port, "POST", "/config/rename?new_name=General", json{{"name", "WORK"}}).status, 409);

    // The socket is opened before the default moves and General is deleted, so the message about
    // the newly loaded configuration can't be missed. Moving the default first decides which
    // configuration takes over.
    WsClient ws(core.port, "/ws");
    EXPECT_EQ(send(core.port, "POST", "/config/default", json{{"name", "WORK"}}).status, 200);
    EXPECT_EQ(send(core.port, "DELETE", "/config", general()).status, 200);
    auto loaded = ws.wait_for("log");
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)["tag"], "config_loaded");
    json dirs = get(core.port, "/configs").json_body();
    EXPECT_EQ(dirs["current_config_dir"]["name"], "WORK") << "the default becomes current";
    int defaults = 0;
    // Each true adds 1, so a sum of 1 rules out both a lost default and two at once.
    for (const auto& d : dirs["config_dirs"]) defaults += d["is_default"].get<bool>();
    EXPECT_EQ(defaults, 1);
    // General is already gone, so removing these three leaves WORK alone and makes the final
    // delete the one that must be refused.
    for (const char* name : {"Star Citizen", "Fresh", "Archive"})
        send(core.port, "DELETE", "/config", json{{"name", name}});
    auto last = send(core.port, "DELETE", "/config", json{{"name", "WORK"}});
    EXPECT_EQ(last.status, 400) << "the last live configuration stays";
}

TEST(Operations, CorvaneSaveRenameDefaultAndRestore) {
    ReadyCore core;
    WsClient ws(core.port, "/ws");
    // The edit starts from the stored configuration, because a save sends the complete Corvane.
    // The file reference below keeps the old name "Sparky" while the configuration says "Sparky
    // Two"; that difference is what asks for a rename.
    json config = get(core.port, "/config?config_name=General").json_body()["config"]["corvanes"]["Sparky"];
    config["name"] = "Sparky Two";
    config["prompts"]["backstory"] = "changed";
    json body = file_ref("General", "Sparky");
    body["corvane_config"] = config;
    EXPECT_EQ(send(core.port, "POST", "/config/save-corvane?set_voice_activation_default=true", body).status,
              200);
    auto toast = ws.wait_for("toast");
    ASSERT_TRUE(toast);
    EXPECT_EQ((*toast)["text"], "Sparky Two saved");

    // A rename has to show in two places: the file list, where both name and file change, and the
    // configuration's map, where the new key replaces the old one.
    json files = get(core.port, "/config/corvanes?config_name=General").json_body();
    bool renamed = false;
    for (const auto& f : files)
        renamed = renamed || (f["name"] == "Sparky Two" && f["file"] == "Sparky Two.yaml");
    EXPECT_TRUE(renamed);
    json corvanes = get(core.port, "/config?config_name=General").json_body()["config"]["corvanes"];
    EXPECT_FALSE(corvanes.contains("Sparky"));
    // The save asked for this Corvane to become the voice activation default, so any earlier
    // default must have lost its flag: one in total, and it is "Sparky Two".
    int defaults = 0;
    for (const auto& [name, c] : corvanes.items()) defaults += c["is_voice_activation_default"].get<bool>();
    EXPECT_EQ(defaults, 1);
    EXPECT_TRUE(corvanes["Sparky Two"]["is_voice_activation_default"].get<bool>());

    // setDefaultCorvane toggles: on another Corvane it moves the default, on the default it clears it.
    auto defaults_now = [&] {
        // Collects every default rather than the first one found, so the checks can tell none, one
        // and several apart. It asks the core again on each call, as the default changes between
        // the calls.
        std::vector<std::string> names;
        // items() refers to the json it walks over, so the answer is kept in a named variable.
        // Before C++23 a temporary in the loop header would be destroyed before the first pass.
        json all = get(core.port, "/config?config_name=General").json_body()["config"]["corvanes"];
        for (const auto& [name, c] : all.items())
            if (c["is_voice_activation_default"].get<bool>()) names.push_back(name);
        return names;
    };
    send(core.port, "POST", "/config/corvane/default?corvane_name=Clippy", general());
    EXPECT_EQ(defaults_now(), std::vector<std::string>{"Clippy"});
    send(core.port, "POST", "/config/corvane/default?corvane_name=Clippy", general());
    EXPECT_TRUE(defaults_now().empty());

    // The two restore checks form a pair: the renamed Corvane has nothing to go back to, while
    // Clippy does once its backstory has been edited.
    EXPECT_FALSE(
        send(core.port, "POST", "/config/corvane/can-restore-defaults", file_ref("General", "Sparky Two"))
            .json_body()
            .get<bool>());
    // `corvanes` was read before the default was toggled. Clippy was not the default then and is
    // not now, so saving this older copy changes nothing but the backstory.
    config = corvanes["Clippy"];
    config["prompts"]["backstory"] = "edited";
    body = file_ref("General", "Clippy");
    body["corvane_config"] = config;
    send(core.port, "POST", "/config/save-corvane?silent=true", body);
    EXPECT_TRUE(send(core.port, "POST", "/config/corvane/can-restore-defaults", file_ref("General", "Clippy"))
                    .json_body()
                    .get<bool>());
    // The restore is judged by the stored text, which must be the seeded backstory again and not
    // "edited".
    send(core.port, "POST", "/config/corvane/restore-defaults", file_ref("General", "Clippy"));
    EXPECT_EQ(get(core.port, "/config?config_name=General")
                  .json_body()["config"]["corvanes"]["Clippy"]["prompts"]["backstory"],
              "a helpful paperclip");

    // One body serves three attempts, with only `new_name` changing. "atc" clashes with a Corvane
    // in the target configuration when case is ignored (409), a name with path parts is malformed
    // (400), and "Clippy Copy" succeeds with a file name derived from it.
    json dup = {{"source_config_dir", general()},
                {"source_corvane_file", file_ref("General", "Clippy")["corvane_file"]},
                {"target_config_dir", {{"name", "Star Citizen"}}},
                {"new_name", "atc"}};
    EXPECT_EQ(send(core.port, "POST", "/config/corvane/duplicate", dup).status, 409)
        << "duplicate ignoring case";
    dup["new_name"] = "Clippy/../x";
    EXPECT_EQ(send(core.port, "POST", "/config/corvane/duplicate", dup).status, 400);
    dup["new_name"] = "Clippy Copy";
    auto copy = send(core.port, "POST", "/config/corvane/duplicate", dup);
    EXPECT_EQ(copy.json_body()["corvane_file"]["file"], "Clippy Copy.yaml");
}

TEST(Operations, StoredDocumentsHudMemoriesSecrets) {
    ReadyCore core;
    // The second post leaves groq out, and groq has to be gone afterwards: a caller that wants to
    // keep a secret must send it again.
    EXPECT_EQ(send(core.port, "POST", "/secrets", {{"openai", "a"}, {"groq", "b"}}).status, 200);
    send(core.port, "POST", "/secrets", {{"openai", "c"}});
    EXPECT_EQ(get(core.port, "/secrets").json_body(), (json{{"openai", "c"}})) << "the whole map is replaced";

    WsClient ws(core.port, "/ws");
    // A protected profile gives 400 with a reason; an id that doesn't exist, checked further down,
    // gives 404.
    auto refused = send(core.port, "DELETE", "/hud/profiles/hp-default");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json_body()["detail"], "The default profile can't be deleted");
    // The answer to a profile change is the complete HUD state, so the test reads the new profile
    // from it without another GET. The new one is appended last and gets the id "hp-1".
    json state = send(core.port, "POST", "/hud/profiles", {{"name", "Combat"}, {"copy_from", "hp-default"}})
                     .json_body();
    ASSERT_EQ(state["profiles"].size(), 3u);
    json combat = state["profiles"].back();
    EXPECT_EQ(combat["id"], "hp-1");
    EXPECT_TRUE(ws.wait_for("hud_profiles_changed"));
    // hp-default takes General first, then hp-1 claims General and Star Citizen. The second update
    // has to take General away from hp-default, whose list ends up empty even though that request
    // never names it.
    json def = state["profiles"][0];
    def["configs"] = {"General"};
    send(core.port, "PUT", "/hud/profiles/hp-default", def);
    combat["configs"] = {"General", "Star Citizen"};
    state = send(core.port, "PUT", "/hud/profiles/hp-1", combat).json_body();
    EXPECT_EQ(state["profiles"][0]["configs"], json::array()) << "a configuration uses one profile";
    EXPECT_EQ(send(core.port, "POST", "/hud/profiles/hp-1/preview", {{"enabled", true}})
                  .json_body()["preview_profile_id"],
              "hp-1");
    EXPECT_EQ(send(core.port, "DELETE", "/hud/profiles/nope").status, 404);

    // Memories are listed by Corvane name but changed and deleted by their own id. Editing m-2
    // keeps the count at 5 and deleting m-1 brings it to 4, which moves the edited m-2 to the
    // front. A second delete of m-1 finds nothing.
    EXPECT_EQ(get(core.port, "/memories/Clippy").json_body().size(), 5u);
    EXPECT_EQ(send(core.port, "PUT", "/memories/m-2", {{"content", "Bought it"}}).status, 200);
    EXPECT_EQ(send(core.port, "DELETE", "/memories/m-1").status, 200);
    EXPECT_EQ(send(core.port, "DELETE", "/memories/m-1").status, 404);
    json left = get(core.port, "/memories/Clippy").json_body();
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[0]["content"], "Bought it");
    send(core.port, "DELETE", "/memories/Clippy/all");
    EXPECT_EQ(get(core.port, "/memories/Clippy").json_body().size(), 0u);
}

TEST(Operations, LocalModelDownloadAndGamePresets) {
    ReadyCore core;
    // The second request has to arrive while the first download is still running; it is turned
    // down with `success` false and not with an HTTP error.
    auto started = send(core.port, "POST", "/settings/local-ai/download-models?support=true").json_body();
    EXPECT_TRUE(started["success"].get<bool>());
    auto again = send(core.port, "POST", "/settings/local-ai/download-models?support=true").json_body();
    EXPECT_FALSE(again["success"].get<bool>()) << "one download at a time";
    EXPECT_TRUE(again["is_downloading"].get<bool>());
    // Timed against a download that runs by the clock: about 700 ms in, the status names the file
    // in progress, and after 2800 ms more, 3.5 seconds in all, it has to be finished. A slower
    // simulated download would need longer sleeps here.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    json status = get(core.port, "/settings/local-ai/status").json_body();
    EXPECT_EQ(status["download_progress"]["file"], "qwen-1.5b.gguf") << "the stored file";
    std::this_thread::sleep_for(std::chrono::milliseconds(2800));
    EXPECT_TRUE(get(core.port, "/settings/local-ai/status").json_body()["is_ready"].get<bool>());
    json embeds = get(core.port, "/settings/local-ai/embed-models").json_body();
    EXPECT_TRUE(embeds[0]["downloaded"].get<bool>());

    // One switch feeds two lists, the speech recognition presets and the pronunciation presets.
    // Turning it off has to take the entry out again.
    send(core.port, "POST", "/star-citizen/plays?plays=true");
    json settings = get(core.port, "/settings").json_body();
    EXPECT_EQ(settings["stt"]["presets"], json::array({"star_citizen"}));
    EXPECT_EQ(settings["pronunciation"]["presets"], json::array({"star_citizen"}));
    send(core.port, "POST", "/star-citizen/plays?plays=false");
    EXPECT_EQ(get(core.port, "/settings").json_body()["stt"]["presets"], json::array());
}

TEST(Operations, OtherSpokenLanguage) {
    ReadyCore core;
    // `spoken` is what the settings must hold afterwards and `other_set` tells whether
    // `other_language` is filled. "it" is stored under its own code; "pl" is stored as "other"
    // with its details in `other_language`.
    struct Case {
        std::string code;
        json spoken;
        bool other_set;
    };
    // Both cases run on the same core, so "it" comes first, while no other language has been
    // stored yet.
    for (const Case& c : {Case{"it", "it", false}, Case{"pl", "other", true}}) {
        SCOPED_TRACE(c.code);
        json answer = post(core.port, "/spoken_language/other",
                           {{"code", c.code}, {"name", "N"}, {"english_name", "E"}})
                          .json_body();
        EXPECT_EQ(answer["language"]["code"], c.code);
        EXPECT_EQ(answer["switched_corvanes"].size(), 2u) << "the fixture's answer";
        json settings = get(core.port, "/settings").json_body();
        EXPECT_EQ(settings["spoken_language"], c.spoken);
        EXPECT_EQ(settings["other_language"].is_object(), c.other_set);
    }
    EXPECT_EQ(post(core.port, "/spoken_language/other", {{"code", "xx"}}).status, 404);
}

TEST(Operations, AvatarVariantsAreServedPicturesForTheLanOrigin) {
    ReadyCore core;
    // The answer to the post is the complete variant, and the list has to begin with that same
    // object.
    json variant =
        post(core.port, "/avatar-variants", {{"corvane_name", "Clippy"}, {"prompt", "p"}}).json_body();
    EXPECT_EQ(get(core.port, "/avatar-variants?corvane_name=Clippy").json_body()[0], variant)
        << "newest first";
    // The address is relative to the core, so it can be used directly as the target of the next
    // request.
    const std::string url = variant["url"];
    ASSERT_TRUE(url.starts_with("/"));
    auto picture = get(core.port, url, {{"Origin", "http://127.0.0.2:4173"}, {"Host", "127.0.0.2"}});
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.headers["access-control-allow-origin"], "http://127.0.0.2:4173");
    EXPECT_EQ(picture.headers["content-type"], "image/png");
    // A PNG starts with an 8-byte signature holding "PNG" from byte 1. The header chunk's length
    // and type take the next 8 bytes, so the width lies at bytes 16 to 19 and the height at 20 to
    // 23. The size check comes first because substr() throws when it starts past the end.
    ASSERT_GT(picture.body.size(), 24u);
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");
    EXPECT_NE(picture.body.substr(16, 4), picture.body.substr(20, 4)) << "not square";

    // A failure rule without a status gives 500. It is used up by the first request, so the second
    // succeeds, and its added query doesn't change which file is found.
    post(core.port, "/__standin/fail", {{"op", "avatarFile"}, {"times", 1}});
    EXPECT_EQ(get(core.port, url).status, 500);
    EXPECT_EQ(get(core.port, url + "?canvas=1").status, 200);
    EXPECT_EQ(get(core.port, "/avatar-files/Clippy/variant-99.png").status, 404);

    json phrases = get(core.port, "/image-style-prompts").json_body();
    EXPECT_EQ(phrases.size(), 14u);
    std::string anime;
    for (const auto& p : phrases)
        if (p["style"] == "anime") anime = p["prompt"];
    // The prompt has to contain the phrase listed for the chosen style, so the list and the prompt
    // builder must agree on the wording.
    const std::string written = post(core.port, "/avatar-prompt",
                                     {{"corvane_name", "Clippy"}, {"style", "anime"}, {"wishes", "a hat"}})
                                    .json_body()["prompt"];
    EXPECT_NE(written.find(anime), std::string::npos) << written;
}

TEST(Operations, NamesFromTheUiNeverBecomePaths) {
    ReadyCore core;
    // "..%2Fsecrets.json" decodes to a path leading out of the folder, so the check has to work on
    // the decoded name. The plain file name right after it is accepted.
    EXPECT_EQ(
        send(core.port, "DELETE", "/avatar-variants?corvane_name=Clippy&file_name=..%2Fsecrets.json").status,
        400);
    EXPECT_EQ(
        send(core.port, "DELETE", "/avatar-variants?corvane_name=Clippy&file_name=variant-0.svg").status,
        200);
    EXPECT_EQ(
        send(core.port, "POST", "/avatar-variants", {{"corvane_name", "../Clippy"}, {"prompt", "p"}}).status,
        400);
    // `path` may be empty or a relative folder such as fx/loud, but not a parent, an absolute path
    // or one with a backslash (%5C). `name` has to be a bare file name ending in .mp3.
    const std::vector<std::pair<std::string, int>> sfx = {
        {"path=&name=boom.mp3", 200},        {"path=fx/loud&name=boom.mp3", 200},
        {"path=..%2Fup&name=boom.mp3", 400}, {"path=%2Fabs&name=boom.mp3", 400},
        {"path=a%5Cb&name=boom.mp3", 400},   {"path=&name=boom.wav", 400},
        {"path=&name=..%2Fboom.mp3", 400}};
    for (const auto& [query, status] : sfx)
        EXPECT_EQ(send(core.port, "POST", "/audio-library/generate-sfx/elevenlabs?prompt=x&" + query).status,
                  status)
            << query;
    // Two of the seven calls are accepted. A refused call that still added an entry would push the
    // total above 4.
    EXPECT_EQ(get(core.port, "/audio-library").json_body().size(), 4u);
}

TEST(Operations, FixedAnswersAcknowledgementsAndTheFixtureFile) {
    // mkstemp() writes the final name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char path[] = "/tmp/standin-fixture-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string patch =
        R"({"answers": {"getConfigTemplates": [{"name": "Only"}]}, "secrets": {"corvane_pro": "tok"}})";
    ASSERT_EQ(write(fd, patch.data(), patch.size()), static_cast<ssize_t>(patch.size()));
    close(fd);
    // ReadyCore returns with the core started, so the file can be removed right away. The checks
    // below still depend on its content, which means the core has to read it at start-up and keep
    // it.
    ReadyCore core({std::string("--fixture=") + path});
    unlink(path);
    // The patch replaces this operation's answer as a whole, so the list holds just the one entry
    // and none of the seeded templates.
    EXPECT_EQ(get(core.port, "/configs/templates").json_body(), json::parse(R"([{"name":"Only"}])"));
    EXPECT_EQ(get(core.port, "/system-info").json_body()["core"]["version"], "3.2.15")
        << "the rest of the seed stays";
    EXPECT_EQ(get(core.port, "/models/corvane-pro/routes").status, 200) << "the patched secret counts";
    // The encoded slash belongs to the model's name, "openai/gpt-4o", and must not split the route
    // into another segment.
    EXPECT_EQ(get(core.port, "/models/metadata/openai%2Fgpt-4o").json_body()["max_input_tokens"], 128000);
    EXPECT_EQ(get(core.port, "/models/metadata/sample_spec").status, 404) << "not a record";
    // Without a key the voice list is refused with 401; a key passed in the query is enough to get
    // it.
    EXPECT_EQ(get(core.port, "/voices/hume").status, 401);
    EXPECT_EQ(get(core.port, "/voices/hume?api_key=k").json_body()[0]["id"], "hu-1");
    // Conrad and the multilingual Vivienne speak German.
    EXPECT_EQ(get(core.port, "/voices/azure/corvane-pro?filter_language=de").json_body().size(), 2u);
    // The first call starts a job that is still running when the second arrives, so the second
    // reports why nothing was started.
    EXPECT_EQ(send(core.port, "POST", "/pocket_tts/precompute_voices").json_body()["started"], true);
    EXPECT_EQ(send(core.port, "POST", "/pocket_tts/precompute_voices").json_body()["reason"],
              "already running");

    // The acknowledgement is the JSON text null, not an empty body. The journal check below finds
    // the path in decoded form, "/etc" for "%2Fetc".
    EXPECT_EQ(send(core.port, "POST", "/open-filemanager?path=%2Fetc").body, "null");
    EXPECT_EQ(send(core.port, "POST", "/open-filemanager").status, 422);
    json journal = get(core.port, "/__standin/journal").json_body();
    bool seen = false;
    for (const auto& e : journal)
        seen = seen || (e["op"] == "openFileManager" && e["query"]["path"] == "/etc");
    EXPECT_TRUE(seen);
}

TEST(Operations, PocketTtsLoadsAfterAChangeAndPreparesVoicesOneByOne) {
    // Loading starts 150 ms after the save and takes 400 ms, so it runs from about 150 to 550 ms.
    // The checks fall at about 0, 300 and 700 ms: before, during and after it. Changing either
    // option means moving the sleeps as well.
    ReadyCore core({"--pocket-load-delay-ms=150", "--pocket-load-ms=400"});
    auto status = [&] { return get(core.port, "/pocket_tts/status").json_body(); };
    json settings = get(core.port, "/settings").json_body();
    settings["pocket_tts"]["quality"] = "high";
    send(core.port, "POST", "/settings", settings);
    EXPECT_FALSE(status()["is_loading"].get<bool>()) << "the core has not begun yet";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(status()["is_loading"].get<bool>());
    // Voices can't be prepared while the model is loading, so this call is refused now and
    // accepted once loading has ended.
    EXPECT_EQ(send(core.port, "POST", "/pocket_tts/precompute_voices").json_body()["reason"],
              "model loading");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(status()["is_loading"].get<bool>());
    EXPECT_EQ(status()["model"], "pocket-tts-high_24l");

    EXPECT_EQ(send(core.port, "POST", "/pocket_tts/precompute_voices").json_body(),
              json::parse(R"({"started": true, "total": 3})"));
    // `precompute_current` counts from 1, so the first voice is in progress straight after the
    // start. When the job is over it stays at the total, 3, and only `precompute_running` falls
    // back to false. The 2700 ms sleep has to cover all three voices.
    json first = status();
    EXPECT_TRUE(first["precompute_running"].get<bool>());
    EXPECT_EQ(first["precompute_current"], 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2700));
    json last = status();
    EXPECT_FALSE(last["precompute_running"].get<bool>());
    EXPECT_EQ(last["precompute_current"], 3);
    EXPECT_EQ(last["precompute_total"], 3);

    // `settings` still asks for quality "high" from the earlier change; for this language the
    // status must nevertheless say that no high quality model exists.
    settings["spoken_language"] = "nl";
    send(core.port, "POST", "/settings", settings);
    EXPECT_FALSE(status()["has_high_quality"].get<bool>()) << "one model size for this language";
    EXPECT_EQ(send(core.port, "POST", "/stt/test/start").json_body(), true);
}

TEST(Operations, InjectedFailuresStartupErrorsAndEarlyCalls) {
    // Entries are separated by commas and read as operation, status and an optional detail.
    // "getSettings:409:busy" gives 409 with the detail "busy". The getConfig request is valid in
    // itself, so its 422 comes from the rule, while getSecrets, which has no rule, works as usual.
    ReadyCore core({}, {"STANDIN_CORE_FAIL=getSettings:409:busy,getConfig:422"});
    auto busy = get(core.port, "/settings");
    EXPECT_EQ(busy.status, 409);
    EXPECT_EQ(busy.json_body()["detail"], "busy");
    EXPECT_EQ(get(core.port, "/config?config_name=General").status, 422);
    EXPECT_EQ(get(core.port, "/secrets").status, 200);

    // Each entry is an error type and a secret name joined by a colon, and the answer keeps their
    // order.
    ReadyCore missing({}, {"STANDIN_CORE_STARTUP_ERRORS=missing_secret:openai,missing_secret:groq"});
    json errors = get(missing.port, "/startup-errors").json_body();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]["error_type"], "missing_secret");
    EXPECT_EQ(errors[1]["secret_name"], "groq");

    // ReadyCore would bring the core to "ready", so this one is started by hand. Even a core that
    // never gets there has to announce its port, and with --serve-early it answers operations that
    // would otherwise wait for readiness.
    CoreProcess early(CoreProcess::sidecar({"--never-ready", "--serve-early"}));
    int port = early.wait_port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(get(port, "/settings").status, 200);
}

TEST(Operations, BehavioursPushTheirMessages) {
    ReadyCore core;
    // The socket is opened before any call, so no push is missed. wait_for() reads on until the
    // wanted command arrives, so the waits follow the order in which the messages are expected.
    WsClient ws(core.port, "/ws");
    send(core.port, "POST", "/star-citizen/plays?plays=true");
    auto gamelog = ws.wait_for("sc_gamelog_state_changed");
    ASSERT_TRUE(gamelog);
    EXPECT_TRUE((*gamelog)["status"]["running"].get<bool>());
    EXPECT_TRUE(ws.wait_for("sc_telemetry_state_changed"));
    EXPECT_EQ(get(core.port, "/settings").json_body()["star_citizen"]["plays"], true);

    // The core was started on port 0, so the address it hands out has to contain the port it
    // really received.
    auto auth = send(core.port, "POST", "/mcp-servers/oauth/authorize?mcp_name=web-search").json_body();
    EXPECT_EQ(auth["authorization_url"],
              "http://127.0.0.1:" + std::to_string(core.port) + "/__standin/oauth/web-search");
    auto oauth = ws.wait_for("mcp_oauth_state_changed");
    ASSERT_TRUE(oauth);
    EXPECT_TRUE((*oauth)["is_authorized"].get<bool>());

    // A preset's words are not the user's own list: storing them pushes no "stt_vocabulary_changed".
    EXPECT_EQ(send(core.port, "PUT", "/stt/vocabulary/presets/gaming", json::array({"one"})).json_body(),
              json::array({"one"}));
    EXPECT_EQ(get(core.port, "/stt/vocabulary/presets/gaming").json_body(), json::array({"one"}));
    // Storing an empty list doesn't leave the preset empty: it drops the stored words and brings
    // the preset's own back.
    EXPECT_EQ(send(core.port, "PUT", "/stt/vocabulary/presets/gaming", json::array()).json_body(),
              json::array({"respawn", "loadout"}));

    // Both stages use the same command, so two waits in a row read them in turn: first the start,
    // then the result with its summary.
    send(core.port, "POST", "/condense-conversation?corvane_name=Clippy");
    auto started = ws.wait_for("conversation_condensation");
    ASSERT_TRUE(started);
    EXPECT_EQ((*started)["status"], "started");
    auto done = ws.wait_for("conversation_condensation");
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->contains("summary_text"));
}

TEST(TestControl, DelayHoldsOneOperationAndTheJournalShowsOverlap) {
    ReadyCore core;
    const json star_citizen = {{"name", "Star Citizen"}, {"is_default", false}, {"is_deleted", false}};
    auto default_name = [&] {
        json dirs = get(core.port, "/configs").json_body();
        for (const auto& c : dirs["config_dirs"])
            if (c["is_default"].get<bool>()) return c["name"].get<std::string>();
        return std::string();
    };
    auto calls = [&](const std::string& op) {
        json out = json::array();
        for (const auto& e : get(core.port, "/__standin/journal").json_body())
            if (e["op"] == op) out.push_back(e);
        return out;
    };
    // Polls the journal every 10 ms for up to 3 seconds; the sleep sits in the loop's step, so it
    // runs only between attempts. This works because a call is entered in the journal when it
    // arrives and not when it is answered, so a held call is already visible.
    auto wait_calls = [&](const std::string& op, size_t n) {
        for (auto deadline = std::chrono::steady_clock::now() + 3s;
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms))
            if (calls(op).size() >= n) return true;
        return false;
    };

    // Late: both held calls arrive before either is handled, so the second overlaps the first.
    post(core.port, "/__standin/delay",
         {{"op", "setDefaultConfig"}, {"ms", 400}, {"times", 2}, {"late", true}});
    auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> held;
    for (int i = 0; i < 2; ++i)
        held.emplace_back(
            [&] { EXPECT_EQ(send(core.port, "POST", "/config/default", star_citizen).status, 200); });
    ASSERT_TRUE(wait_calls("setDefaultConfig", 2));
    EXPECT_EQ(default_name(), "General") << "not handled before the delay";
    for (auto& t : held) t.join();
    // Two calls held side by side take about 400 ms together; the lower bound leaves a little room
    // for timing.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 350ms);
    EXPECT_EQ(default_name(), "Star Citizen");
    json two = calls("setDefaultConfig");
    // Either thread may arrive first, so the values are compared without order. The call that
    // arrives first overlaps nothing (0) and the other overlaps one (1). A multiset keeps equal
    // values apart, so two zeros or two ones would fail.
    std::multiset<int> overlaps = {two[0]["overlap"].get<int>(), two[1]["overlap"].get<int>()};
    EXPECT_EQ(overlaps, (std::multiset<int>{0, 1}));
    EXPECT_LE(two[0]["t_ms"].get<int>(), two[1]["t_ms"].get<int>());

    // The rule is used up: the next call is quick and overlaps nothing.
    started = std::chrono::steady_clock::now();
    send(core.port, "POST", "/config/default", general());
    // The bound lies below the 400 ms of the rule, so a call that was still being held would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_EQ(calls("setDefaultConfig").back()["overlap"], 0);

    // Not late: the call takes effect at once and only its answer waits.
    post(core.port, "/__standin/delay", {{"op", "setDefaultConfig"}, {"ms", 600}});
    // Written by the thread below and read by the test while that thread runs, hence atomic.
    std::atomic<bool> answered = false;
    std::thread slow([&] {
        send(core.port, "POST", "/config/default", star_citizen);
        answered = true;
    });
    // Four calls: the two held ones, the quick one and this one. The checks after it have to run
    // within the 600 ms delay, when the new default is already visible but the answer is still
    // outstanding.
    ASSERT_TRUE(wait_calls("setDefaultConfig", 4));
    EXPECT_EQ(default_name(), "Star Citizen");
    EXPECT_FALSE(answered);
    slow.join();

    // ms 0 removes the rule.
    post(core.port, "/__standin/delay", {{"op", "setDefaultConfig"}, {"ms", 0}});
    started = std::chrono::steady_clock::now();
    send(core.port, "POST", "/config/default", general());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 300ms);
}

TEST(Operations, CorvaneSaveTakesTheAvatarAndValidatesProvidersWhenAsked) {
    ReadyCore core;
    auto clippy = [&] {
        return get(core.port, "/config?config_name=General").json_body()["config"]["corvanes"]["Clippy"];
    };
    // The avatar belongs to the file reference and not to the Corvane's configuration, so it is
    // read back from the file list.
    json body = file_ref("General", "Clippy");
    body["corvane_file"]["avatar"] = "data:image/png;base64,AAAA";
    body["corvane_config"] = clippy();
    body["corvane_config"]["features"]["conversation_provider"] = "nobody";
    // Without validation the core keeps what it is given; with it an unknown provider is refused.
    EXPECT_EQ(send(core.port, "POST", "/config/save-corvane?silent=true", body).status, 200);
    json files = get(core.port, "/config/corvanes?config_name=General").json_body();
    EXPECT_EQ(files[0]["avatar"], "data:image/png;base64,AAAA");
    auto refused =
        send(core.port, "POST", "/config/save-corvane?silent=true&skip_config_validation=false", body);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json_body()["detail"], "Unknown conversation provider 'nobody'");
    body["corvane_config"]["features"]["conversation_provider"] = "groq";
    // A value of the wrong type counts as an unknown provider and gives 400, not the 422 used for
    // malformed requests. It is replaced by a valid one next, so that the last save passes with
    // both providers known.
    body["corvane_config"]["features"]["tts_provider"] = 7;
    EXPECT_EQ(send(core.port, "POST", "/config/save-corvane?skip_config_validation=false", body).status, 400);
    body["corvane_config"]["features"]["tts_provider"] = "edge_tts";
    EXPECT_EQ(send(core.port, "POST", "/config/save-corvane?skip_config_validation=false", body).status, 200);

    // A test patches one Corvane of the live state.
    EXPECT_EQ(post(core.port, "/__standin/corvane",
                   {{"config", "General"},
                    {"name", "Clippy"},
                    {"patch", {{"created_with_version", nullptr}}},
                    {"file", {{"avatar", "/avatars/clippy.png"}}}})
                  .status,
              200);
    // The patch touches only the fields it names: the provider "groq" from the last accepted save
    // has to survive it, while the avatar comes from the separate `file` part.
    EXPECT_TRUE(clippy()["created_with_version"].is_null());
    EXPECT_EQ(clippy()["features"]["conversation_provider"], "groq");
    EXPECT_EQ(get(core.port, "/config/corvanes?config_name=General").json_body()[0]["avatar"],
              "/avatars/clippy.png");
}

TEST(Operations, PlaygroundAnswersGrowWithTheRequestAndAnAnswerRuleStandsInForThem) {
    ReadyCore core;
    json bench = post(core.port, "/settings/local-ai/playground/benchmark?iterations=4").json_body();
    // Counts the snapshots by label prefix so they can be compared with the runs reported
    // elsewhere in the same answer. With 4 iterations there are 4 * 3 = 12 support snapshots, and
    // the total is both groups plus one.
    int support = 0, embed = 0;
    for (const auto& s : bench["snapshots"]) {
        std::string label = s["label"];
        support += label.starts_with("support_");
        embed += label.starts_with("embed_");
    }
    EXPECT_EQ(bench["iterations"], 4);
    EXPECT_EQ(support, static_cast<int>(bench["runs"]["support_runs"].size()));
    EXPECT_EQ(embed, static_cast<int>(bench["runs"]["embed_runs"].size()));
    EXPECT_EQ(support, 4 * 3);
    EXPECT_EQ(bench["snapshots"].size(), static_cast<size_t>(support + embed + 1)) << "the model load";

    // Three iterations give three responses. The `reasoning` field is left out completely unless
    // it was asked for, so clients have to test for its presence.
    json chat = {{"system_message", ""}, {"user_message", "hi"}, {"reasoning", false}, {"iterations", 3}};
    json plain = post(core.port, "/settings/local-ai/playground/chat", chat).json_body();
    ASSERT_EQ(plain["responses"].size(), 3u);
    EXPECT_FALSE(plain["responses"][0].contains("reasoning"));
    EXPECT_EQ(plain["responses"][2]["truncated"], true);
    chat["reasoning"] = true;
    EXPECT_TRUE(post(core.port, "/settings/local-ai/playground/chat", chat)
                    .json_body()["responses"][0]
                    .contains("reasoning"));

    // The answer keeps the order of the texts, and each preview depends on its text, so two
    // different texts must not look alike.
    json texts = json::array({"tea", "coffee"});
    json embedded = post(core.port, "/settings/local-ai/playground/embed", texts).json_body();
    ASSERT_EQ(embedded["embeddings"].size(), 2u);
    EXPECT_EQ(embedded["embeddings"][1]["text"], "coffee");
    EXPECT_NE(embedded["embeddings"][0]["preview"], embedded["embeddings"][1]["preview"]);

    // The rule answers for its calls, then the operation's own answer is back.
    const json refused = {{"success", false}, {"error", "model not loaded"}};
    post(core.port, "/__standin/answer", {{"op", "playgroundEmbed"}, {"answer", refused}, {"times", 1}});
    EXPECT_EQ(post(core.port, "/settings/local-ai/playground/embed", texts).json_body(), refused);
    EXPECT_EQ(post(core.port, "/settings/local-ai/playground/embed", texts).json_body()["success"], true);
    // No embed call is made between setting this rule and the reset, so the rule would still apply
    // to the last request if the reset had not removed it.
    post(core.port, "/__standin/answer", {{"op", "playgroundEmbed"}, {"answer", refused}});
    post(core.port, "/__standin/reset");
    EXPECT_EQ(post(core.port, "/settings/local-ai/playground/embed", texts).json_body()["success"], true);
}
