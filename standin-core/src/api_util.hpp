#pragma once
// Small pieces shared by the operation handlers.
#include <string>

#include "core.hpp"

namespace standin {

inline Response ok() {
    return Response::of(nullptr);
}

// A fixed answer read from the fixture's "answers", so a test can swap it.
inline Handler fixed(std::string key) {
    return [key = std::move(key)](Ctx& ctx, Req&) { return Response::of(ctx.store["answers"][key]); };
}
// Acknowledges without doing anything; the journal has the call.
inline Handler ack(json value = nullptr) {
    return [value = std::move(value)](Ctx&, Req&) { return Response::of(value); };
}

// A field of a JSON body; 422 when it is missing.
const json& field(const json& body, const std::string& name);
std::string text_field(const json& body, const std::string& name);

// {config_dir, corvane_file} bodies.
struct CorvaneRef {
    json* config;
    std::string name;
};
CorvaneRef corvane_ref(Ctx& ctx, const json& body, const char* dir_key = "config_dir",
                       const char* file_key = "corvane_file");
// A Corvane named by the config_name and corvane_name query parameters.
json& queried_corvane(Ctx& ctx, const Req& req);

std::string url_encode(const std::string& text);

}  // namespace standin

namespace standin {

// Records that more than one operation answers or pushes.
json sc_gamelog_status(Ctx& ctx);
json sc_telemetry_status(Ctx& ctx);
void push_sc_states(Ctx& ctx);
json hud_state(Ctx& ctx);

}  // namespace standin

namespace standin {

// Pushes "playback_started", plays `ms` of tone (silence paced alike when audio is off),
// then pushes "playback_stopped" and runs `done`.
void play_with_tags(Ctx& ctx, const std::string& source_name, int ms, std::function<void()> done = {});

}  // namespace standin
