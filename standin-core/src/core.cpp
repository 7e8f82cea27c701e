/*
 * Builds the shared context and holds its helpers for timers and broadcasts. Readiness gets a
 * callback that words the message for a phase from the current store contents.
 */
#include "core.hpp"

#include <boost/asio/steady_timer.hpp>

namespace standin {

namespace {
// An unknown state yields no message. The configuration's name is read on each call, so a change
// of configuration shows up in the next message.
std::optional<std::string> phase_message(Store& store, const std::string& state, int step) {
    if (state == "starting") return "Starting Corvane IX Core";
    if (state == "migrating") return "Checking configuration version";
    if (state == "shutting_down") return "Shutting down";
    std::string config = store.doc().value("current_config", "General");
    if (state == "loading_config") return "Loading configuration " + config;
    if (state == "initializing_corvanes") {
        std::vector<std::string> names;
        for (auto& c : store.doc()["configs"])
            if (c["name"] == config)
                for (auto& f : c["files"])
                    if (!f.value("is_deleted", false)) names.push_back(f["name"]);
        if (names.empty()) return "Initializing Corvanes";
        // The step wraps around the list: with three names, step 4 gives 4 % 3 = 1, the second
        // name.
        return "Initializing " + names[static_cast<size_t>(step) % names.size()];
    }
    return std::nullopt;
}
}  // namespace

// The readiness callback holds `this`, so the context must stay at its address for as long as
// readiness may call it.
Ctx::Ctx(boost::asio::io_context& io_context, Options opts, Store st)
    : io(io_context),
      options(std::move(opts)),
      store(std::move(st)),
      readiness(io_context,
                [this](const std::string& state, int step) { return phase_message(store, state, step); }),
      audio(io_context) {
    origins.allow_origins = options.allow_origins;
    origins.any = options.cors_any;
    fail_rules = options.fail;
}

void Ctx::after(int ms, std::function<void()> fn) {
    auto timer = std::make_shared<boost::asio::steady_timer>(io, std::chrono::milliseconds(ms));
    // The handler owns the timer it waits on; without that share the timer would be destroyed on
    // return, and the wait cancelled.
    timer->async_wait([timer, fn = std::move(fn)](const boost::system::error_code& ec) {
        if (!ec) fn();
    });
}

void Ctx::push_log(json log) {
    // Set unconditionally, whereas a source given by the caller is kept.
    log["command"] = "log";
    if (!log.contains("source")) log["source"] = "system";
    ws.broadcast(log);
}

void Ctx::toast(const std::string& type, const std::string& text) {
    ws.broadcast({{"command", "toast"}, {"toast_type", type}, {"text", text}});
}

}  // namespace standin
