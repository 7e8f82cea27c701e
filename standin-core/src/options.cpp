/*
 * Turns command line arguments and STANDIN_CORE_* variables into one Options value, or into an
 * error text that names the offending flag or variable. A table of knobs pairs a name with a
 * setter, and flags and variables go through the same setters, so a value is checked alike
 * wherever it comes from. parse_options applies the environment first and the flags second, then
 * checks that the required settings are there. The setters write into a local Options, which the
 * caller gets only when the parsing succeeds.
 */
#include "options.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>

#include "text.hpp"

namespace standin {
namespace {

// A required value may follow as the next argument; an optional one is read only from the
// --name=value form.
enum class Arity { none, optional, required };

struct Knob {
    const char* name;
    Arity arity;
    // Returns an error text for a bad value.
    std::function<std::optional<std::string>(Options&, const std::string&)> apply;
};

// strtol stops at the first character it cannot use, so "12x" leaves end at the x and is refused,
// as is text without digits. The limits keep the cast to int in range; they also leave out
// -2147483648.
std::optional<int> to_int(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < -2147483647L || value > 2147483647L) return std::nullopt;
    return static_cast<int>(value);
}

// Empty text counts as true, which is what lets a bare --audio switch its knob on. Text in neither
// list gives nullopt, so a caller can tell a bad value from "off".
std::optional<bool> to_bool(const std::string& text) {
    const std::string t = lower(text);
    if (t.empty() || t == "1" || t == "true" || t == "on" || t == "yes") return true;
    if (t == "0" || t == "false" || t == "off" || t == "no") return false;
    return std::nullopt;
}

// Empty pieces are dropped: "a,,b" yields a and b, and empty text yields an empty list. The last
// round moves start to one past the size, which ends the loop.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The member pointer lets one lambda body serve every plain number. With the default min_value of
// 0, a negative number gets the same error as text that is no number.
Knob int_knob(const char* name, int Options::*field, int min_value = 0) {
    return {name, Arity::required,
            [field, min_value](Options& o, const std::string& v) -> std::optional<std::string> {
                auto n = to_int(v);
                if (!n || *n < min_value) return "expects a whole number";
                o.*field = *n;
                return std::nullopt;
            }};
}

Knob text_knob(const char* name, std::string Options::*field) {
    return {name, Arity::required, [field](Options& o, const std::string& v) -> std::optional<std::string> {
                o.*field = v;
                return std::nullopt;
            }};
}

// Exit codes stop at 255; 256 or -1 gives nullopt, and the callers then answer with kBadExitCode.
std::optional<int> to_exit_code(const std::string& text) {
    auto n = to_int(text);
    if (!n || *n < 0 || *n > 255) return std::nullopt;
    return n;
}

constexpr const char* kBadExitCode = "expects an exit code from 0 to 255";

// A value needs the equals sign here: "--audio=off" works, while in "--audio off" the second word
// is parsed as an argument of its own and refused.
Knob bool_knob(const char* name, bool Options::*field) {
    return {name, Arity::optional, [field](Options& o, const std::string& v) -> std::optional<std::string> {
                auto b = to_bool(v);
                if (!b) return "expects on or off";
                o.*field = *b;
                return std::nullopt;
            }};
}

// Takes a comma-separated list and appends one rule per item, so a detail text cannot hold a
// comma. Rules pushed before a bad item do no harm, as parse_options then returns the error in
// place of the options.
std::optional<std::string> add_fail(Options& o, const std::string& v) {
    for (const auto& item : split(v, ',')) {
        auto parts = split(item, ':');
        if (parts.size() < 2) return "expects op:STATUS[:detail]";
        auto status = to_int(parts[1]);
        if (!status || *status < 100 || *status > 599) return "expects an HTTP status";
        FailRule rule{parts[0], *status, {}, -1};
        // The detail is cut from the item itself and not from the split parts, so that it keeps
        // its own colons: "op:503:a:b" gives status 503 and detail "a:b".
        auto third = item.find(':', item.find(':') + 1);
        if (third != std::string::npos) rule.detail = item.substr(third + 1);
        o.fail.push_back(rule);
    }
    return std::nullopt;
}

// Built on the first call and unchanged afterwards, so the pointers that find_knob returns stay
// valid. The environment is applied in the order of this table.
const std::vector<Knob>& knobs() {
    static const std::vector<Knob> table = {
        text_knob("host", &Options::host),
        {"port", Arity::required,
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             // Port 0 is allowed: the system then picks a free port, and start_server returns the
             // number it got.
             auto n = to_int(v);
             if (!n || *n < 0 || *n > 65535) return "expects a port from 0 to 65535";
             o.port = *n;
             return std::nullopt;
         }},
        text_knob("bind", &Options::bind),
        {"crash-on-start", Arity::required,
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             auto n = to_exit_code(v);
             if (!n) return kBadExitCode;
             o.crash_on_start = *n;
             return std::nullopt;
         }},
        int_knob("crash-lines", &Options::crash_lines),
        {"crash-at", Arity::required,
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             // "ready:3" sets the state and code 3, while "ready" alone leaves crash_at_code as it
             // was, 1 by default. The state name is not checked here.
             auto parts = split(v, ':');
             if (parts.empty() || parts.size() > 2) return "expects STATE[:CODE]";
             o.crash_at_state = parts[0];
             if (parts.size() == 2) {
                 auto n = to_exit_code(parts[1]);
                 if (!n) return kBadExitCode;
                 o.crash_at_code = *n;
             }
             return std::nullopt;
         }},
        text_knob("timeline", &Options::timeline),
        {"never-ready", Arity::optional,
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             // A bare flag or "on" stops the timeline at loading_config, and "off" clears the
             // setting. Text that is no switch word, such as "migrating", is taken as the name of
             // the state to stop at, without a check.
             auto b = to_bool(v);
             if (b)
                 o.never_ready = *b ? "loading_config" : "";
             else
                 o.never_ready = v;
             return std::nullopt;
         }},
        int_knob("listen-delay-ms", &Options::listen_delay_ms),
        {"shutdown", Arity::required,
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             if (v == "normal")
                 o.shutdown = ShutdownMode::normal;
             else if (v == "ignore")
                 o.shutdown = ShutdownMode::ignore;
             else if (v == "no-reply")
                 o.shutdown = ShutdownMode::no_reply;
             else if (v == "status:204")
                 o.shutdown = ShutdownMode::status_204;
             else if (v.starts_with("slow:") && to_int(v.substr(5)) && *to_int(v.substr(5)) >= 0) {
                 // The condition has already proved that the text after "slow:" is a number of at
                 // least 0, so the dereference below holds. "slow:250" gives 250; "slow:" fails in
                 // to_int and ends in the error.
                 o.shutdown = ShutdownMode::slow;
                 o.shutdown_slow_ms = *to_int(v.substr(5));
             } else {
                 return "expects normal, ignore, no-reply, status:204 or slow:MS";
             }
             return std::nullopt;
         }},
        {"exit-code", Arity::required,
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             auto n = to_exit_code(v);
             if (!n) return kBadExitCode;
             o.exit_code = *n;
             return std::nullopt;
         }},
        {"fail", Arity::required, add_fail},
        int_knob("latency-ms", &Options::latency_ms),
        {"startup-errors", Arity::required,
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             for (const auto& item : split(v, ',')) {
                 // Only the first colon separates the pair, so the second half may contain more of
                 // them. An item without a colon gets an empty second half.
                 auto colon = item.find(':');
                 if (colon == std::string::npos)
                     o.startup_errors.emplace_back(item, "");
                 else
                     o.startup_errors.emplace_back(item.substr(0, colon), item.substr(colon + 1));
             }
             return std::nullopt;
         }},
        int_knob("ws-drop-after-ms", &Options::ws_drop_after_ms),
        int_knob("chat-delay-ms", &Options::chat_delay_ms),
        int_knob("record-delay-ms", &Options::record_delay_ms),
        int_knob("audio-library-play-ms", &Options::audio_library_play_ms),
        int_knob("preview-ms", &Options::preview_ms),
        int_knob("pocket-load-delay-ms", &Options::pocket_load_delay_ms),
        int_knob("pocket-load-ms", &Options::pocket_load_ms),
        int_knob("hash-delay-ms", &Options::hash_delay_ms),
        bool_knob("audio", &Options::audio),
        bool_knob("test-control", &Options::test_control),
        bool_knob("serve-early", &Options::serve_early),
        bool_knob("require-secrets", &Options::require_secrets),
        bool_knob("detail-text", &Options::detail_text),
        bool_knob("cors-any", &Options::cors_any),
        bool_knob("color", &Options::color),
        bool_knob("invalid-utf8", &Options::invalid_utf8),
        bool_knob("skill-events", &Options::skill_events),
        text_knob("fixture", &Options::fixture),
        {"allow-origins", Arity::required,
         [](Options& o, const std::string& v) -> std::optional<std::string> {
             // Appends, so that a repeated flag adds up; parse_options clears the environment's
             // list before the first flag is applied.
             for (auto& origin : split(v, ',')) o.allow_origins.push_back(origin);
             return std::nullopt;
         }},
    };
    return table;
}

// "crash-on-start" becomes STANDIN_CORE_CRASH_ON_START. The cast to unsigned char is needed
// because toupper is undefined for negative char values.
std::string env_name(const std::string& knob) {
    std::string name = "STANDIN_CORE_";
    for (char c : knob)
        name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Returns null for an unknown name. The names "sidecar" and "list-routes" are not in the table, so
// they have no environment variable either.
const Knob* find_knob(const std::string& name) {
    for (const auto& k : knobs())
        if (name == k.name) return &k;
    return nullptr;
}

}  // namespace

// An unset variable gives nullopt, but one that is set and empty gives an empty string, which
// still counts as a value.
std::optional<std::string> process_env(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

// The environment comes in as a function, so a caller can supply its own variables in place of the
// real ones.
std::expected<Options, std::string> parse_options(const std::vector<std::string>& args,
                                                  const EnvLookup& env) {
    Options options;
    std::vector<std::string> given;

    // Environment first, so that a flag given on the command line wins.
    for (const auto& knob : knobs()) {
        std::string name = knob.name;
        // Variables for these two are not even looked up, so a stray one causes no error.
        if (name == "host" || name == "port") continue;  // the command line alone names the address
        auto value = env(env_name(name));
        if (!value) continue;
        if (auto error = knob.apply(options, *value))
            return std::unexpected(fmt::format("{}: {}", env_name(name), *error));
    }
    // List knobs append, so overriding them takes more than applying the flags later. This
    // remembers that the rules present now came from the environment.
    bool env_fail_set = !options.fail.empty();

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) return std::unexpected(fmt::format("unexpected argument '{}'", arg));
        std::string name = arg.substr(2);
        std::optional<std::string> value;
        // Only the first equals sign splits, so a value may contain others: "--fixture=a=b" gives
        // the value "a=b".
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // This switch takes no value. "--sidecar=x" falls through to the table lookup and is
        // reported as an unknown option.
        if (name == "sidecar" && !value) {
            options.sidecar = true;
            continue;
        }
        if (name == "list-routes" && !value) {
            options.list_routes = true;
            continue;
        }
        const Knob* knob = find_knob(name);
        if (!knob) return std::unexpected(fmt::format("unknown option '--{}'", name));
        // The next argument is taken as the value whatever it looks like, even when it starts with
        // two dashes; the increment keeps the loop from reading it again.
        if (!value && knob->arity == Arity::required) {
            if (i + 1 >= args.size())
                return std::unexpected(fmt::format("option '--{}' needs a value", name));
            value = args[++i];
        }
        // Clearing the flag afterwards makes this happen once, so a second --fail adds to the
        // first.
        if (name == "fail" && env_fail_set) {  // the command line replaces the environment's list
            options.fail.clear();
            env_fail_set = false;
        }
        // The name must not be in the list yet, so this check has to stay ahead of the push_back
        // below. Only the first --allow-origins drops the earlier entries.
        if (name == "allow-origins" && std::ranges::find(given, name) == given.end())
            options.allow_origins.clear();
        given.push_back(name);
        // An optional knob without a value gets empty text, which to_bool reads as true.
        if (auto error = knob->apply(options, value.value_or("")))
            return std::unexpected(fmt::format("--{}: {}", name, *error));
    }

    // Listing the routes needs no address, so it returns before the checks for the required
    // settings.
    if (options.list_routes) return options;
    if (!options.sidecar) return std::unexpected("missing --sidecar");
    // Either one will do, since listen_host() prefers bind and falls back to host. As bind is a
    // knob, it may also come from the environment.
    if (options.host.empty() && options.bind.empty()) return std::unexpected("missing --host");
    if (!options.port) return std::unexpected("missing --port");
    return options;
}

std::string usage() {
    return "usage: CorvaneIxCore --sidecar --host HOST --port PORT [knobs]\n"
           "       CorvaneIxCore --list-routes   (development aid: prints the served routes as JSON)\n"
           "Knobs (each also read from STANDIN_CORE_<NAME>) are listed in standin-core/README.md.\n";
}

}  // namespace standin
