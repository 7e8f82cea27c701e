/*
 * Declares the session that turns an accepted socket into a WebSocket and serves the hubs as a
 * Peer. It must be owned by a shared_ptr before run is called, since its handlers take
 * shared_from_this, and the Ctx it refers to must outlive it.
 */
#pragma once
// One WebSocket client: /ws (JSON text) or /ws/audio (PCM frames), each with its own write queue.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>

#include "core.hpp"

namespace standin {

class WsSession : public Peer, public std::enable_shared_from_this<WsSession> {
  public:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    WsSession(boost::asio::ip::tcp::socket socket, Ctx& ctx, bool audio);
    void run(Request req);
    void send_text(std::string text) override;
    void send_binary(std::string bytes) override;
    void close(int code) override;

  private:
    static constexpr size_t kQueueLimit = 1000;
    void on_accept();
    void read();
    void enqueue(std::string payload, bool binary);
    void write_next();
    void do_close();
    void unregister();
    void journal_audio(const char* op);

    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    Ctx& ctx_;
    bool audio_;
    boost::beast::flat_buffer buffer_;
    // Payload and binary flag; while writing_ is set, the front is the one being sent.
    std::deque<std::pair<std::string, bool>> queue_;
    bool writing_ = false;
    bool closed_ = false;
    bool unregistered_ = false;
    // Stands for a normal closure and is sent unless close() has given another code.
    int close_code_ = 1000;
};

}  // namespace standin
