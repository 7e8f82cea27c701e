// SecretsService, SettingsService, HudService, MainService and SystemService.
#include "api_util.hpp"
#include "pocket_tts.hpp"
#include "routes.hpp"

namespace standin {
namespace {

// Checks the whole map before returning it. postSecrets assigns only the result, so one value that
// isn't a string leaves the stored secrets as they were.
json secrets_body(const Req& req) {
    json body = body_json(req);
    if (!body.is_object()) fail_validation("body", "", "Input should be a valid dictionary", "dict_type");
    for (const auto& [name, value] : body.items())
        if (!value.is_string())
            fail_validation("body", name, "Input should be a valid string", "string_type");
    return body;
}

// Replaces the settings as a whole, so a section left out of the body is gone afterwards. The
// steps depend on their order: compare with the old settings, keep a copy, store, then notify.
Response save_settings(Ctx& ctx, Req& req) {
    json settings = body_object(req);
    // A missing section, or one that isn't an object, counts as switched off. Adding a section
    // with enabled false is therefore no change, while dropping one that was on is.
    auto switch_of = [](const json& s, const char* key) {
        return s.contains(key) && s[key].is_object() ? s[key].value("enabled", false) : false;
    };
    json& old = ctx.store["settings"];
    bool changed = switch_of(old, "sc_gamelog") != switch_of(settings, "sc_gamelog") ||
                   switch_of(old, "sc_telemetry") != switch_of(settings, "sc_telemetry");
    // This must be a real copy: old refers to the live settings, which the next line overwrites,
    // and pocket_tts_settings_saved needs both states.
    json before = old;
    old = settings;
    // Has to follow the assignment, because the pushed states read the switches back from the
    // store. When sc_gamelog goes from false to true, the push then says running is true.
    if (changed) push_sc_states(ctx);
    pocket_tts_settings_saved(ctx, before, settings);
    return ok();
}

// Returns the stored array itself, so changes made through it are changes to the store.
json& profiles(Ctx& ctx) {
    return ctx.store["hud"]["profiles"];
}

// The result points into the profiles array. Adding or erasing a profile can invalidate it, so
// copy what you need before doing either. An unknown id ends in a 404, which some callers use
// purely as an existence check.
json& profile(Ctx& ctx, const std::string& id) {
    for (auto& p : profiles(ctx))
        if (p["id"] == id) return p;
    fail(404, "HUD profile '" + id + "' not found");
}

// Last step of the operations that change profiles. It takes one snapshot for both the push and
// the answer, so call it after the last write to the store.
Response hud_changed(Ctx& ctx) {
    json state = hud_state(ctx);
    ctx.push({{"command", "hud_profiles_changed"}, {"state", state}});
    return Response::of(state);
}

// A new profile starts as a copy of copy_from or, without that, of the default profile. An unknown
// copy_from fails before an id is used up.
Response create_profile(Ctx& ctx, Req& req) {
    json body = body_object(req);
    std::string name = text_field(body, "name");
    json copy;
    if (body.contains("copy_from") && body["copy_from"].is_string()) {
        copy = profile(ctx, body["copy_from"]);
    } else {
        // If no profile is marked as default, copy stays null and turns into an object at the
        // first assignment below, so the new profile has just the fields set there.
        for (const auto& p : profiles(ctx))
            if (p.value("is_default", false)) copy = p;
    }
    // Ids come from a stored counter and not from the list length, so deleting a profile doesn't
    // free its id: with n at 7 the new profile is "hp-7" and the next one "hp-8".
    int n = ctx.store["next_ids"]["hud"].get<int>();
    ctx.store["next_ids"]["hud"] = n + 1;
    copy["id"] = "hp-" + std::to_string(n);
    copy["name"] = name;
    copy["is_default"] = false;
    // The source keeps its configurations; copying them would assign each one to two profiles.
    copy["configs"] = json::array();
    profiles(ctx).push_back(copy);
    return hud_changed(ctx);
}

// Replaces the stored profile with the body. The id comes from the path and the default flag from
// the store, so neither can be changed here; the flag moves through setDefaultHudProfile.
Response update_profile(Ctx& ctx, Req& req) {
    std::string id = path_param(req, "profile_id");
    // This reference stays valid to the end, because the loop below rewrites elements but never
    // resizes the array.
    json& stored = profile(ctx, id);
    json body = body_object(req);
    body["id"] = id;
    body["is_default"] = stored.value("is_default", false);
    // A body without a configs array releases the configurations the profile had. The loop below
    // can then rely on an array.
    if (!body.contains("configs") || !body["configs"].is_array()) body["configs"] = json::array();
    // A configuration uses one profile at most.
    for (auto& other : profiles(ctx)) {
        // The profile being updated is skipped by address, since it is overwritten as a whole
        // afterwards. For the others, a profile with ["x", "y"] is left with ["y"] once the body
        // claims "x".
        if (&other == &stored || !other["configs"].is_array()) continue;
        json kept = json::array();
        for (const auto& c : other["configs"])
            if (std::find(body["configs"].begin(), body["configs"].end(), c) == body["configs"].end())
                kept.push_back(c);
        other["configs"] = kept;
    }
    stored = body;
    return hud_changed(ctx);
}

// Deletes a profile and repairs the ids that pointed to it. An unknown id gives 404 and the
// default profile 400, both before anything is changed.
Response delete_profile(Ctx& ctx, Req& req) {
    std::string id = path_param(req, "profile_id");
    if (profile(ctx, id).value("is_default", false)) fail(400, "The default profile can't be deleted");
    auto& list = profiles(ctx);
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)["id"] == id) {
            // erase() invalidates the iterator, so the loop has to end here.
            list.erase(it);
            break;
        }
    json& hud = ctx.store["hud"];
    // If the deleted profile was active, the default one takes over; it is still in the list
    // because it was refused above.
    if (hud["active_profile_id"] == id)
        for (const auto& p : list)
            if (p.value("is_default", false)) hud["active_profile_id"] = p["id"];
    // Null means that no preview is shown.
    if (hud["preview_profile_id"] == id) hud["preview_profile_id"] = nullptr;
    return hud_changed(ctx);
}

}  // namespace

void register_small_routes(Router& r) {
    r.add("SecretsService", "getSecrets", "GET", "/secrets",
          [](Ctx& ctx, Req&) { return Response::of(ctx.store["secrets"]); });
    r.add("SecretsService", "postSecrets", "POST", "/secrets", [](Ctx& ctx, Req& req) {
        ctx.store["secrets"] = secrets_body(req);  // the whole map is replaced
        return ok();
    });

    r.add("SettingsService", "getSettings", "GET", "/settings",
          [](Ctx& ctx, Req&) { return Response::of(ctx.store["settings"]); });
    r.add("SettingsService", "saveSettings", "POST", "/settings", save_settings);
    r.add("SettingsService", "setAudioDevices", "POST", "/settings/audio-devices", [](Ctx& ctx, Req& req) {
        // A device left out of the query is stored as null, so a call that names only the input
        // resets the output.
        auto in = q_opt(req, "input_device");
        auto out = q_opt(req, "output_device");
        ctx.store["settings"]["audio"]["input"] = in ? json(*in) : json(nullptr);
        ctx.store["settings"]["audio"]["output"] = out ? json(*out) : json(nullptr);
        return ok();
    });

    const std::string h = "HudService";
    r.add(h, "getHudProfiles", "GET", "/hud/profiles",
          [](Ctx& ctx, Req&) { return Response::of(hud_state(ctx)); });
    r.add(h, "createHudProfile", "POST", "/hud/profiles", create_profile);
    r.add(h, "updateHudProfile", "PUT", "/hud/profiles/{profile_id}", update_profile);
    r.add(h, "deleteHudProfile", "DELETE", "/hud/profiles/{profile_id}", delete_profile);
    r.add(h, "setDefaultHudProfile", "POST", "/hud/profiles/{profile_id}/default", [](Ctx& ctx, Req& req) {
        std::string id = path_param(req, "profile_id");
        // Called only for its 404. Without it, an unknown id would reach the loop and clear the
        // default flag everywhere.
        profile(ctx, id);
        for (auto& p : profiles(ctx)) p["is_default"] = p["id"] == id;
        return hud_changed(ctx);
    });
    r.add(h, "setHudProfilePreview", "POST", "/hud/profiles/{profile_id}/preview", [](Ctx& ctx, Req& req) {
        std::string id = path_param(req, "profile_id");
        profile(ctx, id);
        // A missing enabled counts as false. Switching off clears the preview whichever profile it
        // was showing.
        bool enabled = body_object(req).value("enabled", false);
        ctx.store["hud"]["preview_profile_id"] = enabled ? json(id) : json(nullptr);
        return hud_changed(ctx);
    });

    const std::string m = "MainService";
    // Merges into the stored secrets, unlike postSecrets: names not in the body stay, values that
    // aren't strings are skipped without an error, and a body that isn't an object changes
    // nothing.
    r.add(m, "startSecrets", "POST", "/start-secrets", [](Ctx& ctx, Req& req) {
        json body = body_or_null(req);
        if (body.is_object())
            for (const auto& [name, value] : body.items())
                if (value.is_string()) ctx.store["secrets"][name] = value;
        return ok();
    });
    r.add(m, "ping", "GET", "/ping",
          [](Ctx& ctx, Req&) { return Response::of(ctx.readiness.current().to_json()); });
    r.add(m, "getMachineHash", "GET", "/system/machine-hash", [](Ctx& ctx, Req&) {
        Response resp = Response::of(ctx.store["answers"]["getMachineHash"]);
        resp.delay_ms = ctx.options.hash_delay_ms;
        return resp;
    });
    r.add(m, "getClientAccountName", "GET", "/client/account-name",
          [](Ctx& ctx, Req&) { return Response::of(ctx.store["runtime"].value("account_name", "")); });
    r.add(m, "getDummyBenchmark", "GET", "/dummy-benchmark", fixed("getDummyBenchmark"));

    const std::string y = "SystemService";
    r.add(y, "getSystemInfo", "GET", "/system-info", fixed("getSystemInfo"));
    // Answers only the switch; the channel is stored next to it but not returned.
    r.add(y, "getErrorReporting", "GET", "/error-reporting", [](Ctx& ctx, Req&) {
        return Response::of({{"enabled", ctx.store["error_reporting"]["enabled"]}});
    });
    r.add(y, "setErrorReporting", "POST", "/error-reporting", [](Ctx& ctx, Req& req) {
        ctx.store["error_reporting"]["enabled"] = q_bool(req, "enabled");
        return Response::of({{"enabled", ctx.store["error_reporting"]["enabled"]}});
    });
    r.add(y, "setErrorReportingChannel", "POST", "/error-reporting/channel", [](Ctx& ctx, Req& req) {
        ctx.store["error_reporting"]["channel"] = q_str(req, "channel");
        return ok();
    });
}

}  // namespace standin
