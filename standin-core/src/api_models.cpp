// CoreService: local speech engines, cloud-tier and provider model lists, engine tests, folder openers.
#include "api_util.hpp"
#include "pocket_tts.hpp"
#include "routes.hpp"

namespace standin {
namespace {

// True when the named secret is a non-empty string, so an empty value counts the same as a missing
// one. contains() has to come first, because operator[] on a const json must not be given a key
// that is absent.
bool has_secret(Ctx& ctx, const std::string& name) {
    const json& secrets = ctx.store["secrets"];
    return secrets.contains(name) && secrets[name].is_string() && !secrets[name].get<std::string>().empty();
}

// Refuses ".." anywhere in the text, so "a..b" fails as well as "../a". Inner slashes and an empty
// path are accepted, so "fx/short" names a folder below the library and "" passes.
bool safe_library_path(const std::string& path) {
    return path.find("..") == std::string::npos && path.find('\\') == std::string::npos &&
           !path.starts_with('/');
}

// Adds an entry to audio_library without producing sound. The prompt and both numbers are read
// from the query but change neither the entry nor the answer.
Response generate_sfx(Ctx& ctx, Req& req) {
    q_str(req, "prompt");
    std::string path = q_str(req, "path");
    std::string name = q_str(req, "name");
    q_num(req, "duration_seconds");
    q_num(req, "prompt_influence");
    // Both end up in a file path inside the audio library.
    if (!name.ends_with(".mp3") || name.find('/') != std::string::npos || !safe_library_path(name))
        fail(400, "Invalid file name '" + name + "'");
    // Unlike name, path may hold slashes, since it can be a nested folder.
    if (!safe_library_path(path)) fail(400, "Invalid folder '" + path + "'");
    json entry = {{"name", name}, {"path", path}};
    // The entry is a duplicate only if name and path both match: "hit.mp3" in "fx" sent twice
    // stays one entry, while "hit.mp3" in "ui" adds a second. A repeat still answers ok.
    for (const auto& e : ctx.store["audio_library"])
        if (e == entry) return ok();
    ctx.store["audio_library"].push_back(entry);
    return ok();
}

// Builds a handler that reads the listed query parameters and answers ok. The vector is moved into
// the handler, but it holds bare pointers that are used at each request, so pass string literals
// and not the c_str() of a temporary.
Handler opener(std::vector<const char*> required) {
    // Nothing is opened; the journal records the call.
    return [required = std::move(required)](Ctx&, Req& req) {
        for (const char* name : required) q_str(req, name);
        return ok();
    };
}

}  // namespace

// Handlers made by fixed() look their answer up at each request, so a changed "answers" entry
// shows at once. The lambdas add a check, a lookup or a computed value where one stored answer
// isn't enough.
void register_model_routes(Router& r) {
    const std::string s = "CoreService";
    r.add(s, "startXvasynth", "POST", "/xvasynth/start", ack());
    r.add(s, "stopXvasynth", "POST", "/xvasynth/stop", ack());
    r.add(s, "getXvasynthModelDirs", "GET", "/xvsynth/model_dirs", fixed("getXvasynthModelDirs"));
    // The stored voices are keyed by model directory. An unknown directory gives an empty list
    // instead of an error.
    r.add(s, "getXvasynthVoices", "GET", "/xvsynth/voices", [](Ctx& ctx, Req& req) {
        std::string dir = q_str(req, "model_directory");
        const json& voices = ctx.store["answers"]["getXvasynthVoices"];
        return Response::of(voices.contains(dir) ? voices[dir] : json::array());
    });
    r.add(s, "startPocketTts", "POST", "/pocket_tts/start", pocket_tts_start);
    r.add(s, "stopPocketTts", "POST", "/pocket_tts/stop", ack());
    r.add(s, "getPocketTtsStatus", "GET", "/pocket_tts/status", pocket_tts_status);
    r.add(s, "getPocketTtsModels", "GET", "/pocket_tts/models", fixed("getPocketTtsModels"));
    r.add(s, "getCorvaneProModels", "GET", "/models/corvane-pro", fixed("getCorvaneProModels"));
    r.add(s, "getCorvaneSupportModels", "GET", "/models/corvane-pro/support",
          fixed("getCorvaneSupportModels"));
    // Answers 401 until a non-empty corvane_pro secret is stored. postSecrets replaces the whole
    // map, so posting one without that name brings the 401 back. The model, support and tts lists
    // next to this route don't look at the secret.
    r.add(s, "getCorvaneRoutes", "GET", "/models/corvane-pro/routes", [](Ctx& ctx, Req&) {
        if (!has_secret(ctx, "corvane_pro")) return Response::detail(401, "Not signed in");
        return Response::of(ctx.store["answers"]["getCorvaneRoutes"]);
    });
    r.add(s, "getCorvaneTtsModels", "GET", "/models/corvane-pro/tts", fixed("getCorvaneTtsModels"));
    r.add(s, "apiEnhanceBackstory", "POST", "/local-ai/enhance-backstory", [](Ctx&, Req& req) {
        json body = body_object(req);
        // A body without a backstory is accepted and gives just " (enhanced)".
        std::string backstory = body.value("backstory", "");
        // The token counts are made up from the length in bytes, at four bytes a token plus a
        // fixed part: 400 bytes give 120 prompt and 105 completion tokens, an empty text 20 and 5.
        // The same input therefore gives the same numbers.
        return Response::of({{"result", backstory + " (enhanced)"},
                             {"summary", json::array({"Added detail", "Kept the tone"})},
                             {"model", "standin-support"},
                             {"prompt_tokens", static_cast<int>(backstory.size() / 4) + 20},
                             {"completion_tokens", static_cast<int>(backstory.size() / 4) + 5}});
    });
    r.add(s, "generateSfxElevenlabs", "POST", "/audio-library/generate-sfx/elevenlabs", generate_sfx);
    r.add(s, "getElevenlabsSubscriptionData", "GET", "/elevenlabs/subscription-data",
          fixed("getElevenlabsSubscriptionData"));
    // These tests share the single "engineTest" answer, so changing it changes the result of the
    // whole group. A test that needs its own result must leave this table and get its own key.
    for (auto [op, path] : std::initializer_list<std::pair<const char*, const char*>>{
             {"testParakeet", "/settings/test/parakeet"},
             {"testXvasynth", "/settings/test/xvasynth"},
             {"testPocketTts", "/settings/test/pocket-tts"},
             {"testLocalAiSupport", "/settings/test/local-ai-support"},
             {"testLocalAiEmbed", "/settings/test/local-ai-embed"},
             {"testHudServer", "/settings/test/hud-server"},
             {"testDecisionModel", "/settings/test/decision-model"}})
        r.add(s, op, "POST", path, fixed("engineTest"));
    // Never contacts the server: an http(s) address passes, anything else fails as an unreachable one would.
    r.add(s, "testOpenaiCompatibleTts", "POST", "/settings/test/openai-compatible-tts", [](Ctx&, Req& req) {
        // A missing base_url becomes an empty string and ends in the failure answer below.
        std::string base_url = body_json(req).value("base_url", "");
        if (base_url.starts_with("http://") || base_url.starts_with("https://"))
            return Response::of({{"success", true}, {"error", nullptr}});
        return Response::of({{"success", false}, {"error", "Cannot reach the server at '" + base_url + "'"}});
    });
    // opener fits here because the handler has nothing to do beyond reading voice.
    r.add(s, "preloadPocketTtsVoice", "POST", "/pocket_tts/preload_voice", opener({"voice"}));
    r.add(s, "precomputePocketTtsVoices", "POST", "/pocket_tts/precompute_voices", pocket_tts_precompute);
    r.add(s, "openPocketTtsModelsDirectory", "POST", "/open-filemanager/pocket-tts-models", opener({}));
    // The double braces make an object with one key; single braces would make a two-element array.
    r.add(s, "preprocessCustomVoice", "POST", "/voices/preprocess", ack(json{{"success", true}}));
    r.add(s, "openFileManager", "POST", "/open-filemanager", opener({"path"}));
    r.add(s, "openConfigDirectory", "POST", "/open-filemanager/config", opener({"config_name"}));
    r.add(s, "openLogsDirectory", "POST", "/open-filemanager/logs", opener({}));
    r.add(s, "openAudioLibraryDirectory", "POST", "/open-filemanager/audio-library", opener({}));
    r.add(s, "openCustomVoicesDirectory", "POST", "/open-filemanager/custom-voices", opener({}));
    r.add(s, "openLocalModelsDirectory", "POST", "/open-filemanager/local-models", opener({}));
    r.add(s, "openCustomSkillsDirectory", "POST", "/open-filemanager/custom-skills", opener({}));
    r.add(s, "getOpenrouterModels", "GET", "/models/openrouter", fixed("getOpenrouterModels"));
    r.add(s, "getOpenrouterDecisionModels", "GET", "/models/openrouter/decisions",
          fixed("getOpenrouterDecisionModels"));
    // Lists the stored model names with the configured host appended, so a changed endpoint in the
    // settings shows in the next answer.
    r.add(s, "getDecisionModelServerModels", "GET", "/models/decision-model-server", [](Ctx& ctx, Req&) {
        const json& server = ctx.store["settings"]["decision_model"]["server"];
        // is_object() is tested first because value() throws on anything else, including null. No
        // server or an empty endpoint means an empty list, not an error.
        if (!server.is_object() || server.value("endpoint", "").empty()) return Response::of(json::array());
        // Names that tell which address the core asked, as a real server's own list would.
        std::string endpoint = server.value("endpoint", "");
        // With "http" in front, scheme is 4 and the host starts at 7; without "://" it starts at
        // 0. Text from the next slash on is dropped but a port stays, so "box:9000/v1" leaves
        // "box:9000" and the name "m" is listed as "m@box:9000".
        size_t scheme = endpoint.find("://");
        std::string host = endpoint.substr(scheme == std::string::npos ? 0 : scheme + 3);
        host = host.substr(0, host.find('/'));
        json names = json::array();
        for (const auto& name : ctx.store["answers"]["getDecisionModelServerModels"])
            names.push_back(name.get<std::string>() + "@" + host);
        return Response::of(names);
    });
    // model_id is read but doesn't select anything: the same endpoints are answered for each
    // model.
    r.add(s, "getOpenrouterModelEndpoints", "GET", "/models/openrouter/endpoints", [](Ctx& ctx, Req& req) {
        q_str(req, "model_id");
        return Response::of(ctx.store["answers"]["getOpenrouterModelEndpoints"]);
    });
    // Here op is both the operation name and the key in "answers", so a new row needs a stored
    // answer under exactly that name.
    for (auto [op, path] : std::initializer_list<std::pair<const char*, const char*>>{
             {"getGroqModels", "/models/groq"},
             {"getCerebrasModels", "/models/cerebras"},
             {"getXaiModels", "/models/xai"},
             {"getMistralModels", "/models/mistral"},
             {"getOpenaiModels", "/models/openai"},
             {"getElevenlabsModels", "/models/elevenlabs"},
             {"getGoogleModels", "/models/google"},
             {"getModelMetadataAll", "/models/metadata"}})
        r.add(s, op, "GET", path, fixed(op));
    // Picks one model out of the answer that getModelMetadataAll returns whole, so the two routes
    // can't disagree.
    r.add(s, "getModelMetadata", "GET", "/models/metadata/{model_id}", [](Ctx& ctx, Req& req) {
        const std::string& id = path_param(req, "model_id");
        const json& all = ctx.store["answers"]["getModelMetadataAll"];
        // An entry that exists but isn't an object, such as null, is treated as unknown too. The
        // reference is const, so the lookup can't add an empty entry for the id.
        if (!all.contains(id) || !all[id].is_object()) fail(404, "Model '" + id + "' not found");
        return Response::of(all[id]);
    });
}

}  // namespace standin
