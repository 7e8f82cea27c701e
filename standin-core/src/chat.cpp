/*
 * Answers a chat text with canned output that mimics a real conversation. The user's line is
 * logged first; then either a fixture script plays its lines on timers, or one delayed step echoes
 * the text, reports token usage, extends the stored history and may start speech. The delayed step
 * looks the Corvane up afresh, since the store can change while the timer runs. All timers go
 * through the context, which must outlive them.
 */
#include "chat.hpp"

#include "api_util.hpp"

namespace standin {
namespace {

// A rough estimate from the byte length, at least 1 even for empty text: the 11 bytes of "Echo:
// hello" give 11 / 4 + 1 = 3.
int tokens_of(const std::string& text) {
    return static_cast<int>(text.size() / 4) + 1;
}

// Fills `provider` whatever the result, so that the caller can name it in its prompt. No provider
// or "local_llm" needs no key; otherwise a key that is absent, not a string or empty counts as
// missing.
bool missing_key(Ctx& ctx, const json& corvane, std::string& provider) {
    provider = corvane["features"].value("conversation_provider", "");
    if (provider.empty() || provider == "local_llm") return false;
    const json& secrets = ctx.store["secrets"];
    return !secrets.contains(provider) || !secrets[provider].is_string() ||
           secrets[provider].get<std::string>().empty();
}

// Fixed figures that add up: the two snapshots, 1 and 311 ms, make the total of 312.
json benchmark() {
    return {{"label", "Total"},
            {"execution_time_ms", 312},
            {"formatted_execution_time", "312ms"},
            {"snapshots", json::array({{{"label", "Command: none"},
                                        {"execution_time_ms", 1},
                                        {"formatted_execution_time", "1ms"},
                                        {"snapshots", json::array()}},
                                       {{"label", "Conversation"},
                                        {"execution_time_ms", 311},
                                        {"formatted_execution_time", "311ms"},
                                        {"snapshots", json::array()}}})}};
}

// A sent text that names a fixture script plays the script's lines instead of the echo, spaced a little
// apart; each line belongs to the Corvane, and its answers speak in its name, unless the line says otherwise.
bool play_script(Ctx& ctx, const std::string& name, const std::string& text) {
    const json& scripts = ctx.store["chat_scripts"];
    if (!scripts.is_object() || !scripts.contains(text) || !scripts[text].is_array()) return false;
    int at = 0;
    // Each line is copied, so the names filled in below do not end up in the stored script.
    for (json line : scripts[text]) {
        if (!line.contains("corvane_name")) line["corvane_name"] = name;
        if (line.value("source", "") == "corvane" && !line.contains("source_name"))
            line["source_name"] = name;
        // Three lines go out at the chat delay plus 0, 40 and 80 ms. The lambda owns its copy of
        // the line, which the loop variable would not outlive.
        ctx.after(ctx.options.chat_delay_ms + at, [&ctx, line] { ctx.push_log(line); });
        at += 40;
    }
    return true;
}

}  // namespace

void echo_chat(Ctx& ctx, const std::string& name, const std::string& text, size_t images,
               bool log_user_line) {
    if (log_user_line)
        ctx.push_log({{"text", text}, {"log_type", "user"}, {"source", "user"}, {"corvane_name", name}});
    // A script replaces the whole rest: no key check, token usage, history or speech follows it.
    if (play_script(ctx, name, text)) return;
    ctx.after(ctx.options.chat_delay_ms, [&ctx, name, text, images] {
        json corvane;
        try {
            corvane = ctx.store.live_corvane(name);
        } catch (const HttpError&) {
            return;  // removed meanwhile
        }
        std::string provider;
        // With the key missing, the client is asked for it and nothing is answered or added to the
        // history.
        if (ctx.options.require_secrets && missing_key(ctx, corvane, provider)) {
            ctx.push({{"command", "prompt_secret"}, {"secret_name", provider}, {"requester", name}});
            return;
        }
        std::string answer = "Echo: " + text;
        if (images > 0) answer += " [" + std::to_string(images) + (images == 1 ? " image]" : " images]");
        int input = tokens_of(text), output = tokens_of(answer);
        json request = {{"input_tokens", input},
                        {"cached_tokens", 0},
                        {"output_tokens", output},
                        {"tool_calls", json::array()}};
        ctx.push_log({{"text", answer},
                      {"log_type", "corvane"},
                      {"source", "corvane"},
                      {"source_name", name},
                      {"corvane_name", name},
                      {"benchmark_result", benchmark()},
                      {"token_usage",
                       {{"input_tokens", input},
                        {"cached_tokens", 0},
                        {"output_tokens", output},
                        {"requests", json::array({request})}}}});
        // A first conversation finds null here, which must become an array before anything is
        // pushed.
        json& history = ctx.store["conversations"][name];
        if (!history.is_array()) history = json::array();
        history.push_back({{"role", "user"}, {"content", text}});
        history.push_back({{"role", "assistant"}, {"content", answer}});
        // Counted after both new messages are in, so this exchange is part of the sum.
        int history_tokens = 0;
        for (const auto& m : history) history_tokens += tokens_of(m.value("content", ""));
        ctx.push({{"command", "conversation_token_usage"},
                  {"corvane_name", name},
                  {"prompt_tokens", input},
                  {"completion_tokens", output},
                  {"history_tokens", history_tokens},
                  {"summary_tokens", 0}});
        // Without a "sound" section the volume counts as 0 and the answer stays silent.
        double volume = corvane.contains("sound") ? corvane["sound"].value("volume", 0.0) : 0.0;
        if (ctx.options.audio && volume > 0) play_with_tags(ctx, name, 600);
    });
}

}  // namespace standin
