/*
 * Walks the core through a timeline of states and tells the listeners about each change.
 * parse_timeline turns text into phases and stop_at can shorten them; Readiness then publishes
 * each timed phase in five progress steps, driven by a single timer. A phase without a duration
 * ends the walk, and set() breaks it off. A generation counter keeps timer callbacks of an
 * abandoned step from moving the state on.
 */
#include "readiness.hpp"

#include <array>
#include <cstdlib>

namespace standin {

namespace {
constexpr int kSteps = 5;  // progress 0, .25, .5, .75, 1
}

nlohmann::json CoreReadiness::to_json() const {
    return {{"state", state},
            {"message", message ? nlohmann::json(*message) : nlohmann::json(nullptr)},
            {"progress", progress ? nlohmann::json(*progress) : nlohmann::json(nullptr)}};
}

nlohmann::json core_state_message(const CoreReadiness& readiness) {
    nlohmann::json message = readiness.to_json();
    message["command"] = "core_state_changed";
    return message;
}

bool is_core_state(const std::string& state) {
    static const std::array<const char*, 6> states = {
        "starting", "migrating", "loading_config", "initializing_corvanes", "shutting_down", "ready"};
    for (auto* s : states)
        if (state == s) return true;
    return false;
}

// Empty entries are skipped, and an unknown state or a bad duration fails the whole text.
// "starting:300,ready" gives two phases, the second without a duration.
std::expected<std::vector<Phase>, std::string> parse_timeline(const std::string& text) {
    std::vector<Phase> phases;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        Phase phase;
        auto colon = item.find(':');
        phase.state = item.substr(0, colon);
        if (!is_core_state(phase.state)) return std::unexpected("unknown state '" + phase.state + "'");
        if (colon != std::string::npos) {
            char* stop = nullptr;
            long ms = std::strtol(item.c_str() + colon + 1, &stop, 10);
            // In "starting:" strtol finds nothing and stops at the end of the text, which looks
            // like success, so the last test catches the missing number.
            if (*stop != '\0' || ms < 0 || colon + 1 == item.size())
                return std::unexpected("bad duration in '" + item + "'");
            phase.ms = static_cast<int>(ms);
        }
        phases.push_back(phase);
    }
    if (phases.empty()) return std::unexpected("empty timeline");
    for (size_t i = 0; i + 1 < phases.size(); ++i)
        if (!phases[i].ms) return std::unexpected("only the last state may go without a duration");
    // The last state lasts, so a duration written for it is accepted but dropped.
    phases.back().ms.reset();
    return phases;
}

// Cuts at the first phase with that state. If there is none, the state is appended, and a former
// last phase without a duration gets 0 ms, so that only the new last one has none.
std::vector<Phase> stop_at(std::vector<Phase> phases, const std::string& state) {
    for (size_t i = 0; i < phases.size(); ++i) {
        if (phases[i].state == state) {
            phases.resize(i + 1);
            phases.back().ms.reset();
            return phases;
        }
    }
    phases.push_back({state, std::nullopt});
    if (phases.size() >= 2 && !phases[phases.size() - 2].ms) phases[phases.size() - 2].ms = 0;
    return phases;
}

Readiness::Readiness(boost::asio::io_context& io, MessageFor message_for)
    : timer_(io), message_for_(std::move(message_for)) {}

void Readiness::start(std::vector<Phase> phases) {
    phases_ = std::move(phases);
    enter(0);
}

// The counter goes up as well because cancel() cannot call back a handler that is already queued
// with success.
void Readiness::set(CoreReadiness readiness) {
    ++generation_;
    timer_.cancel();
    current_ = std::move(readiness);
    publish();
}

// Running past the last phase simply ends the walk. The states "ready" and "shutting_down" end it
// too, even with a duration, and show no progress.
void Readiness::enter(size_t index) {
    if (index >= phases_.size()) return;
    const Phase& phase = phases_[index];
    current_.state = phase.state;
    if (phase.state == "ready" || phase.state == "shutting_down") {
        current_.message = phase.state == "ready" ? std::nullopt : message_for_(phase.state, 0);
        current_.progress.reset();
        publish();
        return;
    }
    if (!phase.ms) {
        current_.message = message_for_(phase.state, 0);
        current_.progress.reset();
        publish();
        return;
    }
    step(index, 0);
}

// For 302 ms the interval is 75, so steps 0 to 4 come at 0, 75, 150, 225 and 300 ms. The last wait
// is the remaining 2 ms, which keeps the phase at its full length despite the integer division.
void Readiness::step(size_t index, int n) {
    const Phase& phase = phases_[index];
    current_.message = message_for_(phase.state, n);
    current_.progress = static_cast<double>(n) / (kSteps - 1);
    publish();
    unsigned gen = ++generation_;
    int interval = *phase.ms / (kSteps - 1);
    timer_.expires_after(
        std::chrono::milliseconds(n + 1 < kSteps ? interval : *phase.ms - interval * (kSteps - 1)));
    timer_.async_wait([this, gen, index, n](const boost::system::error_code& ec) {
        if (ec || gen != generation_) return;
        if (n + 1 < kSteps)
            step(index, n + 1);
        else
            enter(index + 1);
    });
}

// Listeners run at once, in the order they were added. They must not call on_change from here, as
// that could reallocate the vector during the loop.
void Readiness::publish() {
    for (auto& listener : listeners_) listener(current_);
}

}  // namespace standin
