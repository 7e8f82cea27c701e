#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <string>
#include <string_view>

// A blocking HTTP client on loopback for the server tests. Every read gives up after a few
// seconds, so a server that hangs fails the test instead of stalling it.
class TestClient {
  public:
    using Reply = boost::beast::http::response<boost::beast::http::string_body>;

    // Connects to the address (127.0.0.1 by default), from the local address "from" when given.
    explicit TestClient(std::uint16_t port, std::string_view address = "127.0.0.1",
                        std::string_view from = {});

    void send(std::string_view raw);
    Reply request(std::string_view method, std::string_view target, std::string_view body = {});
    Reply read_reply(bool head = false);
    // Waits for the first bytes of whatever the server sends.
    void read_some();
    // True when the server closes the connection (or resets it) before the read time-out.
    bool closed_by_server();
    // Drops the connection with a reset, as a client that vanishes does.
    void reset();

  private:
    // Runs one asynchronous read to its end or to the time-out (then answers timed_out).
    template <class Start>
    boost::system::error_code await(Start start);

    boost::asio::io_context io_;
    boost::asio::ip::tcp::socket socket_{io_};
    boost::beast::flat_buffer buffer_;
};
