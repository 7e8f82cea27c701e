// ConfigService: configurations and their Corvanes.
#include <set>

#include "api_util.hpp"
#include "routes.hpp"

namespace standin {
namespace {

json config_dirs(Ctx& ctx) {
    json dirs = json::array();
    for (const auto& c : ctx.store["configs"]) dirs.push_back(ctx.store.config_dir(c));
    return {{"config_dirs", dirs}, {"current_config_dir", ctx.store.config_dir(ctx.store.current_config())}};
}

// Deletion is only a flag on the entry, and an entry without the flag counts as live.
bool live(const json& item) {
    return !item.value("is_deleted", false);
}

// 409 when another live configuration already has this name, ignoring case.
void check_config_free(Ctx& ctx, const std::string& name, const json* except = nullptr) {
    // `except` is compared by address, so it must point at the element inside the store and not at
    // a copy.
    for (const auto& c : ctx.store["configs"])
        if (&c != except && live(c) && iequals(c["name"], name))
            fail(409, "Configuration '" + c["name"].get<std::string>() + "' already exists");
}

// Clears the way for a new configuration that takes over the name of a deleted one, which would
// otherwise leave two entries with the same name. Erasing moves elements of the array, so no
// earlier reference into `configs` may be used after this call.
void drop_deleted_config(Ctx& ctx, const std::string& name) {
    auto& configs = ctx.store["configs"];
    for (auto it = configs.begin(); it != configs.end(); ++it)
        if (!live(*it) && iequals((*it)["name"], name)) {
            configs.erase(it);
            return;
        }
}

// Only live files block a name, so that of a deleted Corvane can be used again. `except` is
// matched by exact spelling, which lets a rename from "nova" to "Nova" pass.
void check_corvane_free(const json& config, const std::string& name, const std::string& except = "") {
    for (const auto& f : config["files"])
        if (live(f) && iequals(f["name"], name) && f["name"] != except)
            fail(409, "Corvane '" + f["name"].get<std::string>() + "' already exists");
}

// Adds or revives the file of a Corvane.
void put_corvane(json& config, const std::string& name, json corvane, const std::string& avatar = "") {
    // The name is kept in three places: the Corvane itself, its file entry and the key in
    // `corvanes`. All are written in this function so that they agree.
    corvane["name"] = name;
    auto& files = config["files"];
    // An old entry of this name, such as one marked deleted, is removed first; the new one is live
    // and goes to the end of the list.
    for (auto it = files.begin(); it != files.end(); ++it)
        if ((*it)["name"] == name) {
            files.erase(it);
            break;
        }
    files.push_back({{"file", name + ".yaml"}, {"name", name}, {"is_deleted", false}, {"avatar", avatar}});
    config["corvanes"][name] = std::move(corvane);
}

// Reads the name from the store, so `current_config` must be set before the call.
void config_loaded(Ctx& ctx) {
    std::string name = ctx.store["current_config"];
    ctx.push_log(
        {{"text", "Configuration '" + name + "' loaded"}, {"log_type", "info"}, {"tag", "config_loaded"}});
}

// One pass sets or clears every flag, so at most one Corvane is the default; a name that matches
// no key clears them all.
void set_voice_default(json& config, const std::string& name) {
    for (auto& [key, c] : config["corvanes"].items()) c["is_voice_activation_default"] = key == name;
}

// Looks a Corvane up in the seed data by exact configuration and Corvane name. One added later
// under a new name has no counterpart there and gives null, as does one whose configuration now
// has a name the seed does not know. The pointer refers into the seed; nothing is copied.
const json* seed_corvane(Ctx& ctx, const std::string& config, const std::string& name) {
    for (const auto& c : ctx.store.seed()["configs"])
        if (c["name"] == config && c["corvanes"].contains(name)) return &c["corvanes"][name];
    return nullptr;
}

Response load_config(Ctx& ctx, Req& req) {
    json& config = ctx.store.config(text_field(body_object(req), "name"));
    if (!live(config)) fail(404, "Configuration '" + config["name"].get<std::string>() + "' not found");
    ctx.store["current_config"] = config["name"];
    config_loaded(ctx);
    return ok();
}

Response delete_config(Ctx& ctx, Req& req) {
    json& config = ctx.store.config(text_field(body_object(req), "name"));
    int live_count = 0;
    for (const auto& c : ctx.store["configs"]) live_count += live(c);
    // Comes before the count check, so deleting an already deleted configuration succeeds even
    // when only one live one is left.
    if (!live(config)) return ok();
    if (live_count <= 1) fail(400, "The last configuration can't be deleted");
    // Marked first so that the search for a new default below passes over this entry. At least one
    // other live configuration exists here, because the count was above one.
    config["is_deleted"] = true;
    if (config.value("is_default", false)) {
        config["is_default"] = false;
        for (auto& c : ctx.store["configs"])
            if (live(c)) {
                c["is_default"] = true;
                break;
            }
    }
    // Runs after the default has moved: deleting the current configuration makes the live default
    // current and announces it as loaded.
    if (ctx.store["current_config"] == config["name"]) {
        for (auto& c : ctx.store["configs"])
            if (live(c) && c.value("is_default", false)) ctx.store["current_config"] = c["name"];
        config_loaded(ctx);
    }
    return ok();
}

Response create_config(Ctx& ctx, Req& req) {
    std::string name = q_str(req, "config_name");
    check_name(name);
    check_config_free(ctx, name);
    json body = body_or_null(req);
    json config = {{"name", name},
                   {"is_default", false},
                   {"is_deleted", false},
                   {"files", json::array()},
                   {"corvanes", json::object()}};
    // Without a body, or without a string in "template", the configuration starts empty. An
    // unknown template fails here, before a deleted configuration of the same name is dropped.
    if (body.is_object() && body.contains("template") && body["template"].is_string()) {
        std::string tmpl = body["template"];
        if (!ctx.store["templates"].contains(tmpl)) fail(404, "Template '" + tmpl + "' not found");
        config["files"] = ctx.store["templates"][tmpl]["files"];
        config["corvanes"] = ctx.store["templates"][tmpl]["corvanes"];
    }
    drop_deleted_config(ctx, name);
    ctx.store["configs"].push_back(std::move(config));
    return ok();
}

Response duplicate_config(Ctx& ctx, Req& req) {
    json body = body_object(req);
    // A full copy, not a reference: the drop and the `push_back` below both change the array it
    // came from. It carries the files and Corvanes along; only the name and the two flags are
    // replaced.
    json source = ctx.store.config(text_field(field(body, "source_config_dir"), "name"));
    std::string name = text_field(body, "new_name");
    check_name(name);
    check_config_free(ctx, name);
    source["name"] = name;
    source["is_default"] = false;
    source["is_deleted"] = false;
    drop_deleted_config(ctx, name);
    ctx.store["configs"].push_back(std::move(source));
    return ok();
}

Response rename_config(Ctx& ctx, Req& req) {
    std::string name = q_str(req, "new_name");
    check_name(name);
    json& config = ctx.store.config(text_field(body_object(req), "name"));
    check_config_free(ctx, name, &config);  // a change of case is allowed
    // Copied before the name is overwritten, because the current configuration and the HUD
    // profiles refer to it by name and are searched for the old value.
    std::string old = config["name"];
    config["name"] = name;
    if (ctx.store["current_config"] == old) ctx.store["current_config"] = name;
    for (auto& profile : ctx.store["hud"]["profiles"])
        for (auto& c : profile["configs"])
            if (c == old) c = name;
    return ok();
}

Response set_default_config(Ctx& ctx, Req& req) {
    json& config = ctx.store.config(text_field(body_object(req), "name"));
    if (!live(config)) fail(400, "A deleted configuration can't be the default");
    for (auto& c : ctx.store["configs"]) c["is_default"] = &c == &config;
    return ok();
}

Response add_corvane(Ctx& ctx, Req& req) {
    json body = body_object(req);
    json& config = ctx.store.config(text_field(field(body, "config_dir"), "name"));
    json corvane = field(body, "corvane_config");
    std::string name = text_field(corvane, "name");
    check_name(name);
    check_corvane_free(config, name);
    put_corvane(config, name, corvane, q_opt(req, "avatar").value_or(""));
    return ok();
}

Response duplicate_corvane(Ctx& ctx, Req& req) {
    json body = body_object(req);
    auto src = corvane_ref(ctx, body, "source_config_dir", "source_corvane_file");
    json& target = ctx.store.config(text_field(field(body, "target_config_dir"), "name"));
    std::string name = text_field(body, "new_name");
    check_name(name);
    check_corvane_free(target, name);
    json copy = (*src.config)["corvanes"][src.name];
    // The copy must not compete with a Corvane that is already the voice default in the target.
    copy["is_voice_activation_default"] = false;
    // The avatar belongs to the file entry, not to the Corvane's own settings, so it has to be
    // fetched separately.
    std::string avatar;
    for (const auto& f : (*src.config)["files"])
        if (f["name"] == src.name) avatar = f.value("avatar", "");
    put_corvane(target, name, copy, avatar);
    return Response::of({{"config_dir", ctx.store.config_dir(target)},
                         {"corvane_file", ctx.store.corvane_file(target, name)}});
}

// With validation asked for, a provider the core does not know is refused, as the real core does.
void check_providers(const json& corvane) {
    static const std::set<std::string> conversation = {"corvane_pro", "openai",  "groq",      "cerebras",
                                                       "openrouter",  "mistral", "local_llm", "google",
                                                       "perplexity",  "xai"};
    static const std::set<std::string> tts = {"elevenlabs",  "edge_tts",   "hume",
                                              "inworld",     "openai",     "openai_compatible",
                                              "corvane_pro", "pocket_tts", "xvasynth"};
    // Settings without features, or without a provider key, pass: only a value that is present
    // gets checked.
    if (!corvane.contains("features") || !corvane["features"].is_object()) return;
    const json& features = corvane["features"];
    auto check = [&](const char* key, const std::set<std::string>& known, const std::string& what) {
        if (!features.contains(key)) return;
        const json& value = features[key];
        // A value that is no string is refused too; `dump` makes it readable in the message, so 5
        // gives "Unknown TTS provider '5'".
        std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        if (!value.is_string() || !known.contains(text)) fail(400, "Unknown " + what + " '" + text + "'");
    };
    check("conversation_provider", conversation, "conversation provider");
    check("tts_provider", tts, "TTS provider");
}

Response save_corvane(Ctx& ctx, Req& req) {
    bool silent = q_bool(req, "silent", false);
    bool skip_validation = q_bool(req, "skip_config_validation", true);
    bool make_default = q_bool(req, "set_voice_activation_default", false);
    json body = body_object(req);
    auto ref = corvane_ref(ctx, body);
    json& config = *ref.config;
    json corvane = field(body, "corvane_config");
    if (!corvane.is_object())
        fail_validation("body", "corvane_config", "Input should be a valid dictionary", "dict_type");
    if (!skip_validation) check_providers(corvane);
    // A Corvane sent without a name keeps the one it is addressed by; a different name turns the
    // save into a rename.
    std::string name = corvane.value("name", ref.name);
    if (name != ref.name) {
        check_name(name);
        check_corvane_free(config, name, ref.name);
        // Read before the old file entry is erased, or the picture would be lost on a rename.
        std::string avatar = ctx.store.corvane_file(config, ref.name).value("avatar", "");
        auto& files = config["files"];
        for (auto it = files.begin(); it != files.end(); ++it)
            if ((*it)["name"] == ref.name) {
                files.erase(it);
                break;
            }
        config["corvanes"].erase(ref.name);
        put_corvane(config, name, corvane, avatar);
    } else {
        corvane["name"] = name;
        config["corvanes"][name] = corvane;
    }
    // The file's avatar travels with the save (a new picture is a "data:" URL).
    const json& sent_file = body["corvane_file"];
    // Looked up by the new name, as a rename has replaced the entry. Without a string avatar in
    // the request, the stored one stays.
    if (sent_file.contains("avatar") && sent_file["avatar"].is_string())
        ctx.store.corvane_file(config, name)["avatar"] = sent_file["avatar"];
    if (make_default) set_voice_default(config, name);
    if (!silent) ctx.toast("success", name + " saved");
    return ok();
}

// Both variants take their values from the seed: the full one replaces all settings of the
// Corvane, the voice one only the parts that concern speech. The file entry, with its avatar and
// deleted flag, is left alone either way.
Response restore_defaults(Ctx& ctx, Req& req, bool voice_only) {
    auto ref = corvane_ref(ctx, body_object(req));
    const json* original = seed_corvane(ctx, (*ref.config)["name"], ref.name);
    if (!original) fail(400, "No defaults to restore for '" + ref.name + "'");
    json& current = (*ref.config)["corvanes"][ref.name];
    if (!voice_only) {
        current = *original;
        return ok();
    }
    static const char* kVoiceSections[] = {"edge_tts",   "elevenlabs", "hume",
                                           "inworld",    "xvasynth",   "openai_compatible_tts",
                                           "pocket_tts", "corvane_pro"};
    // A section the seed lacks is erased, not kept, so one added later does not survive the
    // restore.
    for (const char* section : kVoiceSections) {
        if (original->contains(section))
            current[section] = (*original)[section];
        else
            current.erase(section);
    }
    // Only the provider choice is taken from the features; the other features keep their current
    // values. If the seed's features name no provider, null is stored.
    if (original->contains("features"))
        current["features"]["tts_provider"] = (*original)["features"].value("tts_provider", json());
    // This section is not restored as a whole: only the three voice keys are copied, the rest
    // stays, and a key the seed lacks keeps its current value.
    if (original->contains("openai"))
        for (const char* key : {"tts_voice", "tts_model", "tts_speed"})
            if ((*original)["openai"].contains(key)) current["openai"][key] = (*original)["openai"][key];
    return ok();
}

}  // namespace

void register_config_skill_routes(Router& r);

void register_config_routes(Router& r) {
    const std::string s = "ConfigService";
    r.add(s, "getConfigDirs", "GET", "/configs",
          [](Ctx& ctx, Req&) { return Response::of(config_dirs(ctx)); });
    r.add(s, "getConfigTemplates", "GET", "/configs/templates", fixed("getConfigTemplates"));
    r.add(s, "getConfig", "GET", "/config", [](Ctx& ctx, Req& req) {
        json& config = ctx.store.config(q_str(req, "config_name"));
        // Includes Corvanes that were deleted, because deletion is recorded only in the file
        // entries.
        return Response::of({{"config", {{"corvanes", config["corvanes"]}}}});
    });
    r.add(s, "loadConfig", "POST", "/config", load_config);
    r.add(s, "deleteConfig", "DELETE", "/config", delete_config);
    r.add(s, "getConfigDirPath", "GET", "/config-dir-path", [](Ctx& ctx, Req& req) {
        json& config = ctx.store.config(q_str(req, "config_name"));
        return Response::text("/standin/configs/" + config["name"].get<std::string>());
    });
    r.add(s, "getCorvanesConfigFiles", "GET", "/config/corvanes", [](Ctx& ctx, Req& req) {
        return Response::of(ctx.store.config(q_str(req, "config_name"))["files"]);
    });
    r.add(s, "getNewCorvanesTemplate", "GET", "/config/new-corvane", fixed("getNewCorvanesTemplate"));
    r.add(s, "addNewCorvane", "POST", "/config/new-corvane", add_corvane);
    r.add(s, "setDefaultCorvane", "POST", "/config/corvane/default", [](Ctx& ctx, Req& req) {
        std::string name = q_str(req, "corvane_name");
        json& config = ctx.store.config(text_field(body_object(req), "name"));
        // A toggle: asked for the current default, it leaves the configuration without one.
        if (ctx.store.corvane(config, name).value("is_voice_activation_default", false))
            set_voice_default(config, "");
        else
            set_voice_default(config, name);
        return ok();
    });
    r.add(s, "deleteCorvaneConfig", "DELETE", "/config/corvane", [](Ctx& ctx, Req& req) {
        auto ref = corvane_ref(ctx, body_object(req));
        // Only the file entry is marked; the settings stay in `corvanes` until a Corvane added
        // under the same name replaces them.
        ctx.store.corvane_file(*ref.config, ref.name)["is_deleted"] = true;
        return ok();
    });
    r.add(s, "duplicateCorvane", "POST", "/config/corvane/duplicate", duplicate_corvane);
    r.add(s, "restoreCorvaneDefaults", "POST", "/config/corvane/restore-defaults",
          [](Ctx& ctx, Req& req) { return restore_defaults(ctx, req, false); });
    r.add(s, "restoreCorvaneVoiceDefaults", "POST", "/config/corvane/restore-voice-defaults",
          [](Ctx& ctx, Req& req) { return restore_defaults(ctx, req, true); });
    r.add(s, "canRestoreCorvaneDefaults", "POST", "/config/corvane/can-restore-defaults",
          [](Ctx& ctx, Req& req) {
              auto ref = corvane_ref(ctx, body_object(req));
              // Uses the same lookup as the restore itself, so the answer is true exactly when a
              // restore would find defaults.
              return Response::of(seed_corvane(ctx, (*ref.config)["name"], ref.name) != nullptr);
          });
    r.add(s, "createConfig", "POST", "/config/create", create_config);
    r.add(s, "duplicateConfig", "POST", "/config/duplicate", duplicate_config);
    r.add(s, "renameConfig", "POST", "/config/rename", rename_config);
    r.add(s, "setDefaultConfig", "POST", "/config/default", set_default_config);
    r.add(s, "saveCorvaneConfig", "POST", "/config/save-corvane", save_corvane);
    r.add(s, "saveCommands", "POST", "/config/save-commands", [](Ctx&, Req& req) {
        q_str(req, "corvane_name");
        q_bool(req, "silent", true);
        return ok();
    });
    register_config_skill_routes(r);
}

}  // namespace standin
