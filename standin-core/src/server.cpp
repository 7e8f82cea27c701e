/*
 * Accepts TCP connections and serves HTTP on them, handing WebSocket upgrades over to WsSession. A
 * session reads one request, waits or drops the connection if the core is paused, gets an answer
 * from dispatch, may hold it back, writes it, and reads again if the connection stays open.
 * Listener and HttpSession live through the shared pointers in their pending handlers, so a
 * session without a pending operation goes away and closes its socket. Both refer to the Ctx
 * without owning it, so it must outlive them.
 */
#include "server.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "dispatch.hpp"
#include "text.hpp"
#include "ws_session.hpp"

namespace standin {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using BeastRequest = http::request<http::string_body>;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(tcp::socket socket, Ctx& ctx) : stream_(std::move(socket)), ctx_(ctx), timer_(ctx.io) {
        beast::error_code ec;
        auto ep = stream_.socket().remote_endpoint(ec);
        if (!ec) {
            auto addr = ep.address();
            if (addr.is_v6() && addr.to_v6().is_v4_mapped())
                addr = asio::ip::make_address_v4(asio::ip::v4_mapped, addr.to_v6());
            peer_ = addr.to_string();
        }
    }

    void run() { read(); }

  private:
    // A parser serves for one message only, so each round makes a new one. The buffer is kept, as
    // it may already hold the start of the next request.
    void read() {
        parser_.emplace();
        // Avatar data URLs travel in bodies and in the `avatar` query, far beyond the defaults.
        parser_->header_limit(1024 * 1024);
        parser_->body_limit(64ull * 1024 * 1024);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    // An error includes the peer closing the connection. No new operation is started then, which
    // ends the session.
    void on_read(beast::error_code ec) {
        if (ec) {
            beast::error_code ignored;
            stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
            return;
        }
        BeastRequest req = parser_->release();
        version_ = req.version();
        keep_alive_ = req.keep_alive();
        Req r = to_req(req);
        // Control paths are answered even during a pause.
        bool control = r.path.starts_with("/__standin/");
        if (!control && Clock::now() < ctx_.paused_until) {
            if (!ctx_.pause_holds) {
                // Paused like a core that went away: the connection drops without an answer.
                beast::error_code ignored;
                stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
                stream_.socket().close(ignored);
                return;
            }
            // Nothing is read from the connection while the request waits, and route() does not
            // check the pause again afterwards.
            timer_.expires_at(ctx_.paused_until);
            timer_.async_wait([self = shared_from_this(), req = std::move(req)](beast::error_code e) mutable {
                if (!e) self->route(std::move(req));
            });
            return;
        }
        route(std::move(req));
    }

    void route(BeastRequest req) {
        Req r = to_req(req);
        if (websocket::is_upgrade(req) && (r.path == "/ws" || r.path == "/ws/audio")) {
            if (auto refusal = check_upgrade(ctx_, r)) {
                // A refused upgrade also ends the connection, since write() closes it when
                // keep_alive_ is false.
                keep_alive_ = false;
                write(std::move(*refusal));
                return;
            }
            // The socket moves out of this session, which must not use stream_ after this.
            std::make_shared<WsSession>(stream_.release_socket(), ctx_, r.path == "/ws/audio")
                ->run(std::move(req));
            return;
        }
        handle(std::move(r));
    }

    // Names are lowercased so that lookups need only one spelling. When a header is repeated, the
    // last value stays.
    Req to_req(const BeastRequest& req) {
        Req r;
        r.method = std::string(req.method_string());
        r.target = std::string(req.target());
        for (const auto& field : req) {
            r.headers[lower(std::string(field.name_string()))] = std::string(field.value());
        }
        r.body = req.body();
        r.peer = peer_;
        parse_target(r);
        return r;
    }

    // The time is taken before dispatch and logged just before the write, so the logged duration
    // includes a deliberate delay.
    void handle(Req r) {
        auto started = Clock::now();
        Response resp = dispatch(ctx_, r);
        // Copied out because the request moves into the lambda below, while hold() still needs the
        // op.
        std::string op = r.op;
        if (resp.never) {
            // Keep the connection open and silent until the peer gives up.
            stream_.async_read_some(asio::buffer(sink_),
                                    [self = shared_from_this()](beast::error_code, std::size_t) {});
            return;
        }
        auto log_and_write = [self = shared_from_this(), r = std::move(r), started](Response resp) mutable {
            log_request(self->ctx_, r, resp.status, Clock::now() - started);
            self->write(std::move(resp));
        };
        if (resp.delay_ms > 0) {
            hold(std::move(resp), std::move(log_and_write), op);
            return;
        }
        log_and_write(resolve(std::move(resp)));
    }

    // A held answer waits for its timer; a peer that closes the connection first gave the call up (a
    // cancelled preview, say), which the journal notes as {op, cancelled: true}.
    template <class Write>
    void hold(Response resp, Write log_and_write, const std::string& op) {
        // The timer and the read below compete for this answer, so they share it along with a
        // flag; whichever sets the flag first settles the matter, and the other returns without
        // doing anything.
        auto held = std::make_shared<Response>(std::move(resp));
        auto settled = std::make_shared<bool>(false);
        timer_.expires_after(std::chrono::milliseconds(held->delay_ms));
        timer_.async_wait([self = shared_from_this(), held, settled,
                           log_and_write = std::move(log_and_write)](beast::error_code e) mutable {
            if (e || *settled) return;
            *settled = true;
            beast::error_code ignored;
            // Ends the pending read on the socket, so that it does not compete with the read for
            // the next request.
            self->stream_.socket().cancel(ignored);
            log_and_write(resolve(std::move(*held)));
        });
        // Without an op there is nothing to note in the journal, so only the timer runs.
        if (op.empty()) return;
        stream_.async_read_some(asio::buffer(sink_), [self = shared_from_this(), held, settled, op](
                                                         beast::error_code ec, std::size_t) {
            if (!ec || *settled) return;
            *settled = true;
            self->timer_.cancel();
            // The bookkeeping still runs although no answer goes out. A deferred call is never
            // made in this case.
            if (held->after_write) held->after_write();
            self->ctx_.journal.add({{"op", op}, {"cancelled", true}});
        });
    }

    // A held call is handled only now; the dispatcher's bookkeeping still runs once its answer is out.
    static Response resolve(Response resp) {
        if (!resp.deferred) return resp;
        Response real = resp.deferred();
        // The call's own hook runs before the outer one, and either may be empty.
        real.after_write = [outer = std::move(resp.after_write), inner = std::move(real.after_write)] {
            if (inner) inner();
            if (outer) outer();
        };
        // The outer headers go last, and write() uses set(), so they win over a header of the same
        // name.
        real.headers.insert(real.headers.end(), resp.headers.begin(), resp.headers.end());
        return real;
    }

    // Sends either ready-made bytes or a regular response. The hook runs after the attempt to
    // write, even a failed one.
    void write(Response resp) {
        auto after = std::move(resp.after_write);
        if (!resp.raw.empty()) {
            // One buffer, so the status line leaves in the first segment.
            auto raw = std::make_shared<std::string>(std::move(resp.raw));
            // The handler holds the string because async_write only refers to its memory. Raw
            // answers always end with the sending side shut down.
            asio::async_write(stream_, asio::buffer(*raw),
                              [self = shared_from_this(), raw, after](beast::error_code, std::size_t) {
                                  if (after) after();
                                  beast::error_code ignored;
                                  self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                              });
            return;
        }
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(resp.status),
                                                                       version_);
        res->reason(status_reason(resp.status));
        // A 204 answer carries no content, so it gets neither a type nor a body.
        if (resp.status != 204) res->set(http::field::content_type, resp.content_type);
        for (const auto& [name, value] : resp.headers) res->set(name, value);
        if (resp.status != 204) res->body() = std::move(resp.body);
        res->keep_alive(keep_alive_ && !resp.close);
        // Derives the length header from the body, so it must come after the body is set.
        res->prepare_payload();
        http::async_write(stream_, *res,
                          [self = shared_from_this(), res, after](beast::error_code ec, std::size_t) {
                              if (after) after();
                              if (ec || !res->keep_alive()) {
                                  beast::error_code ignored;
                                  self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                                  return;
                              }
                              // The next request is read only once this answer is out, so a
                              // connection handles one request at a time.
                              self->read();
                          });
    }

    beast::tcp_stream stream_;
    Ctx& ctx_;
    // Serves both the pause and held answers; a request has left the first wait before it can
    // enter the second.
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string peer_;
    unsigned version_ = 11;
    bool keep_alive_ = true;
    // Takes the bytes of reads that are only there to notice the peer closing.
    std::array<char, 512> sink_{};
};

class Listener : public std::enable_shared_from_this<Listener> {
  public:
    Listener(Ctx& ctx, tcp::acceptor acceptor) : ctx_(ctx), acceptor_(std::move(acceptor)) {}
    void accept() {
        // A failed accept is skipped and the next one started, so one bad connection does not stop
        // the server. The captured pointer keeps the listener alive.
        acceptor_.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
            if (!ec) std::make_shared<HttpSession>(std::move(socket), self->ctx_)->run();
            self->accept();
        });
    }

  private:
    Ctx& ctx_;
    tcp::acceptor acceptor_;
};

}  // namespace

// Returns the port actually bound, which matters when port is 0. The host must be a literal
// address, as make_address looks up no names; "localhost" is therefore replaced by hand.
std::expected<int, std::string> start_server(Ctx& ctx, const std::string& host, int port) {
    beast::error_code ec;
    auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec) return std::unexpected(ec.message());
    // The cast would wrap a larger number, so port has to lie within 0 to 65535, as the port knob
    // ensures.
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    tcp::acceptor acceptor(ctx.io);
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if the one before succeeded, so ec keeps the first error. Reusing the
    // address lets a restarted server bind while old connections linger.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return std::unexpected(ec.message());
    int bound = acceptor.local_endpoint().port();
    std::make_shared<Listener>(ctx, std::move(acceptor))->accept();
    return bound;
}

}  // namespace standin
