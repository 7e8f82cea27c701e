/*
 * Plays the Pocket TTS model and its voice preparation as timed changes to the status object in
 * ctx.store, without doing any speech work. Starting, or saving another quality or custom model,
 * begins a load; a precompute request begins a walk through the voices. Each run takes a number,
 * and its timers check that number before they touch the status, so a newer run or a reset
 * silences the older one.
 */
#include "pocket_tts.hpp"

#include <algorithm>
#include <string>

namespace standin {
namespace {

constexpr int kPrecomputeStepMs = 700;

// Fetched anew in each timer callback and not kept, because a reset may replace the store in
// between.
json& status(Ctx& ctx) {
    return ctx.store["answers"]["getPocketTtsStatus"];
}

// A reset brings back the fixture without the mark, so timers of an earlier run find another one and do
// nothing.
int next_run(Ctx& ctx, const char* key) {
    int run = ctx.store["pocket_tts_runs"].value(key, 0) + 1;
    ctx.store["pocket_tts_runs"][key] = run;
    return run;
}

// The object check comes first because value() throws on any other JSON type.
bool still(Ctx& ctx, const char* key, int run) {
    return ctx.store["pocket_tts_runs"].is_object() && ctx.store["pocket_tts_runs"].value(key, 0) == run;
}

// A custom model wins over the quality setting. Otherwise the quality is looked up in the models
// table, and its own name serves as the model when the table has no entry.
std::string model_for(Ctx& ctx) {
    const json& settings = ctx.store["settings"]["pocket_tts"];
    std::string custom =
        settings.is_object() && settings["custom_model"].is_string() ? settings["custom_model"] : "";
    if (!custom.empty()) return custom;
    std::string quality = settings.is_object() ? settings.value("quality", "standard") : "standard";
    const json& models = ctx.store["pocket_tts_models"];
    return models.is_object() && models.contains(quality) ? models[quality].get<std::string>() : quality;
}

// With the default delays the status shows loading after 1500 ms and the new model after 4000 ms.
// A second call at 2000 ms takes over: the first run's end is ignored, and loading lasts until
// 6000 ms.
void load(Ctx& ctx) {
    int run = next_run(ctx, "load");
    ctx.after(ctx.options.pocket_load_delay_ms, [&ctx, run] {
        if (!still(ctx, "load", run)) return;
        status(ctx)["is_loading"] = true;
        ctx.after(ctx.options.pocket_load_ms, [&ctx, run] {
            if (!still(ctx, "load", run)) return;
            status(ctx)["is_loading"] = false;
            // Worked out only now, so it reflects the settings at the end of the load.
            status(ctx)["model"] = model_for(ctx);
        });
    });
}

// With a total of 3, the voices show at 0, 700 and 1400 ms, and the run ends at 2100 ms. A total
// of 0 ends it at once.
void precompute_step(Ctx& ctx, int run, int done, int total) {
    json& s = status(ctx);
    if (done >= total) {
        s["precompute_running"] = false;
        s["precompute_voice"] = "";
        return;
    }
    s["precompute_current"] = done + 1;
    s["precompute_voice"] = "voice-" + std::to_string(done + 1);
    ctx.after(kPrecomputeStepMs, [&ctx, run, done, total] {
        if (still(ctx, "precompute", run)) precompute_step(ctx, run, done + 1, total);
    });
}

}  // namespace

// Changes a copy, so that the language's limit never gets into the stored status and disappears
// when the language changes.
Response pocket_tts_status(Ctx& ctx, Req&) {
    json answer = status(ctx);
    // Some languages have one model size only.
    const json& single = ctx.store["pocket_tts_single_size_languages"];
    std::string spoken = ctx.store["settings"].value("spoken_language", "");
    if (single.is_array() && std::ranges::find(single, json(spoken)) != single.end())
        answer["has_high_quality"] = false;
    return Response::of(answer);
}

Response pocket_tts_start(Ctx& ctx, Req&) {
    load(ctx);
    return Response::of(nullptr);
}

Response pocket_tts_precompute(Ctx& ctx, Req&) {
    json& s = status(ctx);
    if (s.value("is_loading", false)) return Response::of({{"started", false}, {"reason", "model loading"}});
    if (s.value("precompute_running", false))
        return Response::of(
            {{"started", false}, {"reason", "already running"}, {"total", s["precompute_total"]}});
    json answer = ctx.store["answers"]["precomputePocketTtsVoices"];
    if (!answer.value("started", false)) return Response::of(answer);
    int total = answer.value("total", 0);
    // Set before the first step, since with a total of 0 that step already clears the running
    // flag.
    s["precompute_running"] = true;
    s["precompute_total"] = total;
    s["precompute_current"] = 0;
    precompute_step(ctx, next_run(ctx, "precompute"), 0, total);
    return Response::of(answer);
}

// A missing field reads as null, so absent on both sides means unchanged, and absent on one side
// alone counts as a change unless the other is null.
void pocket_tts_settings_saved(Ctx& ctx, const json& before, const json& after) {
    auto field = [](const json& settings, const char* key) {
        const json& pocket = settings.contains("pocket_tts") ? settings["pocket_tts"] : json();
        return pocket.is_object() && pocket.contains(key) ? pocket[key] : json();
    };
    if (field(before, "quality") != field(after, "quality") ||
        field(before, "custom_model") != field(after, "custom_model"))
        load(ctx);
}

}  // namespace standin
