/*
 * Acts on the JSON commands that UI clients send over the WebSocket. handle_ui_message passes a
 * message to dispatch_ui_message, which parses and journals it and then picks the action by its
 * command string. Recording commands keep their progress in the store's runtime object, where
 * recording names the open recording and recording_seq numbers the single ones, so that a timer
 * and a stop can tell whether a recording is still theirs to answer.
 */
#include "ws_messages.hpp"

#include "log.hpp"

namespace standin {
namespace {

json& recorded(Ctx& ctx, const char* kind) {
    return ctx.store["recorded_actions"][kind];
}

// A single recording (a key, a mouse or joystick button) stays open for --record-delay-ms and then answers
// from the fixture, unless a stop_recording ends it first. Each start replaces the open one.
void start_single(Ctx& ctx, const char* kind) {
    json& runtime = ctx.store["runtime"];
    // The number lets an outdated timer recognise itself: if one start makes it 5 and a second
    // start makes it 6, the first timer finds 6 instead of 5 and gives no answer.
    int seq = runtime.value("recording_seq", 0) + 1;
    runtime["recording_seq"] = seq;
    runtime["recording"] = "single";
    // kind is captured as a bare pointer, so callers must pass a string that outlives the delay,
    // such as a literal.
    ctx.after(ctx.options.record_delay_ms, [&ctx, kind, seq] {
        // Looked up anew, as a store reset during the delay would leave the outer reference
        // dangling.
        json& rt = ctx.store["runtime"];
        if (rt.value("recording_seq", 0) != seq || rt.value("recording", "") != "single") return;
        rt["recording"] = "";
        json r = recorded(ctx, kind);
        ctx.push({{"command", "actions_recorded"}, {"actions", r["actions"]}, {"binding", r["binding"]}});
    });
}

void stop_recording(Ctx& ctx, const json& msg) {
    json& runtime = ctx.store["runtime"];
    std::string active = runtime.value("recording", "");
    if (active.empty()) return;  // nothing to stop
    // Cleared before answering, so a pending single timer finds no open recording and stays
    // silent.
    runtime["recording"] = "";
    bool has_key = msg.contains("add_key") && msg["add_key"].is_string();
    if (active == "single") {
        // A clicked key is the recording; a bare stop cancels it without an answer.
        if (!has_key) return;
        std::string key = msg["add_key"];
        ctx.push({{"command", "actions_recorded"},
                  {"actions", json::array({{{"keyboard", {{"hotkey", key}}}}})},
                  {"binding", {{"device", "keyboard"}, {"keys", json::array({{{"name", key}}})}}}});
        return;
    }
    // Whatever type was started other than single gets the macro fixture. An added key goes behind
    // its actions, while the binding stays as recorded.
    json r = recorded(ctx, "macro");
    json actions = r["actions"];
    if (has_key) actions.push_back({{"keyboard", {{"hotkey", msg["add_key"]}}}});
    ctx.push({{"command", "actions_recorded"}, {"actions", actions}, {"binding", r["binding"]}});
}

void save_secret(Ctx& ctx, const json& msg) {
    std::string name = msg.value("secret_name", "");
    // An empty value is accepted but an empty name is not; saving the same name again overwrites
    // it.
    if (name.empty() || !msg.contains("secret_value") || !msg["secret_value"].is_string()) {
        log_warn("ws in: save_secret without secret_name or secret_value, ignored");
        return;
    }
    ctx.store["secrets"][name] = msg["secret_value"];
    std::string text = "Secret '" + name + "' saved";
    ctx.push_log({{"text", text}, {"log_type", "info"}, {"tag", "secret_saved"}});
    if (msg.value("show_message", true)) ctx.toast("success", text);
}

}  // namespace

namespace {
void dispatch_ui_message(Ctx& ctx, const std::shared_ptr<Peer>& from, const std::string& text) {
    json msg = json::parse(text, nullptr, false);
    if (msg.is_discarded() || !msg.is_object() || !msg.contains("command") || !msg["command"].is_string()) {
        log_warn("ws in: not a command message, ignored");
        return;
    }
    std::string command = msg["command"];
    // Journaled before the command is examined, so unknown commands and those that throw later are
    // recorded too.
    ctx.journal.add({{"op", command},
                     {"method", "WS"},
                     {"path", "/ws"},
                     {"query", json::object()},
                     {"body", msg},
                     {"ws_in", true}});
    log_info("ws in: " + command);

    if (command == "client_ready") {
        // Only the client that reported ready gets the state and the skill list, not the others.
        ctx.ws.send_to(from, core_state_message(ctx.readiness.current()));
        if (ctx.options.skill_events)
            for (const auto& skill : ctx.store["skills"])
                ctx.ws.send_to(from, {{"command", "skill_registered"},
                                      {"skill", skill["name"]},
                                      {"version", "1.0.0"},
                                      {"origin", skill.value("is_custom", false) ? "custom" : "bundled"},
                                      {"outcome", "loaded"},
                                      {"api_version", "2"},
                                      {"id_hash", "h-" + skill["name"].get<std::string>()}});
    } else if (command == "client_logged_in") {
        ctx.store["runtime"]["account_name"] = msg.value("account_name", "");
    } else if (command == "client_logged_out") {
        ctx.store["runtime"]["account_name"] = "";
    } else if (command == "save_secret") {
        save_secret(ctx, msg);
    } else if (command == "record_keyboard_actions") {
        std::string type = msg.value("recording_type", "single");
        if (type == "single")
            start_single(ctx, "keyboard");
        else
            ctx.store["runtime"]["recording"] = type;  // the macro ends with stop_recording
    } else if (command == "record_mouse_actions") {
        start_single(ctx, "mouse");
    } else if (command == "record_joystick_actions") {
        start_single(ctx, "joystick");
    } else if (command == "stop_recording") {
        stop_recording(ctx, msg);
    } else {
        log_warn("ws in: unknown command " + command + ", ignored");
    }
}

}  // namespace

// value() throws when a key is present with another type, such as a recording_type of 5, and the
// catch here keeps that from reaching the read loop.
void handle_ui_message(Ctx& ctx, const std::shared_ptr<Peer>& from, const std::string& text) {
    try {
        dispatch_ui_message(ctx, from, text);
    } catch (const std::exception& e) {
        // A message of the wrong shape is dropped; the connection stays open.
        log_warn(std::string("ws in: message of the wrong shape ignored: ") + e.what());
    }
}

}  // namespace standin
