#pragma once
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct FailRule {
    std::string op;
    int status = 500;
    std::string detail;
    int times = -1;  // -1: for ever
};

// One operation answers late: `late` holds the call itself back (its effects come after the delay, like a
// slow core); otherwise the call takes effect at once and only its answer waits.
struct DelayRule {
    std::string op;
    int ms = 0;
    int times = -1;  // -1: for ever
    bool late = false;
};

enum class ShutdownMode { normal, ignore, no_reply, status_204, slow };

struct Options {
    bool sidecar = false;
    std::string host;
    std::optional<int> port;
    std::string bind;  // overrides host when set
    bool list_routes = false;

    std::optional<int> crash_on_start;
    int crash_lines = 35;
    std::string crash_at_state;
    int crash_at_code = 1;
    std::string timeline = "starting:300,migrating:200,loading_config:800,initializing_corvanes:600,ready";
    std::string never_ready;  // non-empty: the timeline stops at this state
    int listen_delay_ms = 0;
    ShutdownMode shutdown = ShutdownMode::normal;
    int shutdown_slow_ms = 0;
    int exit_code = 0;
    std::vector<FailRule> fail;
    int latency_ms = 0;
    std::vector<std::pair<std::string, std::string>> startup_errors;  // error_type, secret_name
    int ws_drop_after_ms = 0;
    int chat_delay_ms = 300;
    int audio_library_play_ms = 600;  // how long a file of the audio library plays
    int record_delay_ms = 300;  // how long a single recording (key, button) stays open before it answers
    int preview_ms = 800;
    int pocket_load_delay_ms = 1500;  // from a Pocket TTS change until the model shows as loading
    int pocket_load_ms = 2500;        // how long it then loads
    int hash_delay_ms = 0;
    bool audio = true;
    bool test_control = false;
    bool serve_early = false;
    bool require_secrets = false;
    bool detail_text = false;
    bool cors_any = false;
    bool color = false;
    bool invalid_utf8 = false;
    bool skill_events = false;
    std::string fixture;
    std::vector<std::string> allow_origins;

    const std::string& listen_host() const { return bind.empty() ? host : bind; }
};

// Reads the command line, with each knob's STANDIN_CORE_* variable as fallback.
// The error text is meant for stderr, followed by usage().
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;
std::expected<Options, std::string> parse_options(const std::vector<std::string>& args, const EnvLookup& env);
std::optional<std::string> process_env(const std::string& name);
std::string usage();

}  // namespace standin
