// ConfigService: skills, MCP servers, defaults and command categories.
#include "api_util.hpp"
#include "routes.hpp"

namespace standin {
namespace {

// Repairs the object in place: a missing key, a null or another non-array value is replaced by an
// empty array before the reference is returned. Callers can iterate or push without checking
// first, but even a reading route may add the empty list to the Corvane it looks at.
json& list_field(json& corvane, const char* key) {
    if (!corvane.contains(key) || !corvane[key].is_array()) corvane[key] = json::array();
    return corvane[key];
}

// Treats the JSON array as a set of names. Adding a name that is already there changes nothing,
// and removing one that is absent is no error, so callers can repeat a toggle freely. With
// ["a","b"], setting "b" present leaves the list alone, and setting it absent gives ["a"].
void set_member(json& list, const std::string& name, bool present) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == name) {
            if (present) return;
            // erase invalidates the iterator, so the function has to return here instead of going
            // on with the loop. This also means that one call removes one occurrence.
            list.erase(it);
            return;
        }
    if (present) list.push_back(name);
}

bool contains(const json& list, const std::string& name) {
    for (const auto& item : list)
        if (item == name) return true;
    return false;
}

// Returns a reference to the element inside the store, so writing through it changes the stored
// server. Adding to or erasing from mcp_servers can invalidate it. Several handlers call this and
// drop the result, just to get the 404 for an unknown name.
json& mcp_server(Ctx& ctx, const std::string& name) {
    for (auto& m : ctx.store["mcp_servers"])
        if (m["name"] == name) return m;
    fail(404, "MCP server '" + name + "' not found");
}

// A server with no entry in the oauth map counts as not authorized, the same as one whose entry
// was set to false by a revoke. Expiry and refresh are constants here, not tracked state.
json oauth_status(Ctx& ctx, const std::string& name) {
    return {{"is_authorized", ctx.store["mcp_runtime"]["oauth"].value(name, false)},
            {"is_expired", false},
            {"can_refresh", false}};
}

Response corvane_skills(Ctx& ctx, Req& req) {
    json& corvane = queried_corvane(ctx, req);
    json out = json::array();
    // The answer covers the whole skill store, including skills that are switched off for this
    // Corvane. The flag comes from looking up the skill's name in the Corvane's own list.
    for (const auto& skill : ctx.store["skills"])
        out.push_back({{"skill", skill},
                       {"is_enabled", contains(list_field(corvane, "discoverable_skills"), skill["name"])}});
    return Response::of(out);
}

Response missing_skills(Ctx& ctx, Req& req) {
    json& corvane = queried_corvane(ctx, req);
    json out = json::array();
    // The reverse of corvane_skills: it walks the Corvane's list and keeps the names that no
    // stored skill bears. With the list ["a","b"] and only "a" in the store, the answer is
    // [{"name":"b"}].
    for (const auto& name : list_field(corvane, "discoverable_skills")) {
        bool known = false;
        for (const auto& skill : ctx.store["skills"]) known = known || skill["name"] == name;
        if (!known) out.push_back({{"name", name}});
    }
    return Response::of(out);
}

Response command_actions(Ctx& ctx, Req& req) {
    json& corvane = queried_corvane(ctx, req);
    json out = json::array();
    // Bound as const, so indexing cannot add a key. A const lookup of an absent key is undefined,
    // which is why contains is asked before the actions are read.
    const json& actions = ctx.store["answers"]["getCorvaneCommandActions"];
    // The actions of the enabled skills are flattened into one array, in the order of the
    // Corvane's list. A skill without actions adds nothing.
    for (const auto& name : list_field(corvane, "discoverable_skills"))
        if (actions.contains(name.get<std::string>()))
            for (const auto& a : actions[name.get<std::string>()]) out.push_back(a);
    return Response::of(out);
}

Response uninstall_skill(Ctx& ctx, Req& req) {
    std::string name = q_str(req, "skill_name");
    auto& skills = ctx.store["skills"];
    for (auto it = skills.begin(); it != skills.end(); ++it) {
        // The UI names a skill by its folder when it has one.
        if ((*it)["name"] != name && it->value("folder_name", "") != name) continue;
        // The check comes after the match, so a built-in skill answers 400 and an unknown name
        // 404.
        if (!it->value("is_custom", false)) fail(400, "Skill '" + name + "' is not a custom skill");
        // Only the store entry goes. A Corvane that lists the skill keeps its name in
        // discoverable_skills, and missing_skills then reports it.
        skills.erase(it);
        return ok();
    }
    fail(404, "Skill '" + name + "' not found");
}

Response corvane_mcps(Ctx& ctx, Req& req) {
    std::string config_name = q_str(req, "config_name");
    std::string corvane_name = q_str(req, "corvane_name");
    json& corvane = queried_corvane(ctx, req);
    const json& connected = ctx.store["mcp_runtime"]["connected"];
    // Must be built exactly as in connect_mcp, config name, slash, Corvane name, or a connected
    // server would show as disconnected.
    std::string key = config_name + "/" + corvane_name;
    json out = json::array();
    for (const auto& server : ctx.store["mcp_servers"]) {
        std::string name = server["name"];
        json tools = json::array();
        json disabled = server.value("disabled_tools", json::array());
        // The default given to value covers a missing key only. A stored null comes through as
        // null and is turned into an empty list here.
        if (disabled.is_null()) disabled = json::array();
        // A tool is its name, or {name, description}.
        for (const auto& tool : ctx.store["mcp_tools"].value(name, json::array())) {
            std::string tool_name = tool.is_string() ? tool.get<std::string>() : text_field(tool, "name");
            // Tools are stored by exception: a tool is enabled unless its name is in
            // disabled_tools. That list belongs to the server, so a disabled tool is off for every
            // Corvane, while the server's own is_enabled below is decided per Corvane.
            json entry = {{"name", tool_name}, {"is_enabled", !contains(disabled, tool_name)}};
            if (tool.is_object() && tool.contains("description")) entry["description"] = tool["description"];
            tools.push_back(entry);
        }
        // Enabled and connected are independent: the first is read from the Corvane's
        // configuration, the second from runtime state that connect_mcp fills. The key is tested
        // first because connected is const and must not be indexed with an absent key.
        json entry = {{"config", server},
                      {"is_enabled", contains(list_field(corvane, "discoverable_mcps"), name)},
                      {"is_connected", connected.contains(key) && contains(connected[key], name)},
                      {"tools", tools}};
        if (server.value("auth", "") == "oauth") entry["oauth"] = oauth_status(ctx, name);
        out.push_back(entry);
    }
    return Response::of(out);
}

// Tells the client that the MCP state of one Corvane may have changed. The message carries no
// state, just the name, so it should be sent after the store has been updated.
void mcp_changed(Ctx& ctx, const std::string& corvane) {
    ctx.push({{"command", "mcp_state_changed"}, {"corvane_name", corvane}});
}

Response toggle_mcp(Ctx& ctx, Req& req) {
    std::string name = q_str(req, "mcp_name");
    bool enabled = q_bool(req, "enabled");
    auto ref = corvane_ref(ctx, body_object(req));
    // The server name is not checked against mcp_servers, unlike in connect_mcp. The list of
    // connected servers is left as it was.
    set_member(list_field((*ref.config)["corvanes"][ref.name], "discoverable_mcps"), name, enabled);
    mcp_changed(ctx, ref.name);
    return ok();
}

Response connect_mcp(Ctx& ctx, Req& req) {
    std::string name = q_str(req, "mcp_name");
    auto ref = corvane_ref(ctx, body_object(req));
    // Called for its 404 alone, before anything is written, so an unknown server leaves no trace
    // in the runtime state.
    mcp_server(ctx, name);
    std::string key = (*ref.config)["name"].get<std::string>() + "/" + ref.name;
    json& connected = ctx.store["mcp_runtime"]["connected"][key];
    // The lookup above creates a null entry on a Corvane's first connection, and set_member needs
    // an array. A repeated connect keeps a single entry.
    if (!connected.is_array()) connected = json::array();
    set_member(connected, name, true);  // marked only; nothing is started
    mcp_changed(ctx, ref.name);
    return Response::of({{"success", true}});
}

// Inserts or replaces by name. A replacement swaps the whole object, so a field the body leaves
// out is lost; without disabled_tools, for example, the server's tools all count as enabled again.
Response save_mcp(Ctx& ctx, Req& req) {
    json server = body_object(req);
    std::string name = text_field(server, "name");
    bool replaced = false;
    for (auto& m : ctx.store["mcp_servers"])
        if (m["name"] == name) {
            m = server;
            replaced = true;
        }
    if (!replaced) ctx.store["mcp_servers"].push_back(server);
    // A server is shared between Corvanes, so one message goes out for each file of the current
    // config that is not marked deleted.
    for (const auto& f : ctx.store.current_config()["files"])
        if (!f.value("is_deleted", false)) mcp_changed(ctx, f["name"]);
    return ok();
}

Response authorize_mcp(Ctx& ctx, Req& req) {
    std::string name = q_str(req, "mcp_name");
    mcp_server(ctx, name);
    // The answer goes out first and the authorization follows half a second later, as a store
    // write and then a push. The name is copied because the local is gone by then; ctx is held by
    // reference and has to outlive the timer.
    ctx.after(500, [&ctx, name] {
        ctx.store["mcp_runtime"]["oauth"][name] = true;
        ctx.push({{"command", "mcp_oauth_state_changed"}, {"mcp_name", name}, {"is_authorized", true}});
    });
    return Response::of({{"success", true},
                         {"authorization_url", "http://127.0.0.1:" + std::to_string(ctx.port) +
                                                   "/__standin/oauth/" + url_encode(name)}});
}

json& categories(json& corvane) {
    return list_field(corvane, "command_categories");
}

Response add_category(Ctx& ctx, Req& req) {
    json body = body_object(req);
    auto ref = corvane_ref(ctx, body);
    json category = field(body, "category");
    std::string id = text_field(category, "id");
    json& list = categories((*ref.config)["corvanes"][ref.name]);
    // The id is the key by which categories are updated and deleted, so a duplicate is refused
    // with 409 before the list is touched.
    for (const auto& c : list)
        if (c["id"] == id) fail(409, "Command category '" + id + "' already exists");
    list.push_back(category);
    return ok();
}

Response update_category(Ctx& ctx, Req& req) {
    json body = body_object(req);
    auto ref = corvane_ref(ctx, body);
    json category = field(body, "category");
    std::string id = text_field(category, "id");
    for (auto& c : categories((*ref.config)["corvanes"][ref.name]))
        if (c["id"] == id) {
            // Replaces the whole category. The id searched for comes from the new category itself,
            // so this call cannot change an id.
            c = category;
            return ok();
        }
    fail(404, "Command category '" + id + "' not found");
}

Response delete_category(Ctx& ctx, Req& req) {
    std::string id = q_str(req, "category_id");
    auto ref = corvane_ref(ctx, body_object(req));
    json& corvane = (*ref.config)["corvanes"][ref.name];
    json& list = categories(corvane);
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)["id"] == id) {
            list.erase(it);
            // The break is needed because erase has invalidated the iterator. An id that is not
            // found is no error: the commands are still gone through and the call succeeds.
            break;
        }
    // Commands refer to their category by id, so those that pointed at the deleted one are reset
    // to null instead of keeping a dangling id. A command without the field compares as null and
    // is left alone.
    for (auto& command : list_field(corvane, "commands"))
        if (command.value("category_id", json()) == id) command["category_id"] = nullptr;
    return ok();
}

}  // namespace

void register_config_skill_routes(Router& r) {
    const std::string s = "ConfigService";
    r.add(s, "getAvailableSkills", "GET", "/available-skills",
          [](Ctx& ctx, Req&) { return Response::of(ctx.store["skills"]); });
    r.add(s, "getCorvaneSkills", "GET", "/corvane-skills", corvane_skills);
    r.add(s, "getMissingCorvaneSkills", "GET", "/corvane-skills/missing", missing_skills);
    r.add(s, "getSkillVerdicts", "GET", "/skill-verdicts", fixed("getSkillVerdicts"));
    r.add(s, "toggleCorvaneSkill", "POST", "/corvane-skills/toggle", [](Ctx& ctx, Req& req) {
        std::string name = q_str(req, "skill_name");
        bool enabled = q_bool(req, "enabled");
        auto ref = corvane_ref(ctx, body_object(req));
        // Same path as toggle_mcp but on the skills list, and without pushing a message to the
        // client.
        set_member(list_field((*ref.config)["corvanes"][ref.name], "discoverable_skills"), name, enabled);
        return ok();
    });
    r.add(s, "getCorvaneCommandActions", "GET", "/corvane-command-actions", command_actions);
    r.add(s, "uninstallSkill", "DELETE", "/custom-skills", uninstall_skill);
    r.add(s, "getCorvaneMcps", "GET", "/corvane-mcps", corvane_mcps);
    r.add(s, "toggleCorvaneMcp", "POST", "/corvane-mcps/toggle", toggle_mcp);
    r.add(s, "connectCorvaneMcp", "POST", "/corvane-mcps/connect", connect_mcp);
    r.add(s, "saveMcpServer", "POST", "/mcp-servers", save_mcp);
    r.add(s, "deleteMcpServer", "DELETE", "/mcp-servers", [](Ctx& ctx, Req& req) {
        std::string name = q_str(req, "mcp_name");
        // The lookup gives the 404, but erase needs an iterator. The loop finds it by comparing
        // addresses, which picks exactly the element that was looked up.
        json& server = mcp_server(ctx, name);
        auto& list = ctx.store["mcp_servers"];
        for (auto it = list.begin(); it != list.end(); ++it)
            if (&*it == &server) {
                list.erase(it);
                break;
            }
        return ok();
    });
    r.add(s, "toggleMcpServerTool", "POST", "/mcp-servers/tools/toggle", [](Ctx& ctx, Req& req) {
        std::string tool = q_str(req, "tool_name");
        bool enabled = q_bool(req, "enabled");
        json& server = mcp_server(ctx, q_str(req, "mcp_name"));
        // A saved server may lack the list or hold null there, and set_member needs an array.
        if (!server.contains("disabled_tools") || !server["disabled_tools"].is_array())
            server["disabled_tools"] = json::array();
        // The flag is inverted because the list names disabled tools: enabled=false adds the name,
        // enabled=true removes it.
        set_member(server["disabled_tools"], tool, !enabled);
        return ok();
    });
    r.add(s, "authorizeMcpServer", "POST", "/mcp-servers/oauth/authorize", authorize_mcp);
    r.add(s, "getMcpOauthStatus", "GET", "/mcp-servers/oauth/status", [](Ctx& ctx, Req& req) {
        std::string name = q_str(req, "mcp_name");
        mcp_server(ctx, name);
        return Response::of(oauth_status(ctx, name));
    });
    r.add(s, "revokeMcpOauth", "DELETE", "/mcp-servers/oauth", [](Ctx& ctx, Req& req) {
        std::string name = q_str(req, "mcp_name");
        mcp_server(ctx, name);
        // Stores false instead of erasing the entry; oauth_status reads both the same way. Unlike
        // the authorization, this takes effect before the answer is returned.
        ctx.store["mcp_runtime"]["oauth"][name] = false;
        ctx.push({{"command", "mcp_oauth_state_changed"}, {"mcp_name", name}, {"is_authorized", false}});
        return ok();
    });
    r.add(s, "getDefaultsConfig", "GET", "/config/defaults",
          [](Ctx& ctx, Req&) { return Response::of(ctx.store["defaults_config"]); });
    r.add(s, "saveDefaultsConfig", "POST", "/config/defaults", [](Ctx& ctx, Req& req) {
        bool silent = q_bool(req, "silent", false);
        // The parameter is read but its value is dropped, so it has no influence on what is
        // stored.
        q_bool(req, "skip_config_validation", true);
        // The body replaces the stored defaults as a whole; nothing is merged.
        ctx.store["defaults_config"] = body_object(req);
        if (!silent) ctx.toast("success", "Defaults saved");
        return ok();
    });
    r.add(s, "addCommandCategory", "POST", "/config/corvane/command-category", add_category);
    r.add(s, "updateCommandCategory", "PATCH", "/config/corvane/command-category", update_category);
    r.add(s, "deleteCommandCategory", "DELETE", "/config/corvane/command-category", delete_category);
}

}  // namespace standin
