#pragma once
#include <memory>
#include <string>

namespace standin {

// What the hubs need of a WebSocket session, so that they stay free of the transport.
class Peer {
  public:
    virtual ~Peer() = default;
    virtual void send_text(std::string text) = 0;
    virtual void send_binary(std::string bytes) = 0;
    virtual void close(int code) = 0;
};

}  // namespace standin
