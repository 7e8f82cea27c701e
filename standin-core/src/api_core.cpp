// CoreService: audio devices, voice activation, Star Citizen, speech presets, languages, start-up errors.
#include <algorithm>
#include <array>
#include <string_view>

#include "api_util.hpp"
#include "routes.hpp"
#include "text.hpp"

namespace standin {
namespace {

// Looks the path up among the stored folders, ignoring case, and answers with the stored spelling
// instead of the one asked for. An empty path matches nothing. A miss is an ordinary answer with
// exists false and no environments, not a 404.
json folder_check(Ctx& ctx, const std::string& path) {
    for (const auto& f : ctx.store["game_folders"])
        if (!path.empty() && iequals(f["path"], path))
            return {{"path", f["path"]}, {"exists", true}, {"environments", f["environments"]}};
    return {{"path", path}, {"exists", false}, {"environments", json::array()}};
}

json star_citizen_setup(Ctx& ctx) {
    std::string path = ctx.store["settings"]["star_citizen"].value("game_path", "");
    // Without a stored path the fixture's first folder stands for the one found on the disk.
    if (path.empty() && !ctx.store["game_folders"].empty()) path = ctx.store["game_folders"][0]["path"];
    json corvanes = json::array();
    // Compared as JSON, so a stored null or another non-boolean counts as false instead of
    // throwing on conversion.
    bool plays = ctx.store["settings"]["star_citizen"].value("plays", json(false)) == true;
    for (const auto& config : ctx.store["configs"]) {
        // Configs are picked by their exact name, and deleted ones are skipped here just as
        // deleted files are below.
        if (config["name"] != "Star Citizen" || config.value("is_deleted", false)) continue;
        for (const auto& file : config["files"]) {
            if (file.value("is_deleted", false)) continue;
            // A fresh copy for each Corvane, so setting the flags does not alter the stored
            // answer. Each feature gets the same value, since the single plays switch decides them
            // together.
            json features = ctx.store["answers"]["getStarCitizenSetupFeatures"];
            for (auto& f : features) f["enabled"] = plays;
            corvanes.push_back({{"config_dir", ctx.store.config_dir(config)},
                                {"corvane_file", file},
                                {"features", features}});
        }
    }
    return {{"game_folder", folder_check(ctx, path)}, {"corvanes", corvanes}};
}

// Gives the words in effect: the user's override if there is one, otherwise the preset's own. The
// preset must exist even when an override does, so an unknown id is a 404. The result is a copy,
// and changing it does not reach the store.
json vocabulary(Ctx& ctx, const std::string& id) {
    if (!ctx.store["vocabulary_presets"].contains(id)) fail(404, "Vocabulary preset '" + id + "' not found");
    if (ctx.store["vocabulary_overrides"].contains(id)) return ctx.store["vocabulary_overrides"][id];
    return ctx.store["vocabulary_presets"][id];
}

Response put_vocabulary(Ctx& ctx, Req& req) {
    std::string id = path_param(req, "preset_id");
    // Called for its 404, before the body is read, so no override can be stored for an unknown
    // preset.
    vocabulary(ctx, id);
    json words = body_json(req);
    // An empty array passes this test, because all_of holds for an empty range. That is intended
    // to reach the branch below, where it means a reset.
    if (!words.is_array() || !std::ranges::all_of(words, [](const json& w) { return w.is_string(); }))
        fail_validation("body", "", "Input should be a valid list of strings", "list_type");
    if (words.empty())
        ctx.store["vocabulary_overrides"].erase(id);  // back to the built-in words
    else
        ctx.store["vocabulary_overrides"][id] = words;
    // Read back through vocabulary, so after a reset the client receives the built-in words and
    // not the empty list it sent.
    return Response::of(vocabulary(ctx, id));
}

Response vocabulary_presets(Ctx& ctx, Req&) {
    json list = ctx.store["answers"]["getSttVocabularyPresets"];
    // The stored count is overwritten with the size of the list in effect, so an override of 3
    // words shows 3. A preset without a word list keeps the count it came with, and the test
    // avoids the 404 that vocabulary would raise.
    for (auto& p : list)
        if (ctx.store["vocabulary_presets"].contains(p["id"].get<std::string>()))
            p["count"] = vocabulary(ctx, p["id"]).size();
    return Response::of(list);
}

Response resolve_language(Ctx& ctx, Req& req) {
    // Lowered once here, and each candidate is lowered in the comparison, so case does not matter.
    // The whole text has to match; a part of a name does not.
    std::string text = lower(text_field(body_object(req), "text"));
    for (const auto& lang : ctx.store["answers"]["getOtherLanguages"]) {
        std::vector<std::string> names;
        // A language can be found by its code, by its names in several languages or by an alias.
        // Keys that are absent or not strings are passed over.
        for (const char* key : {"code", "native", "english_name", "en", "de", "fr", "es"})
            if (lang.contains(key) && lang[key].is_string()) names.push_back(lang[key]);
        for (const auto& alias : lang.value("aliases", json::array())) names.push_back(alias);
        // The first matching language wins, so the order of the stored list decides if two share a
        // name.
        if (std::ranges::any_of(names, [&](const std::string& n) { return lower(n) == text; })) {
            json out = lang;
            // The result is a copy of the entry with name set to the English name, or to an empty
            // string if there is none.
            out["name"] = lang.value("english_name", "");
            return Response::of(out);
        }
    }
    // No match is not an error: the caller gets the plain success answer, without a language in
    // it.
    return ok();
}

// The seven languages the core speaks natively; any other code is kept as the "other" language.
bool is_spoken_language(const std::string& code) {
    static const std::array<std::string_view, 7> codes{"en", "de", "fr", "es", "it", "pt", "nl"};
    return std::ranges::find(codes, code) != codes.end();
}

Response set_language(Ctx& ctx, Req& req) {
    const json body = body_object(req);
    std::string code = text_field(body, "code");
    for (const auto& lang : ctx.store["answers"]["getOtherLanguages"]) {
        // Compared exactly, case included, unlike in resolve_language. One of the seven spoken
        // codes must also be in this list, or the call ends in the 404.
        if (lang["code"] != code) continue;
        json& settings = ctx.store["settings"];
        // The two settings are written together and have to agree: a spoken code goes with a null
        // other_language, and "other" goes with the full language entry. With "de" the result is
        // "de" and null; a listed code outside the seven gives "other" and that language's object.
        if (is_spoken_language(code)) {
            settings["spoken_language"] = code;
            settings["other_language"] = nullptr;
        } else {
            settings["spoken_language"] = "other";
            settings["other_language"] = lang;
        }
        // The name sent by the client comes first, then the native name, then an empty string.
        json language = {{"code", code},
                         {"name", body.value("name", lang.value("native", ""))},
                         {"english_name", lang.value("english_name", "")}};
        json answer = ctx.store["answers"].value("setOtherLanguage", json::object());
        answer["language"] = language;
        return Response::of(answer);
    }
    fail(404, "Language '" + code + "' not found");
}

}  // namespace

// Called at the end of register_core_routes, so that one call registers these groups as well.
void register_chat_routes(Router& r);
void register_model_routes(Router& r);
void register_local_ai_routes(Router& r);

void register_core_routes(Router& r) {
    const std::string s = "CoreService";
    r.add(s, "getAudioDevices", "GET", "/audio-devices", fixed("getAudioDevices"));
    r.add(s, "startVoiceRecognition", "POST", "/voice-activation/mute", [](Ctx& ctx, Req& req) {
        bool mute = q_bool(req, "mute");
        // Read and dropped; only mute affects the state.
        q_bool(req, "adjust_for_ambient_noise", false);
        // Kept in the runtime part of the store, where getMicStatus reads it. The push comes after
        // the write, so a client that asks for the status on receiving it gets the new value.
        ctx.store["runtime"]["muted"] = mute;
        ctx.push({{"command", "voice_activation_muted"}, {"muted", mute}});
        return ok();
    });
    r.add(s, "getMicStatus", "GET", "/voice-activation/status", [](Ctx& ctx, Req&) {
        return Response::of({{"muted", ctx.store["runtime"]["muted"]}});
    });
    r.add(s, "getScGamelogStatus", "GET", "/sc-gamelog/status",
          [](Ctx& ctx, Req&) { return Response::of(sc_gamelog_status(ctx)); });
    r.add(s, "getScTelemetryStatus", "GET", "/sc-telemetry/status",
          [](Ctx& ctx, Req&) { return Response::of(sc_telemetry_status(ctx)); });
    r.add(s, "checkStarCitizenGameFolder", "GET", "/star-citizen/game-folder", [](Ctx& ctx, Req& req) {
        return Response::of(folder_check(ctx, q_str(req, "path")));
    });  // never looks at the disk
    r.add(s, "getStarCitizenSetup", "GET", "/star-citizen/setup",
          [](Ctx& ctx, Req&) { return Response::of(star_citizen_setup(ctx)); });
    // One switch drives five settings: the plays flag, the game log and telemetry flags, and the
    // star_citizen preset in the speech recognition and pronunciation lists. They are written
    // together so that they cannot drift apart.
    r.add(s, "setPlaysStarCitizen", "POST", "/star-citizen/plays", [](Ctx& ctx, Req& req) {
        bool plays = q_bool(req, "plays");
        json& settings = ctx.store["settings"];
        settings["star_citizen"]["plays"] = plays;
        settings["sc_gamelog"]["enabled"] = plays;
        settings["sc_telemetry"]["enabled"] = plays;
        for (json* list : {&settings["stt"]["presets"], &settings["pronunciation"]["presets"]}) {
            // The list is rebuilt without the preset, which is then added at the end if wanted, so
            // repeated calls cannot duplicate it. ["a","star_citizen","b"] becomes
            // ["a","b","star_citizen"] when plays is true and ["a","b"] when it is false. A value
            // that is not an array counts as empty.
            json kept = json::array();
            if (list->is_array())
                for (const auto& id : *list)
                    if (id != "star_citizen") kept.push_back(id);
            if (plays) kept.push_back("star_citizen");
            *list = kept;
        }
        // Comes after the settings are written, so whatever it reads from them is already the new
        // value.
        push_sc_states(ctx);
        return Response::of(star_citizen_setup(ctx));
    });
    r.add(s, "getSttVocabularyPresets", "GET", "/stt/vocabulary/presets", vocabulary_presets);
    r.add(s, "getSttVocabularyPreset", "GET", "/stt/vocabulary/presets/{preset_id}",
          [](Ctx& ctx, Req& req) { return Response::of(vocabulary(ctx, path_param(req, "preset_id"))); });
    r.add(s, "putSttVocabularyPreset", "PUT", "/stt/vocabulary/presets/{preset_id}", put_vocabulary);
    r.add(s, "getPronunciationPresets", "GET", "/tts/pronunciation/presets",
          fixed("getPronunciationPresets"));
    r.add(s, "getPronunciationPreset", "GET", "/tts/pronunciation/presets/{preset_id}",
          [](Ctx& ctx, Req& req) {
              const std::string& id = path_param(req, "preset_id");
              // Has to precede the lookup: indexing the store with an unknown id would insert a
              // null entry instead of failing.
              if (!ctx.store["pronunciation_presets"].contains(id))
                  fail(404, "Pronunciation preset '" + id + "' not found");
              return Response::of(ctx.store["pronunciation_presets"][id]);
          });
    r.add(s, "getOtherLanguages", "GET", "/spoken_language/others", fixed("getOtherLanguages"));
    r.add(s, "resolveOtherLanguage", "POST", "/spoken_language/resolve", resolve_language);
    r.add(s, "setOtherLanguage", "POST", "/spoken_language/other", set_language);
    r.add(s, "startSttTest", "POST", "/stt/test/start", fixed("startSttTest"));
    r.add(s, "stopSttTest", "POST", "/stt/test/stop", fixed("stopSttTest"));
    r.add(s, "getStartupErrors", "GET", "/startup-errors",
          [](Ctx& ctx, Req&) { return Response::of(ctx.store["startup_errors"]); });
    register_chat_routes(r);
    register_model_routes(r);
    register_local_ai_routes(r);
}

}  // namespace standin
