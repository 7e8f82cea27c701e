/*
 * Runs one WebSocket connection from handshake to close on asynchronous handlers. After the
 * handshake on_accept registers the session and starts read, which re-arms itself after each
 * message; outgoing payloads go through enqueue to write_next, which sends one at a time. The
 * handshake, read and write handlers hold a shared pointer, so the session lives as long as one of
 * them is pending. close, a failed read and a failed write all set closed_ and unregister.
 */
#include "ws_session.hpp"

#include "ws_messages.hpp"

namespace standin {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

WsSession::WsSession(asio::ip::tcp::socket socket, Ctx& ctx, bool audio)
    : ws_(std::move(socket)), ctx_(ctx), audio_(audio) {}

void WsSession::run(Request req) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
        if (!ec) self->on_accept();
    });
}

void WsSession::send_text(std::string text) {
    enqueue(std::move(text), false);
}
void WsSession::send_binary(std::string bytes) {
    enqueue(std::move(bytes), true);
}

void WsSession::close(int code) {
    if (closed_) return;
    closed_ = true;
    unregister();
    close_code_ = code;
    // A write in progress must finish first; its handler sees closed_ and sends the close.
    // Payloads still queued behind it are dropped.
    if (!writing_) do_close();
}

void WsSession::on_accept() {
    auto self = shared_from_this();
    if (audio_) {
        ctx_.audio.add(self);
        journal_audio("audioOpen");
    } else {
        ctx_.ws.add(self);
    }
    if (!audio_ && ctx_.options.ws_drop_after_ms > 0) {
        // A weak pointer lets a session that ended earlier be freed without waiting for this
        // timer.
        std::weak_ptr<WsSession> weak = self;
        ctx_.after(ctx_.options.ws_drop_after_ms, [weak] {
            if (auto s = weak.lock()) s->close(static_cast<int>(websocket::close_code::going_away));
        });
    }
    read();
}

void WsSession::read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) {
            self->closed_ = true;
            self->unregister();
            return;
        }
        // Frames from audio clients are read and thrown away.
        if (!self->audio_)
            handle_ui_message(self->ctx_, self, beast::buffers_to_string(self->buffer_.data()));
        // async_read appends to the buffer, so leftovers would be joined to the next message.
        self->buffer_.consume(self->buffer_.size());
        self->read();
    });
}

void WsSession::enqueue(std::string payload, bool binary) {
    if (closed_) return;
    // The payload being written counts too: with 1000 held, the next one is discarded and closes
    // the connection.
    if (queue_.size() >= kQueueLimit) {  // a client that reads nothing must not grow us without end
        close(static_cast<int>(websocket::close_code::policy_error));
        return;
    }
    queue_.emplace_back(std::move(payload), binary);
    if (!writing_) write_next();
}

void WsSession::write_next() {
    writing_ = true;
    ws_.binary(queue_.front().second);
    // The buffer only points at the front string, which therefore stays in the queue until the
    // handler pops it. Appending to a deque doesn't move its elements.
    ws_.async_write(asio::buffer(queue_.front().first),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        self->queue_.pop_front();
                        self->writing_ = false;
                        if (ec) {
                            self->closed_ = true;
                            self->unregister();
                            return;
                        }
                        if (self->closed_)
                            self->do_close();
                        else if (!self->queue_.empty())
                            self->write_next();
                    });
}

void WsSession::do_close() {
    ws_.async_close(websocket::close_reason(static_cast<std::uint16_t>(close_code_)),
                    [self = shared_from_this()](beast::error_code) {});
}

void WsSession::unregister() {
    // Both close and a read that fails after it come here; the flag keeps audioClose to one entry.
    if (unregistered_) return;
    unregistered_ = true;
    auto self = shared_from_this();
    if (audio_) {
        ctx_.audio.remove(self);
        journal_audio("audioClose");
    } else {
        ctx_.ws.remove(self);
    }
}

// Tests of the audio widget's reconnect read when the stream came and went.
void WsSession::journal_audio(const char* op) {
    ctx_.journal.add({{"op", op},
                      {"method", "WS"},
                      {"path", "/ws/audio"},
                      {"query", json::object()},
                      {"body", nullptr},
                      {"ws_in", false}});
}

}  // namespace standin
