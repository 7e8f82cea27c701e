// CoreService: audio library, local AI and its playground, memories.
#include <fmt/core.h>

#include <functional>

#include "api_util.hpp"
#include "routes.hpp"

namespace standin {
namespace {

// Each call toggles its file, as the core's player does: a second call stops a file still playing, and only a
// file that played to its end reports so.
Response play_from_library(Ctx& ctx, Req& req) {
    json entry = {{"name", q_str(req, "name")}, {"path", q_opt(req, "path").value_or("")}};
    q_num(req, "volume");
    // Path and name together identify a file, so equal names in different folders play
    // independently. A file without a path gets a key such as "/beep.wav".
    const std::string key = entry["path"].get<std::string>() + "/" + entry["name"].get<std::string>();
    json& playing = ctx.store["runtime"]["library_playing"];
    if (!playing.is_object()) playing = json::object();
    if (playing.contains(key)) {
        // Removing the entry is what cancels the pending timer: when it fires it finds no number
        // for the key and returns without reporting an end.
        playing.erase(key);
        return ok();
    }
    // Each start gets its own number, which tells a restart from the play before it. Start (1),
    // stop, start again (2): the first timer finds 2 instead of 1 and leaves the second play
    // alone. Without the number it would end that play early. Counting begins at 1, so 0 can stand
    // for "not playing" in the timer.
    int seq = ctx.store["runtime"].value("library_seq", 0) + 1;
    ctx.store["runtime"]["library_seq"] = seq;
    playing[key] = seq;
    const int ms = ctx.options.audio_library_play_ms;
    // Sound is optional, but the timer runs either way, so the finished message does not depend on
    // it.
    if (ctx.options.audio) ctx.audio.tone_ms(ms);
    ctx.after(ms, [&ctx, entry, key, seq] {
        // Looked up again because the store may have changed since the timer was set. The entry,
        // key and number are captured by value, as the request is over by then.
        json& now = ctx.store["runtime"]["library_playing"];
        if (!now.is_object() || now.value(key, 0) != seq) return;
        now.erase(key);
        ctx.push({{"command", "audio_library_playback_finished"}, {"audio_file", entry}});
    });
    return ok();
}

// Marks the stored file of a list downloaded, as the core's model folder would then hold it.
void mark_downloaded(Ctx& ctx, const char* list, const std::string& file) {
    for (auto& entry : ctx.store["answers"][list])
        if (entry.value("filename", "") == file) entry["downloaded"] = true;
}

Response download_models(Ctx& ctx, Req& req) {
    bool support = q_bool(req, "support", true);
    json& status = ctx.store["local_ai"];
    // One download at a time: a second request is turned down while the flag is set. The flag is
    // raised before the timers are scheduled, and the last of them clears it.
    if (status.value("is_downloading", false))
        return Response::of({{"success", false}, {"is_downloading", true}});
    status["is_downloading"] = true;
    const json& llama = ctx.store["settings"]["llama_cpp"];
    // The file names are taken now and copied into the timers, so a change of settings during the
    // download does not change which files are marked at the end.
    std::string support_file = llama.value("support_model", "");
    std::string embed_file = llama.value("embed_model", "");
    const int steps = 6;  // over 3 s
    // Seven timers are set at once, at 0, 500 and so on up to 3000 ms. The first six report
    // progress and the seventh finishes.
    for (int i = 0; i <= steps; ++i) {
        ctx.after(i * 500, [&ctx, i, support, support_file, embed_file] {
            json& s = ctx.store["local_ai"];
            if (i < steps) {
                // The 100.0 keeps the division in floating point. At i = 3, after 1500 ms, this
                // gives 50 percent and 33 of 66 MB.
                double pct = 100.0 * i / steps;
                s["download_progress"] = {{"file", support ? support_file : embed_file},
                                          {"pct", pct},
                                          {"downloaded_mb", 11.0 * i},
                                          {"total_mb", 66.0}};
                return;
            }
            // The final step clears the progress along with the flag. The embed model becomes
            // available in either case; the support model, and with it is_ready, only if support
            // was asked for.
            s["is_downloading"] = false;
            s["download_progress"] = nullptr;
            s["embed_available"] = true;
            mark_downloaded(ctx, "getLocalAiEmbedModels", embed_file);
            if (support) {
                s["models_available"] = true;
                s["is_ready"] = true;
                mark_downloaded(ctx, "getLocalAiSupportModels", support_file);
            }
        });
    }
    return Response::of({{"success", true}, {"is_downloading", true}});
}

// Creates an empty list for a name that has none, so an unknown Corvane reads as having no
// memories instead of giving a 404. The reference leads into the store, which lets clearMemories
// assign through it.
json& memories(Ctx& ctx, const std::string& corvane) {
    json& list = ctx.store["memories"][corvane];
    if (!list.is_array()) list = json::array();
    return list;
}

// Entry ids are unique across Corvanes, so an id alone finds its entry.
std::pair<json*, json::iterator> memory_entry(Ctx& ctx, const std::string& id) {
    // Returns the owning list along with the iterator, because erasing needs both. The iterator
    // holds only until that list is changed, so it should be used at once.
    for (auto& [name, list] : ctx.store["memories"].items())
        for (auto it = list.begin(); it != list.end(); ++it)
            if ((*it)["id"] == id) return {&list, it};
    fail(404, "Memory '" + id + "' not found");
}

// Durations as the core writes them: seconds with two decimals from one second on.
std::string duration_text(double ms) {
    // The unit is chosen before rounding: 1450 gives "1.45s" and 623 gives "623ms", while 999.6 is
    // still below the limit and comes out as "1000ms".
    return ms >= 1000 ? fmt::format("{:.2f}s", ms / 1000) : fmt::format("{:.0f}ms", ms);
}

// The number and its text are made from the same value, so they cannot disagree.
json snapshot(const std::string& label, double ms) {
    return {{"label", label}, {"execution_time_ms", ms}, {"formatted_execution_time", duration_text(ms)}};
}

// A null means the fallback, and since the caller passes null for a missing field, leaving it out
// and sending null are the same. Zero, negative numbers and fractions are refused, and so is 2.0,
// which is not stored as an integer.
int iterations_of(const json& value, int fallback) {
    if (value.is_null()) return fallback;
    if (!value.is_number_integer() || value.get<int>() < 1)
        fail_validation("body", "iterations", "Input should be a positive integer", "int_type");
    return value.get<int>();
}

// `iterations` answers from the fixture's first response: reasoning only when asked, the last one cut off.
Response playground_chat(Ctx& ctx, Req& req) {
    json body = body_object(req);
    // Both texts are read but do not influence the answer.
    text_field(body, "system_message");
    text_field(body, "user_message");
    int n = iterations_of(body.value("iterations", json()), 1);
    bool reasoning = body.value("reasoning", false) == true;
    json answer = ctx.store["answers"]["playgroundChat"];
    // A stored failure is passed on as it is. The test for responses also protects the access to
    // the first one below.
    if (!answer.value("success", false) || !answer.contains("responses") || answer["responses"].empty())
        return Response::of(answer);
    json model = answer["responses"][0];
    json responses = json::array();
    double total = 0;
    // Each answer is a copy of the model, a little slower and longer than the one before. With
    // three iterations and no stored time the durations are 500, 537 and 574 ms, together 1611,
    // which the benchmark shows as "1.61s".
    for (int k = 0; k < n; ++k) {
        json r = model;
        double ms = model.value("time_ms", 500.0) + 37.0 * k;
        r["time_ms"] = ms;
        r["completion_tokens"] = model.value("completion_tokens", 0) + k;
        // With a single iteration nothing is cut off, although that answer is also the last.
        r["truncated"] = n > 1 && k == n - 1;
        if (!reasoning) r.erase("reasoning");
        responses.push_back(r);
        total += ms;
    }
    answer["responses"] = responses;
    answer["benchmark"] = snapshot("support_chat", total);
    return Response::of(answer);
}

// One embedding per text, each preview told apart by the text it came from.
Response playground_embed(Ctx& ctx, Req& req) {
    json texts = body_json(req);
    if (!texts.is_array()) fail_validation("body", "", "Input should be a valid list", "list_type");
    json answer = ctx.store["answers"]["playgroundEmbed"];
    // Returned before the texts are checked one by one, so a stored failure wins over an invalid
    // entry in the list.
    if (!answer.value("success", false)) return Response::of(answer);
    json model = answer["embeddings"][0];
    json embeddings = json::array();
    for (const auto& text : texts) {
        if (!text.is_string()) fail_validation("body", "", "Input should be a valid string", "string_type");
        json e = model;
        e["text"] = text;
        // The hash modulo 1000, divided by 10000, gives an offset from 0 to 0.0999. Equal texts
        // get equal previews, but std::hash promises this only within one run of the program. Two
        // different texts can still fall on the same offset.
        auto seed = static_cast<double>(std::hash<std::string>{}(text.get<std::string>()) % 1000) / 10000.0;
        for (auto& value : e["preview"]) value = value.get<double>() + seed;
        embeddings.push_back(e);
    }
    answer["embeddings"] = embeddings;
    // A fixed share plus a share per text: two texts take 9 ms, and an empty list 6 ms with no
    // embeddings.
    double ms = 6.0 + 1.5 * static_cast<double>(texts.size());
    answer["benchmark"] = {{"snapshots", json::array({snapshot("embed_batch", ms)})}};
    return Response::of(answer);
}

// Every iteration times each input length of the support model and each batch size of the embed model; the
// model load before the first counts as a support operation of its own.
Response playground_benchmark(Ctx& ctx, Req& req) {
    auto asked = q_num(req, "iterations").value_or(3);
    // The parameter arrives as a number that may have a fraction, so 2.5 is caught by comparing it
    // with its integer part. A missing parameter means 3.
    if (asked < 1 || asked != static_cast<int>(asked))
        fail_validation("query", "iterations", "Input should be a positive integer", "int_type");
    int n = static_cast<int>(asked);
    json answer = ctx.store["answers"]["playgroundBenchmark"];
    if (!answer.value("success", false)) return Response::of(answer);
    json lengths = answer.value("support_input_lengths", json::array({200, 1000, 4000}));
    json batches = answer.value("embed_batch_sizes", json::array({1, 8, 32}));
    // The two lists steer the run and are not part of the result, so they are taken out of the
    // answer once read.
    answer.erase("support_input_lengths");
    answer.erase("embed_batch_sizes");
    json snapshots = json::array({snapshot("support-load", 1450)});
    json support_runs = json::array();
    json embed_runs = json::array();
    // The load time starts off the total but not support_sum, so it shows in the overall duration
    // without distorting the support average.
    double support_sum = 0, embed_sum = 0, total = 1450;
    for (int i = 1; i <= n; ++i) {
        for (const auto& length : lengths) {
            int chars = length.get<int>();
            // A base, a share per character and a remainder that varies with the iteration,
            // without randomness, so equal requests give equal numbers. For 200 characters in
            // iteration 1 this is 120 + 16 + 14 = 150 ms.
            double ms = 120 + chars * 0.08 + (i * 17 + chars) % 29;
            std::string label = fmt::format("support_summary_{}_{}", chars, i);
            snapshots.push_back(snapshot(label, ms));
            // A run carries no time of its own; the label, such as support_summary_200_1, links it
            // to its snapshot. It has to be unique, hence the length and the iteration in it.
            support_runs.push_back({{"label", label}, {"input_length", chars}});
            support_sum += ms;
            total += ms;
        }
        for (const auto& batch : batches) {
            int texts = batch.get<int>();
            // Built the same way from the number of texts: 8 texts in iteration 1 take 4 + 12.8 +
            // 6 = 22.8 ms.
            double ms = 4 + texts * 1.6 + (i * 5 + texts) % 7;
            std::string label = fmt::format("embed_batch_{}_{}", texts, i);
            snapshots.push_back(snapshot(label, ms));
            embed_runs.push_back({{"label", label}, {"num_texts", texts}});
            embed_sum += ms;
            total += ms;
        }
    }
    answer["iterations"] = n;
    answer["snapshots"] = snapshots;
    answer["runs"] = {{"support_runs", support_runs}, {"embed_runs", embed_runs}};
    // The divisor is the number of runs, iterations times input lengths. With one iteration and
    // the default lengths the times are 150, 202 and 455 ms, so the average is 269.
    answer["support_avg_ms"] = support_sum / static_cast<double>(n * lengths.size());
    answer["embed_avg_ms"] = embed_sum / static_cast<double>(n * batches.size());
    // Load, support and embed times together. One iteration with the default sizes gives 1450 +
    // 807 + 91.6 = 2348.6 ms, written "2.35s".
    answer["formatted_total_time"] = duration_text(total);
    return Response::of(answer);
}

// The fixture keeps one report per scenario.
Response playground_memory_suite(Ctx& ctx, Req& req) {
    json body = body_object(req);
    std::string id = text_field(body, "scenario_id");
    const json& samples = field(body, "samples");
    // The count must be a positive integer, but it does not change the report, which is stored per
    // scenario.
    if (!samples.is_number_integer() || samples.get<int>() < 1)
        fail_validation("body", "samples", "Input should be a positive integer", "int_type");
    const json& reports = ctx.store["answers"]["playgroundRunMemoryScenario"];
    // An unknown scenario is reported inside a normal answer with success false, not as a 404. The
    // test must also come before the lookup, since reports is const and cannot be indexed with an
    // absent key.
    if (!reports.contains(id))
        return Response::of({{"success", false}, {"error", "Unknown scenario '" + id + "'"}});
    return Response::of(reports[id]);
}

}  // namespace

void register_local_ai_routes(Router& r) {
    const std::string s = "CoreService";
    r.add(s, "getAudioLibrary", "GET", "/audio-library",
          [](Ctx& ctx, Req&) { return Response::of(ctx.store["audio_library"]); });
    r.add(s, "playFromAudioLibrary", "POST", "/audio-library/play", play_from_library);
    r.add(s, "getLocalAiStatus", "GET", "/settings/local-ai/status",
          [](Ctx& ctx, Req&) { return Response::of(ctx.store["local_ai"]); });
    r.add(s, "downloadLocalAiModels", "POST", "/settings/local-ai/download-models", download_models);
    r.add(s, "getLocalAiBackends", "GET", "/settings/local-ai/backends", fixed("getLocalAiBackends"));
    r.add(s, "getLocalAiSupportModels", "GET", "/settings/local-ai/support-models",
          fixed("getLocalAiSupportModels"));
    r.add(s, "getLocalAiEmbedModels", "GET", "/settings/local-ai/embed-models",
          fixed("getLocalAiEmbedModels"));
    r.add(s, "playgroundChat", "POST", "/settings/local-ai/playground/chat", playground_chat);
    r.add(s, "playgroundEmbed", "POST", "/settings/local-ai/playground/embed", playground_embed);
    r.add(s, "playgroundBenchmark", "POST", "/settings/local-ai/playground/benchmark", playground_benchmark);
    r.add(s, "playgroundListPrompts", "GET", "/settings/local-ai/playground/prompts",
          fixed("playgroundListPrompts"));
    r.add(s, "playgroundListPresets", "GET", "/settings/local-ai/playground/presets",
          fixed("playgroundListPresets"));
    r.add(s, "detectRemoteContextSize", "POST", "/settings/local-ai/detect-context-size",
          [](Ctx& ctx, Req& req) {
              body_object(req);  // the host is never contacted
              return Response::of(ctx.store["answers"]["detectRemoteContextSize"]);
          });
    r.add(s, "playgroundListMemoryScenarios", "GET", "/settings/local-ai/playground/memory-scenarios",
          fixed("playgroundListMemoryScenarios"));
    r.add(s, "playgroundRunMemoryScenario", "POST", "/settings/local-ai/playground/memory-suite",
          playground_memory_suite);
    r.add(s, "getMemories", "GET", "/memories/{corvane_name}",
          [](Ctx& ctx, Req& req) { return Response::of(memories(ctx, path_param(req, "corvane_name"))); });
    r.add(s, "updateMemory", "PUT", "/memories/{entry_id}", [](Ctx& ctx, Req& req) {
        // The content is read before the entry is looked up, so a body that is refused ends the
        // request before the id matters.
        std::string content = text_field(body_object(req), "content");
        (*memory_entry(ctx, path_param(req, "entry_id")).second)["content"] = content;
        return ok();
    });
    r.add(s, "deleteMemory", "DELETE", "/memories/{entry_id}", [](Ctx& ctx, Req& req) {
        // The entry is erased from the list that memory_entry found it in; the request does not
        // name the Corvane.
        auto [list, it] = memory_entry(ctx, path_param(req, "entry_id"));
        list->erase(it);
        return ok();
    });
    r.add(s, "clearMemories", "DELETE", "/memories/{corvane_name}/all", [](Ctx& ctx, Req& req) {
        // Replaces the list with an empty one, so clearing a name without memories succeeds as
        // well.
        memories(ctx, path_param(req, "corvane_name")) = json::array();
        return ok();
    });
    r.add(s, "testMemoryExtraction", "POST", "/memories/{corvane_name}/test-extraction",
          fixed("testMemoryExtraction"));
    r.add(s, "consolidateMemories", "POST", "/memories/{corvane_name}/consolidate", [](Ctx& ctx, Req& req) {
        std::string name = path_param(req, "corvane_name");
        // Nothing is merged or removed: the memories are counted and the count goes into a log
        // message.
        size_t n = memories(ctx, name).size();
        ctx.push_log({{"text", "Consolidated " + std::to_string(n) + " memories of " + name},
                      {"log_type", "memory"},
                      {"corvane_name", name}});
        return ok();
    });
}

}  // namespace standin
