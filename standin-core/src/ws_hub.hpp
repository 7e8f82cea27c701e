/*
 * Keeps the connected peers in a set, so adding one twice has no effect, and sends them JSON as
 * text. The hub shares ownership of a peer until it's removed or close_all empties the set.
 */
#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "peers.hpp"

namespace standin {

class WsHub {
  public:
    void add(const std::shared_ptr<Peer>& peer) { peers_.insert(peer); }
    void remove(const std::shared_ptr<Peer>& peer) { peers_.erase(peer); }
    void broadcast(const nlohmann::json& message);
    void send_to(const std::shared_ptr<Peer>& peer, const nlohmann::json& message);
    void close_all(int code);
    size_t size() const { return peers_.size(); }

  private:
    std::set<std::shared_ptr<Peer>> peers_;
};

// Invalid UTF-8 becomes the replacement character instead of throwing.
std::string dump_json(const nlohmann::json& value);

}  // namespace standin
