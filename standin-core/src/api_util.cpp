/*
 * Reads the parts of a request that several handlers need, builds the state records that are both
 * answered and pushed, and queues spoken-style playback. Body readers report bad input through
 * fail_validation, so callers go on with checked values. The status functions combine stored
 * records with the switches in the settings, which means new settings must be stored before their
 * states are pushed. Playback runs through the audio queue, and its closing log is a queued
 * callback.
 */
#include "api_util.hpp"

namespace standin {

// An explicit null counts as missing. The result refers into body, so body must outlive it.
// fail_validation must not return, since reading an absent key of a const json is undefined.
const json& field(const json& body, const std::string& name) {
    if (!body.is_object() || !body.contains(name) || body[name].is_null())
        fail_validation("body", name, "Field required", "missing");
    return body[name];
}

std::string text_field(const json& body, const std::string& name) {
    const json& value = field(body, name);
    if (!value.is_string()) fail_validation("body", name, "Input should be a valid string", "string_type");
    return value.get<std::string>();
}

// The returned config is a pointer to the object the store handed out, so writes through it aren't
// made on a copy.
CorvaneRef corvane_ref(Ctx& ctx, const json& body, const char* dir_key, const char* file_key) {
    json& config = ctx.store.config(text_field(field(body, dir_key), "name"));
    std::string name = text_field(field(body, file_key), "name");
    ctx.store.corvane_file(config, name);
    ctx.store.corvane(config, name);
    return {&config, name};
}

json& queried_corvane(Ctx& ctx, const Req& req) {
    json& config = ctx.store.config(q_str(req, "config_name"));
    return ctx.store.corvane(config, q_str(req, "corvane_name"));
}

std::string url_encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would be invalid for isalnum and would index
    // outside hex. Each byte is escaped by itself, so a space becomes "%20" and a two-byte UTF-8
    // letter two escapes.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace standin

namespace standin {

json sc_gamelog_status(Ctx& ctx) {
    json status = ctx.store["sc_gamelog"];
    // The setting overrides whatever running value the stored record has.
    status["running"] = ctx.store["settings"]["sc_gamelog"].value("enabled", false);
    return status;
}

json sc_telemetry_status(Ctx& ctx) {
    json status = ctx.store["answers"]["getScTelemetryStatus"];
    // Only switching off overrides the state; when enabled, the stored state stands.
    if (!ctx.store["settings"]["sc_telemetry"].value("enabled", false)) status["state"] = "off";
    return status;
}

void push_sc_states(Ctx& ctx) {
    ctx.push({{"command", "sc_gamelog_state_changed"}, {"status", sc_gamelog_status(ctx)}});
    ctx.push({{"command", "sc_telemetry_state_changed"}, {"status", sc_telemetry_status(ctx)}});
}

json hud_state(Ctx& ctx) {
    return ctx.store["hud"];
}

}  // namespace standin

namespace standin {

void play_with_tags(Ctx& ctx, const std::string& source_name, int ms, std::function<void()> done) {
    ctx.push_log({{"text", source_name + " is speaking"},
                  {"log_type", "info"},
                  {"source_name", source_name},
                  {"tag", "playback_started"}});
    if (ctx.options.audio)
        ctx.audio.tone_ms(ms);
    else
        ctx.audio.gap(ms);
    // Queued behind the sound, so it runs after the sound's wait. AudioHub::stop keeps callbacks,
    // so the stopped log and done still follow when the sound is cut short.
    ctx.audio.then([&ctx, source_name, done = std::move(done)] {
        ctx.push_log({{"text", source_name + " stopped speaking"},
                      {"log_type", "info"},
                      {"source_name", source_name},
                      {"tag", "playback_stopped"}});
        if (done) done();
    });
}

}  // namespace standin
