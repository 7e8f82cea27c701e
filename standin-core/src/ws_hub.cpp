#include "ws_hub.hpp"

#include <vector>

namespace standin {

std::string dump_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void WsHub::broadcast(const nlohmann::json& message) {
    std::string text = dump_json(message);
    // A peer that overflows closes and leaves the set while we walk it.
    std::vector<std::shared_ptr<Peer>> copy(peers_.begin(), peers_.end());
    for (const auto& peer : copy) peer->send_text(text);
}

void WsHub::send_to(const std::shared_ptr<Peer>& peer, const nlohmann::json& message) {
    peer->send_text(dump_json(message));
}

void WsHub::close_all(int code) {
    std::vector<std::shared_ptr<Peer>> copy(peers_.begin(), peers_.end());
    peers_.clear();
    for (auto& peer : copy) peer->close(code);
}

}  // namespace standin
