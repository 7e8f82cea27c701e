/*
 * Writes levelled lines to stdout and masks secret query values in request targets. The colour
 * switch is one flag shared by the whole process, which log_line reads on each call. Masking is a
 * separate step: log_line prints its text unchanged, so a caller must pass a target through
 * redact_target first.
 */
#include "log.hpp"

#include <cstdio>

namespace standin {
namespace {
bool g_color = false;

const char* level_word(Level level) {
    switch (level) {
        case Level::info:
            return "INFO";
        case Level::warn:
            return "WARN";
        case Level::error:
            return "ERROR";
    }
    return "INFO";
}

const char* level_color(Level level) {
    switch (level) {
        case Level::info:
            return "\x1b[32m";
        case Level::warn:
            return "\x1b[33m";
        case Level::error:
            return "\x1b[31m";
    }
    return "";
}
}  // namespace

void set_log_color(bool on) {
    g_color = on;
}

void log_line(Level level, std::string_view text) {
    // Colour wraps the level word alone. The precision in `%.*s` is needed because a string_view
    // need not end in a terminator.
    if (g_color)
        std::fprintf(stdout, "%s%s\x1b[0m %.*s\n", level_color(level), level_word(level),
                     static_cast<int>(text.size()), text.data());
    else
        std::fprintf(stdout, "%s %.*s\n", level_word(level), static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
}

// The suffix tests need the underscore: `my_key` counts as secret, `monkey` does not.
bool is_secret_name(std::string_view name) {
    return name == "api_key" || name == "secret_value" || name.ends_with("_key") || name == "key" ||
           name == "token" || name.ends_with("_token") || name == "password";
}

// `/v?token=abc&n=2` becomes `/v?token=***&n=2`. A target without a query is returned unchanged.
std::string redact_target(std::string_view target) {
    auto q = target.find('?');
    if (q == std::string_view::npos) return std::string(target);
    std::string out(target.substr(0, q + 1));
    std::string_view query = target.substr(q + 1);
    bool first = true;
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (!first) out += '&';
        first = false;
        auto eq = pair.find('=');
        std::string_view name = pair.substr(0, eq);
        // A bare `token` without `=` has no value to mask and is copied whole.
        if (eq != std::string_view::npos && is_secret_name(name)) {
            out += name;
            out += "=***";
        } else {
            out += pair;
        }
    }
    return out;
}

}  // namespace standin
