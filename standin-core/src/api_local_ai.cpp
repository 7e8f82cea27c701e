// CoreService: audio library, local AI and its playground, memories.
#include "api_util.hpp"
#include "routes.hpp"

namespace standin {
namespace {

// Each call toggles its file, as the core's player does: a second call stops a file still playing, and only a
// file that played to its end reports so.
Response play_from_library(Ctx& ctx, Req& req) {
    json entry = {{"name", q_str(req, "name")}, {"path", q_opt(req, "path").value_or("")}};
    q_num(req, "volume");
    const std::string key = entry["path"].get<std::string>() + "/" + entry["name"].get<std::string>();
    json& playing = ctx.store["runtime"]["library_playing"];
    if (!playing.is_object()) playing = json::object();
    if (playing.contains(key)) {
        playing.erase(key);
        return ok();
    }
    int seq = ctx.store["runtime"].value("library_seq", 0) + 1;
    ctx.store["runtime"]["library_seq"] = seq;
    playing[key] = seq;
    const int ms = ctx.options.audio_library_play_ms;
    if (ctx.options.audio) ctx.audio.tone_ms(ms);
    ctx.after(ms, [&ctx, entry, key, seq] {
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
    if (status.value("is_downloading", false))
        return Response::of({{"success", false}, {"is_downloading", true}});
    status["is_downloading"] = true;
    const json& llama = ctx.store["settings"]["llama_cpp"];
    std::string support_file = llama.value("support_model", "");
    std::string embed_file = llama.value("embed_model", "");
    const int steps = 6;  // over 3 s
    for (int i = 0; i <= steps; ++i) {
        ctx.after(i * 500, [&ctx, i, support, support_file, embed_file] {
            json& s = ctx.store["local_ai"];
            if (i < steps) {
                double pct = 100.0 * i / steps;
                s["download_progress"] = {{"file", support ? support_file : embed_file},
                                          {"pct", pct},
                                          {"downloaded_mb", 11.0 * i},
                                          {"total_mb", 66.0}};
                return;
            }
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

json& memories(Ctx& ctx, const std::string& corvane) {
    json& list = ctx.store["memories"][corvane];
    if (!list.is_array()) list = json::array();
    return list;
}

// Entry ids are unique across Corvanes, so an id alone finds its entry.
std::pair<json*, json::iterator> memory_entry(Ctx& ctx, const std::string& id) {
    for (auto& [name, list] : ctx.store["memories"].items())
        for (auto it = list.begin(); it != list.end(); ++it)
            if ((*it)["id"] == id) return {&list, it};
    fail(404, "Memory '" + id + "' not found");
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
    r.add(s, "playgroundChat", "POST", "/settings/local-ai/playground/chat", [](Ctx& ctx, Req& req) {
        body_object(req);
        return Response::of(ctx.store["answers"]["playgroundChat"]);
    });
    r.add(s, "playgroundEmbed", "POST", "/settings/local-ai/playground/embed", [](Ctx& ctx, Req& req) {
        json texts = body_json(req);
        if (!texts.is_array()) fail_validation("body", "", "Input should be a valid list", "list_type");
        json answer = ctx.store["answers"]["playgroundEmbed"];
        json vectors = json::array();
        for (size_t i = 0; i < texts.size(); ++i) vectors.push_back(answer["embeddings"][0]);
        answer["embeddings"] = vectors;
        return Response::of(answer);
    });
    r.add(s, "playgroundBenchmark", "POST", "/settings/local-ai/playground/benchmark",
          [](Ctx& ctx, Req& req) {
              json answer = ctx.store["answers"]["playgroundBenchmark"];
              answer["iterations"] = q_num(req, "iterations").value_or(3);
              return Response::of(answer);
          });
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
          [](Ctx& ctx, Req& req) {
              body_object(req);
              return Response::of(ctx.store["answers"]["playgroundRunMemoryScenario"]);
          });
    r.add(s, "getMemories", "GET", "/memories/{corvane_name}",
          [](Ctx& ctx, Req& req) { return Response::of(memories(ctx, path_param(req, "corvane_name"))); });
    r.add(s, "updateMemory", "PUT", "/memories/{entry_id}", [](Ctx& ctx, Req& req) {
        std::string content = text_field(body_object(req), "content");
        (*memory_entry(ctx, path_param(req, "entry_id")).second)["content"] = content;
        return ok();
    });
    r.add(s, "deleteMemory", "DELETE", "/memories/{entry_id}", [](Ctx& ctx, Req& req) {
        auto [list, it] = memory_entry(ctx, path_param(req, "entry_id"));
        list->erase(it);
        return ok();
    });
    r.add(s, "clearMemories", "DELETE", "/memories/{corvane_name}/all", [](Ctx& ctx, Req& req) {
        memories(ctx, path_param(req, "corvane_name")) = json::array();
        return ok();
    });
    r.add(s, "testMemoryExtraction", "POST", "/memories/{corvane_name}/test-extraction",
          fixed("testMemoryExtraction"));
    r.add(s, "consolidateMemories", "POST", "/memories/{corvane_name}/consolidate", [](Ctx& ctx, Req& req) {
        std::string name = path_param(req, "corvane_name");
        size_t n = memories(ctx, name).size();
        ctx.push_log({{"text", "Consolidated " + std::to_string(n) + " memories of " + name},
                      {"log_type", "memory"},
                      {"corvane_name", name}});
        return ok();
    });
}

}  // namespace standin
