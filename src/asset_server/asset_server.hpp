#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "src/asset_server/asset_table.hpp"

namespace corvane::asset_server {

struct ServerOptions {
    std::string host = "0.0.0.0";  // an IP address; never resolved as a name
    std::uint16_t port = 5173;     // 0 picks a free port (see AssetServer::port)
    // Also held on the same port (IPv6 only), since "localhost" resolves to it first: otherwise any
    // local account could answer the window there. Skipped on a host without IPv6; empty for none.
    std::string ipv6_loopback = "::1";
    // The port is open to the LAN, so every peer is bounded in what it may send and how long it may
    // hold a connection. A peer over a limit loses its connection without an answer.
    std::uint32_t header_limit = 16 * 1024;           // request line and headers
    std::uint64_t body_limit = 1024 * 1024;           // read and thrown away
    std::chrono::milliseconds idle_timeout{60'000};   // waiting for a request to begin
    std::chrono::milliseconds read_timeout{30'000};   // from its first byte to its end
    std::chrono::milliseconds write_timeout{60'000};  // sending one answer
    // Open connections, in all and per peer address. A connection over either cap is always taken;
    // to make room the server drops the peer's (or anyone's) connection that matters least: idle
    // ones first, then those still sending a request, then those being answered, the oldest first.
    std::size_t max_connections = 512;
    std::size_t max_connections_per_peer = 64;
};

// Serves an asset table over HTTP/1.1 from one thread of its own. Connections are handled
// asynchronously on that thread, so an idle keep-alive connection never holds up another client.
class AssetServer {
  public:
    // Binds and listens before answering, so a taken port is reported here.
    static std::expected<std::unique_ptr<AssetServer>, std::string> start(const AssetTable& assets,
                                                                          ServerOptions options);
    ~AssetServer();
    AssetServer(const AssetServer&) = delete;
    AssetServer& operator=(const AssetServer&) = delete;

    std::uint16_t port() const { return port_; }
    // Closes the listener and every connection and joins the thread; the destructor does it too.
    void stop();

  private:
    struct Impl;
    AssetServer(std::unique_ptr<Impl> impl, std::uint16_t port);
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_;
};

// What the application's plugin set-up does: start the server; on failure print
// "Unable to spawn server: <error>" to the error stream and answer the error text. The application
// carries on either way; the caller keeps the server for the rest of the process.
std::expected<std::unique_ptr<AssetServer>, std::string> serve_assets(const AssetTable& assets,
                                                                      ServerOptions options = {});

}  // namespace corvane::asset_server
