#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct Phase {
    std::string state;
    std::optional<int> ms;  // none: the walk stops here
};

struct CoreReadiness {
    std::string state = "starting";
    std::optional<std::string> message;
    std::optional<double> progress;
    nlohmann::json to_json() const;
};

// The "core_state_changed" message for /ws.
nlohmann::json core_state_message(const CoreReadiness& readiness);
bool is_core_state(const std::string& state);
// "state:ms,state:ms,state"; an entry without a duration ends the walk.
std::expected<std::vector<Phase>, std::string> parse_timeline(const std::string& text);
// Cuts the walk at `state`, which then lasts for ever.
std::vector<Phase> stop_at(std::vector<Phase> phases, const std::string& state);

class Readiness {
  public:
    using MessageFor = std::function<std::optional<std::string>(const std::string& state, int step)>;
    using Listener = std::function<void(const CoreReadiness&)>;

    Readiness(boost::asio::io_context& io, MessageFor message_for);
    void on_change(Listener listener) { listeners_.push_back(std::move(listener)); }
    void start(std::vector<Phase> phases);
    // Jumps to a state at once, ending any walk in progress.
    void set(CoreReadiness readiness);
    const CoreReadiness& current() const { return current_; }
    bool ready() const { return current_.state == "ready"; }

  private:
    void enter(size_t index);
    void step(size_t index, int step);
    void publish();

    boost::asio::steady_timer timer_;
    MessageFor message_for_;
    std::vector<Listener> listeners_;
    std::vector<Phase> phases_;
    CoreReadiness current_;
    unsigned generation_ = 0;
};

}  // namespace standin
