/*
 * Keeps a bounded, numbered list of events in memory: add() stamps and appends, since() copies out
 * what is newer than a given number.
 */
#include "journal.hpp"

#include <chrono>

namespace standin {

void Journal::add(nlohmann::json event) {
    // Numbering goes on after clear(), so a reader's last seen number stays usable.
    event["seq"] = next_seq_++;
    event["t_ms"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    // Wall-clock milliseconds, so a benchmark can lay the calls beside other processes' moments.
    event["at_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    events_.push_back(std::move(event));
    // The 2001st entry pushes out the oldest.
    if (events_.size() > kCapacity) events_.pop_front();
}

// The bound is exclusive, and since(0) returns all that is still held.
nlohmann::json Journal::since(std::uint64_t seq) const {
    auto out = nlohmann::json::array();
    for (const auto& e : events_)
        if (e["seq"].get<std::uint64_t>() > seq) out.push_back(e);
    return out;
}

}  // namespace standin
