// VoicesService: voice lists and voice previews.
#include <algorithm>

#include "api_util.hpp"
#include "routes.hpp"

namespace standin {
namespace {

// Voice list that needs an api_key in the query. A missing and an empty key both give 401; any
// other text is accepted, as the key is compared with nothing. op is the key of the list in
// "answers".
Handler keyed_list(std::string op) {
    return [op = std::move(op)](Ctx& ctx, Req& req) {
        if (q_opt(req, "api_key").value_or("").empty()) return Response::detail(401, "Invalid API key");
        return Response::of(ctx.store["answers"][op]);
    };
}

// Voice list narrowed by the optional filter_language. Without a filter, or with an empty one, the
// whole list is returned.
Handler filtered_list(std::string op) {
    return [op = std::move(op)](Ctx& ctx, Req& req) {
        std::string language = q_opt(req, "filter_language").value_or("");
        // A code such as "de" keeps the voices that speak one of its tags ("de-DE", "de-AT").
        auto speaks = [&language](const json& tag) {
            if (!tag.is_string()) return false;
            std::string text = tag.get<std::string>();
            // The dash keeps "de" from matching a longer code such as "del". The match goes one
            // way: the filter "de-DE" doesn't find a voice tagged only "de". Case counts too.
            return text == language || text.starts_with(language + "-");
        };
        json out = json::array();
        for (const auto& v : ctx.store["answers"][op]) {
            // Held in a variable because begin() and end() must come from the same object, and
            // value() returns a new one at each call. A voice without languages is dropped as soon
            // as a filter is set.
            const json langs = v.value("languages", json::array());
            if (language.empty() || std::any_of(langs.begin(), langs.end(), speaks)) out.push_back(v);
        }
        return Response::of(out);
    };
}

// The answer waits while the tone plays, so that the UI can cancel a preview.
Handler preview(std::vector<const char*> bools, std::vector<const char*> numbers) {
    // The two lists name extra query parameters to read. Their values, as_written and the body
    // don't affect the tone; only the text does, through its length. The names are kept as
    // pointers, so they must be string literals.
    return [bools = std::move(bools), numbers = std::move(numbers)](Ctx& ctx, Req& req) {
        std::string text = q_str(req, "text");
        q_bool(req, "as_written", false);
        for (const char* name : bools) q_bool(req, name, false);
        for (const char* name : numbers) q_num(req, name);
        body_or_null(req);
        // 60 ms for each byte of text, held between 300 and 5000: 4 bytes would be 240 and become
        // 300, 20 bytes give 1200, and from 84 bytes on it stays at 5000.
        int ms = std::clamp(static_cast<int>(text.size()) * 60, 300, 5000);
        play_with_tags(ctx, "Preview", ms);
        Response resp = ok();
        // The delay is taken from the options and not from ms, so a long text lengthens the tone
        // but not the wait for the answer.
        resp.delay_ms = ctx.options.preview_ms;
        return resp;
    };
}

}  // namespace

// Routes differ in what they ask of a list request: keyed_list wants an API key, filtered_list
// takes a language, and fixed takes neither. Inworld appears twice, with a key and as a Corvane
// list with a filter, and each has its own stored answer.
void register_voices_routes(Router& r) {
    const std::string s = "VoicesService";
    r.add(s, "getElevenlabsVoices", "GET", "/voices/elevenlabs", keyed_list("getElevenlabsVoices"));
    r.add(s, "getHumeVoices", "GET", "/voices/hume", keyed_list("getHumeVoices"));
    r.add(s, "getInworldVoices", "GET", "/voices/inworld", keyed_list("getInworldVoices"));
    r.add(s, "getEdgeVoices", "GET", "/voices/edge", fixed("getEdgeVoices"));
    r.add(s, "getOpenaiCompatibleVoices", "GET", "/voices/openai-compatible",
          fixed("getOpenaiCompatibleVoices"));  // never contacts base_url
    r.add(s, "getCorvaneProAzureVoices", "GET", "/voices/azure/corvane-pro",
          filtered_list("getCorvaneProAzureVoices"));
    r.add(s, "getCorvaneProInworldVoices", "GET", "/voices/inworld/corvane-pro",
          filtered_list("getCorvaneProInworldVoices"));
    r.add(s, "getPocketTtsVoices", "GET", "/voices/pocket-tts", fixed("getPocketTtsVoices"));
    r.add(s, "playPocketTts", "POST", "/voices/preview/pocket-tts", preview({}, {}));
    // stream and speed are read only for this preview and the compatible one below; the other
    // previews pass empty lists.
    r.add(s, "playOpenaiTts", "POST", "/voices/preview/openai", preview({"stream"}, {"speed"}));
    r.add(s, "playOpenaiCompatibleTts", "POST", "/voices/preview/openai-compatible",
          preview({"stream"}, {"speed"}));
    r.add(s, "playElevenlabsTts", "POST", "/voices/preview/elevenlabs", preview({}, {}));
    r.add(s, "playHume", "POST", "/voices/preview/hume", preview({}, {}));
    r.add(s, "playInworld", "POST", "/voices/preview/inworld", preview({}, {}));
    r.add(s, "playEdgeTts", "POST", "/voices/preview/edgetts", preview({}, {}));
    r.add(s, "playXvasynthTts", "POST", "/voices/preview/xvasynth", preview({}, {}));
    r.add(s, "playCorvaneProInworld", "POST", "/voices/preview/corvane-pro/inworld", preview({}, {}));
    r.add(s, "playCorvaneProAzure", "POST", "/voices/preview/corvane-pro/azure", preview({}, {}));
}

}  // namespace standin
