// CoreService: playback, chat, recordings, conversations and the avatar studio.
#include "api_util.hpp"
#include "avatar_files.hpp"
#include "chat.hpp"
#include "multipart.hpp"
#include "routes.hpp"

namespace standin {
namespace {

const char* kOnePixelPng =
    "data:image/"
    "png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

// Splits the body by the boundary in the content type. A malformed form ends in `fail_validation`,
// which must not return, because the result is dereferenced right after it.
std::vector<FormPart> form_of(const Req& req) {
    auto parts = parse_multipart(req.header("content-type"), req.body);
    if (!parts) fail_validation("body", "", "Invalid multipart form: " + parts.error(), "value_error");
    return *parts;
}

// Reads all parts before checking them, since a form may send its fields in any order. A repeated
// text or name keeps the last value, images are only counted, and parts with other names are
// ignored.
Response send_text(Ctx& ctx, Req& req) {
    std::optional<std::string> text, name;
    size_t images = 0;
    for (const auto& part : form_of(req)) {
        if (part.name == "text")
            text = part.data;
        else if (part.name == "corvane_name")
            name = part.data;
        else if (part.name == "images")
            ++images;
    }
    if (!name) fail_validation("body", "corvane_name", "Field required", "missing");
    ctx.store.live_corvane(*name);
    // Whitespace alone counts as no text: two spaces are refused without images but accepted with
    // one. The echo still gets the text untrimmed.
    bool blank = text.value_or("").find_first_not_of(" \t\r\n") == std::string::npos;
    if (blank && images == 0) fail_validation("body", "text", "Text or images required", "missing");
    echo_chat(ctx, *name, text.value_or(""), images);
    return ok();
}

// The name comes from the query here, not from the form. Only parts with a file name count towards
// the size, so one file of 2048 bytes is echoed as "(audio, 2048 bytes)"; the sound itself is not
// interpreted.
Response send_audio(Ctx& ctx, Req& req) {
    std::string name = q_str(req, "corvane_name");
    ctx.store.live_corvane(name);
    size_t bytes = 0;
    for (const auto& part : form_of(req))
        if (part.filename) bytes += part.data.size();
    echo_chat(ctx, name, "(audio, " + std::to_string(bytes) + " bytes)", 0);
    return ok();
}

// The tag decides the text as well: "recording_started" gives "Listening...", anything else
// "Stopped listening". It is wrapped in a `std::string` because comparing two `const char*` would
// compare addresses.
void recording_tag(Ctx& ctx, const std::string& name, const char* tag) {
    ctx.push_log({{"text", std::string(tag) == "recording_started" ? "Listening..." : "Stopped listening"},
                  {"log_type", "info"},
                  {"source_name", name},
                  {"corvane_name", name},
                  {"tag", tag}});
}

// Returns a reference into the store, so changes through it persist. A Corvane without messages
// gets an empty array put in place, which lets callers iterate or count without a null check.
json& history(Ctx& ctx, const std::string& name) {
    ctx.store.corvane(ctx.store.current_config(), name);
    json& h = ctx.store["conversations"][name];
    if (!h.is_array()) h = json::array();
    return h;
}

Response generate_variant(Ctx& ctx, Req& req) {
    json body = body_object(req);
    std::string name = text_field(body, "corvane_name");
    check_name(name);  // it names the folder of the variants
    // The counter is shared by all names and advanced at once, so deleting a variant does not free
    // its number: with 7 stored, this one is "variant-7.png" and the next "variant-8.png".
    int n = ctx.store["next_ids"]["variant"].get<int>();
    ctx.store["next_ids"]["variant"] = n + 1;
    std::string file = "variant-" + std::to_string(n) + ".png";
    json variant = {{"file_name", file},
                    {"url", avatar_file_url(name, file)},
                    {"prompt", body.value("prompt", "")},
                    {"style", body.value("style", "none")},
                    {"path", "/standin/avatars/" + name + "/" + file}};
    // The studio lists the newest first.
    json& list = ctx.store["avatar_variants"][name];
    // The first variant of a name finds null here, which has to become an array before `insert`
    // can work.
    if (!list.is_array()) list = json::array();
    list.insert(list.begin(), variant);
    return Response::of(variant);
}

Response delete_variant(Ctx& ctx, Req& req) {
    std::string name = q_str(req, "corvane_name");
    std::string file = q_str(req, "file_name");
    // Refused before the lookup, so a name like "../a.png" gets 400 instead of the 404 for an
    // unknown variant.
    if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
        file.find("..") != std::string::npos)
        fail(400, "Invalid file name '" + file + "'");
    json& list = ctx.store["avatar_variants"][name];
    if (list.is_array())
        for (auto it = list.begin(); it != list.end(); ++it)
            if ((*it)["file_name"] == file) {
                list.erase(it);
                return ok();
            }
    fail(404, "Avatar variant '" + file + "' not found");
}

Response condense(Ctx& ctx, Req& req) {
    std::string name = q_str(req, "corvane_name");
    // The count is taken now and captured by value, so the summary reports the messages present at
    // the request even if more arrive before the callback runs. The stored messages are not
    // changed.
    size_t count = history(ctx, name).size();
    ctx.push({{"command", "conversation_condensation"}, {"status", "started"}, {"corvane_name", name}});
    // The callback can run after this function has returned: `ctx` is captured by reference and
    // must still exist then, while name and count are copies.
    ctx.after(500, [&ctx, name, count] {
        ctx.push({{"command", "conversation_condensation"},
                  {"status", "done"},
                  {"corvane_name", name},
                  {"summary_text", "Summary of " + std::to_string(count) + " messages"}});
    });
    return ok();
}

}  // namespace

void register_chat_routes(Router& r) {
    const std::string s = "CoreService";
    r.add(s, "stopPlayback", "POST", "/stop-playback", [](Ctx& ctx, Req&) {
        // Read before `stop`, which may change it. An idle player has no playback to report, so
        // the route itself logs "playback_stopped" in that case.
        bool was_idle = ctx.audio.idle();
        ctx.audio.stop();  // a playback in progress reports its own "playback_stopped"
        if (was_idle)
            ctx.push_log({{"text", "Playback stopped"}, {"log_type", "info"}, {"tag", "playback_stopped"}});
        return ok();
    });
    r.add(s, "sendTextToCorvane", "POST", "/send-text-to-corvane", send_text);
    r.add(s, "startRecordingForCorvane", "POST", "/start-recording-for-corvane", [](Ctx& ctx, Req& req) {
        std::string name = q_str(req, "corvane_name");
        ctx.store.live_corvane(name);
        recording_tag(ctx, name, "recording_started");
        return ok();
    });
    r.add(s, "stopRecordingForCorvane", "POST", "/stop-recording-for-corvane", [](Ctx& ctx, Req& req) {
        std::string name = q_str(req, "corvane_name");
        ctx.store.live_corvane(name);
        recording_tag(ctx, name, "recording_stopped");
        echo_chat(ctx, name, "(voice input)", 0);
        return ok();
    });
    r.add(s, "askCorvaneConversationProvider", "POST", "/ask-corvane-conversation-provider",
          [](Ctx& ctx, Req& req) {
              std::string name = q_str(req, "corvane_name");
              ctx.store.live_corvane(name);
              return Response::text("Echo from " + name);
          });
    r.add(s, "generateImage", "POST", "/generate-image", [](Ctx& ctx, Req& req) {
        q_str(req, "text");
        ctx.store.live_corvane(q_str(req, "corvane_name"));
        return Response::of({{"image_url", kOnePixelPng}});
    });
    r.add(s, "getImageStylePrompts", "GET", "/image-style-prompts", fixed("getImageStylePrompts"));
    r.add(s, "writeAvatarPrompt", "POST", "/avatar-prompt", [](Ctx& ctx, Req& req) {
        json body = body_object(req);
        std::string style = body.value("style", "none");
        // Stays empty when no entry has the requested style; if several match, the last one wins.
        std::string phrase;
        for (const auto& entry : ctx.store["answers"]["getImageStylePrompts"])
            if (entry.value("style", "") == style) phrase = entry.value("prompt", "");
        // A refined prompt describes a change of the reference picture.
        std::string prompt = (body.value("refine", false) ? "changed portrait of " : "portrait of ") +
                             text_field(body, "corvane_name");
        // Empty parts are skipped so that no stray comma appears: the phrase "oil painting"
        // without wishes gives "portrait of Nova, oil painting".
        for (const std::string& part : {phrase, body.value("wishes", std::string())})
            if (!part.empty()) prompt += ", " + part;
        return Response::of({{"prompt", prompt}});
    });
    r.add(s, "getAvatarVariants", "GET", "/avatar-variants", [](Ctx& ctx, Req& req) {
        std::string name = q_str(req, "corvane_name");
        const json& all = ctx.store["avatar_variants"];
        return Response::of(all.contains(name) ? all[name] : json::array());
    });
    r.add(s, "generateAvatarVariant", "POST", "/avatar-variants", generate_variant);
    r.add(s, "deleteAvatarVariant", "DELETE", "/avatar-variants", delete_variant);
    r.add(s, "sendAudioToCorvane", "POST", "/send-audio-to-corvane", send_audio);
    r.add(s, "resetConversationHistory", "POST", "/reset-conversation-history", [](Ctx& ctx, Req& req) {
        // Without a name the histories of all Corvanes are dropped; with one, only that entry,
        // which `history` makes anew when it is next asked for.
        if (auto name = q_opt(req, "corvane_name"))
            ctx.store["conversations"].erase(*name);
        else
            ctx.store["conversations"] = json::object();
        return ok();
    });
    r.add(s, "condenseConversation", "POST", "/condense-conversation", condense);
    r.add(s, "getCorvaneContext", "GET", "/corvane-context", [](Ctx& ctx, Req& req) {
        std::string text;
        for (const auto& m : history(ctx, q_str(req, "corvane_name")))
            text += m.value("role", "") + ": " + m.value("content", "") + "\n";
        return Response::text(text);
    });
    r.add(s, "getCorvaneConversation", "GET", "/corvane-conversation", [](Ctx& ctx, Req& req) {
        std::string name = q_str(req, "corvane_name");
        bool strip = q_bool(req, "strip_nulls", true);
        json out = json::array();
        for (const auto& m : history(ctx, name)) {
            // A copy, because the null added below must not end up in the stored history.
            json message = m;
            if (!strip) message["name"] = nullptr;  // the real history carries optional fields as null
            out.push_back(message);
        }
        return Response::of(out);
    });
}

}  // namespace standin
