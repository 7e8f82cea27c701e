/*
 * Serves an asset table over HTTP from one background thread. AssetServer::start binds the
 * listeners, queues the first accepts and then starts the thread; each accepted socket becomes a
 * Session that cycles through waiting, reading and answering. A Session lives through the
 * shared_ptr held by its pending operation, so it ends once a handler returns without starting
 * another. Connections records the sessions and picks which one to close at a limit. It needs no
 * lock because handlers run on that one thread, and stop joins the thread before the state is
 * destroyed.
 */
#include "src/asset_server/asset_server.hpp"

#include <fmt/core.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <list>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "src/asset_server/asset_lookup.hpp"
#include "src/asset_server/http_date.hpp"

namespace corvane::asset_server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr std::string_view server_name = "Corvane IX";
constexpr std::string_view plain_text = "text/plain; charset=UTF-8";

// Request bodies are read so the connection stays in step, but never kept.
struct DiscardBody {
    struct value_type {};
    struct reader {
        template <bool is_request, class Fields>
        reader(http::header<is_request, Fields>&, value_type&) {}
        void init(const boost::optional<std::uint64_t>&, beast::error_code& ec) { ec = {}; }
        // Reports every byte as consumed so that the parser moves on; the parser's body limit
        // still counts them.
        template <class Buffers>
        std::size_t put(const Buffers& buffers, beast::error_code& ec) {
            ec = {};
            return net::buffer_size(buffers);
        }
        void finish(beast::error_code& ec) { ec = {}; }
    };
};

// The table is only referenced and must outlive the server. The options are owned here, and
// Connections refers to this copy.
struct Context {
    const AssetTable& assets;
    ServerOptions options;
};

using Response = http::response<http::string_body>;

// Method, headers and body play no part: every request is answered from its target alone.
std::shared_ptr<Response> answer_for(const Context& context, const http::request<DiscardBody>& request) {
    auto response = std::make_shared<Response>(http::status::ok, request.version());
    std::string body;
    auto found = lookup_asset(context.assets, request_path(request.target()));
    // Two layers: no outer value means a damaged entry (500), an empty inner one means that not
    // even "/index.html" exists (404).
    if (!found) {
        std::fprintf(stderr, "Asset server: %s\n", found.error().c_str());
        response->result(http::status::internal_server_error);
        response->set(http::field::content_type, plain_text);
        body = "Internal Server Error";
    } else if (!*found) {
        response->result(http::status::not_found);
        response->set(http::field::content_type, plain_text);
        body = "Not Found";
    } else {
        response->set(http::field::content_type, (*found)->media_type);
        response->set(http::field::cache_control, "no-store");
        body = std::move((*found)->bytes);
    }
    response->set(http::field::server, server_name);
    response->set(http::field::date, http_date(std::chrono::system_clock::now()));
    // write_answer reads this back to decide whether the connection takes another request.
    response->keep_alive(request.keep_alive());
    // HEAD announces the length GET would have, for example 1200, but sends no body.
    // prepare_payload would derive the length from the empty body and announce 0.
    if (request.method() == http::verb::head) {
        response->content_length(body.size());
    } else {
        response->body() = std::move(body);
        response->prepare_payload();
    }
    return response;
}

bool is_missing_ipv6(const beast::error_code& error) {
    return error == net::error::address_family_not_supported ||
           error == boost::system::errc::address_not_available;
}

class Session;

// Every open connection, in the order they last became idle (or were taken), with a count per peer,
// so a flood of connections costs the flood its own oldest ones. Used on the server's thread only.
class Connections {
  public:
    // The order in which drop_one gives sessions up: idle ones first, those being answered last.
    enum class State { idle, reading, answering };
    struct Entry {
        Session* session;
        net::ip::address peer;
        State state = State::idle;
        // Set when the entry stops counting toward the limits; it stays in the list until its
        // session is destroyed.
        bool dropped = false;
    };
    using Place = std::list<Entry>::iterator;

    explicit Connections(const ServerOptions& options) : options_(options) {}

    // Makes room before counting the newcomer, so the newcomer cannot be the one dropped. The
    // returned list iterator survives splices and the removal of other entries, so the session can
    // keep it.
    Place add(Session* session, const net::ip::address& peer) {
        make_room(peer);
        ++per_peer_[peer];
        return entries_.insert(entries_.end(), Entry{session, peer});
    }
    void remove(Place place) {
        // forget has already uncounted a dropped entry; doing it twice would leave live_ one too
        // low.
        if (!place->dropped) forget(*place);
        entries_.erase(place);
    }
    void set_state(Place place, State state) {
        place->state = state;
        // Moves the node without invalidating its iterator. Only turning idle moves an entry, so
        // among idle entries the one nearest the front has waited longest.
        if (state == State::idle) entries_.splice(entries_.end(), entries_, place);
    }

  private:
    void make_room(const net::ip::address& peer) {
        // The peer's own limit goes first, since a drop there also lowers live_. With limits of 2
        // in total and 1 per peer, and A and B connected, a new connection from A drops A's old
        // one; live_ falls to 1 and B stays. A limit of 0 counts as 1.
        if (per_peer_[peer] >= std::max<std::size_t>(options_.max_connections_per_peer, 1))
            drop_one([&](const Entry& entry) { return entry.peer == peer; });
        if (live_ >= std::max<std::size_t>(options_.max_connections, 1))
            drop_one([](const Entry&) { return true; });
        ++live_;
    }
    template <class Matches>
    void drop_one(Matches matches);
    void forget(Entry& entry) {
        entry.dropped = true;
        --live_;
        // A peer without live connections leaves the map, so the map does not grow with every
        // address seen.
        if (auto count = per_peer_.find(entry.peer); count != per_peer_.end() && --count->second == 0)
            per_peer_.erase(count);
    }

    const ServerOptions& options_;
    std::list<Entry> entries_;
    std::map<net::ip::address, std::size_t> per_peer_;
    // Entries not dropped; smaller than entries_.size() while dropped sessions wait for their
    // handlers to finish.
    std::size_t live_ = 0;
};

class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, const Context& context, Connections& connections)
        : stream_(std::move(socket)), context_(context), connections_(connections) {
        beast::error_code ec;
        // If the peer has already gone, this yields the default address, and such connections are
        // counted together under it.
        const auto peer = stream_.socket().remote_endpoint(ec).address();
        // May close another session to make room for this one.
        place_ = connections_.add(this, peer);
    }
    ~Session() { connections_.remove(place_); }

    // Starts the round for one request. shared_from_this needs an owning shared_ptr, so this
    // cannot be called from the constructor.
    void wait_for_request() {
        // A parser handles a single message, so each request gets a new one and the limits must be
        // set again.
        parser_.emplace();
        parser_->header_limit(context_.options.header_limit);
        parser_->body_limit(context_.options.body_limit);
        if (buffer_.size() > 0) return read_request();  // pipelined
        connections_.set_state(place_, Connections::State::idle);
        stream_.expires_after(context_.options.idle_timeout);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec)
                                        return;  // closed, reset or idle too long: the connection just ends
                                    // prepare only reserved space; commit makes the n bytes
                                    // received readable, and async_read parses them before reading
                                    // more.
                                    self->buffer_.commit(n);
                                    self->read_request();
                                });
    }

    // Ends the connection at once: its pending operation completes with an error and lets it go.
    void drop() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

  private:
    void read_request() {
        connections_.set_state(place_, Connections::State::reading);
        // One deadline for the whole request; bytes trickling in do not extend it.
        stream_.expires_after(context_.options.read_timeout);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return;  // malformed, over a limit, too slow or gone
                             self->write_answer(answer_for(self->context_, self->parser_->get()));
                         });
    }

    void write_answer(std::shared_ptr<Response> response) {
        connections_.set_state(place_, Connections::State::answering);
        stream_.expires_after(context_.options.write_timeout);
        // async_write only refers to the message, so the handler holds response to keep it alive
        // until the write ends.
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                              if (ec) return;  // the client went away mid-answer; only this connection ends
                              if (!response->keep_alive()) {
                                  beast::error_code ignored;
                                  // Only the sending side is shut here. Returning without a new
                                  // operation releases the session, whose destruction closes the
                                  // socket.
                                  self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                                  return;
                              }
                              self->wait_for_request();
                          });
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<DiscardBody>> parser_;
    const Context& context_;
    Connections& connections_;
    Connections::Place place_;
};

template <class Matches>
void Connections::drop_one(Matches matches) {
    // Runs through the whole list once per state, so an idle entry anywhere goes before a reading
    // one at the front.
    for (const State state : {State::idle, State::reading, State::answering}) {
        for (auto& entry : entries_) {
            if (entry.dropped || entry.state != state || !matches(entry)) continue;
            // Uncounted at once, so the caller sees the room immediately. drop only closes the
            // socket; the entry is erased later, when the aborted operation's handler lets go of
            // the session, so the loop's iterators stay valid.
            forget(entry);
            entry.session->drop();
            return;
        }
    }
}

}  // namespace

// Lives behind a pointer so that the addresses held by handlers and by the thread stay the same
// when the AssetServer takes ownership.
struct AssetServer::Impl {
    Impl(const AssetTable& assets, ServerOptions options)
        : context{assets, std::move(options)}, connections(context.options) {}

    // One per address the server listens on.
    struct Listener {
        explicit Listener(net::io_context& io) : acceptor(io), retry(io) {}
        tcp::acceptor acceptor;
        net::steady_timer retry;
    };

    // Keeps one accept pending per listener: every completion either queues the next one, waits
    // for the retry timer, or ends the chain when the acceptor is closed.
    void accept(Listener& listener) {
        listener.acceptor.async_accept([this, &listener](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || !listener.acceptor.is_open()) return;
            if (ec) {
                // A peer gone before it was taken, or no descriptors left: keep serving, without spinning.
                listener.retry.expires_after(std::chrono::milliseconds(50));
                listener.retry.async_wait([this, &listener](beast::error_code wait_ec) {
                    if (!wait_ec) accept(listener);
                });
                return;
            }
            // This shared_ptr is temporary; from here on the handler queued by wait_for_request
            // owns the session.
            std::make_shared<Session>(std::move(socket), context, connections)->wait_for_request();
            accept(listener);
        });
    }

    // Listens on address:port. A host without IPv6 (no such family, or no such address) answers
    // null and no error when skip_if_no_ipv6 is set.
    std::expected<tcp::acceptor*, std::string> listen_on(const std::string& host, std::uint16_t port,
                                                         bool skip_if_no_ipv6) {
        beast::error_code ec;
        auto address = net::ip::make_address(host, ec);
        if (ec) return std::unexpected(fmt::format("invalid host address \"{}\"", host));
        const tcp::endpoint endpoint{address, port};
        // A list never moves its elements, so the pointer returned here stays valid when a second
        // listener is added.
        auto& acceptor = listeners.emplace_back(io).acceptor;
        auto fail = [&](beast::error_code error) -> std::expected<tcp::acceptor*, std::string> {
            // Removes the listener added above; start would otherwise accept on a socket that is
            // not listening.
            listeners.pop_back();
            if (skip_if_no_ipv6 && is_missing_ipv6(error)) return nullptr;
            const auto shown = address.is_v6() ? fmt::format("[{}]", host) : host;
            return std::unexpected(fmt::format("cannot listen on {}:{}: {}", shown, port, error.message()));
        };
        if (acceptor.open(endpoint.protocol(), ec); ec) return fail(ec);
        // Must precede bind. It keeps the IPv6 socket off IPv4 traffic, so that an IPv4 listener
        // can hold the same port.
        if (address.is_v6() && (acceptor.set_option(net::ip::v6_only(true), ec), ec)) return fail(ec);
            // Lets a restart bind while connections of the previous run linger in TIME_WAIT; a live
            // listener on the port still makes the bind fail. On Windows the address reuse option would
            // let a second listener take the port over, so the port is claimed exclusively there instead.
#ifdef _WIN32
        using listener_option = net::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
#else
        using listener_option = net::socket_base::reuse_address;
#endif
        if (acceptor.set_option(listener_option(true), ec); ec) return fail(ec);
        if (acceptor.bind(endpoint, ec); ec) return fail(ec);
        if (acceptor.listen(net::socket_base::max_listen_connections, ec); ec) return fail(ec);
        return &acceptor;
    }

    void run() {
        // An exception from a handler leaves io.run() but does not stop the context, so calling it
        // again resumes with the remaining work. A normal return, as after stop, ends the thread.
        for (;;) {
            try {
                io.run();
                return;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "Asset server: %s\n", e.what());
            }
        }
    }

    // Context and connections first, so they outlive the sessions torn down with the io_context.
    Context context;
    Connections connections;
    net::io_context io{1};
    // Declared after io because acceptors and timers must be destroyed before the context they
    // belong to.
    std::list<Listener> listeners;
    std::thread thread;
};

AssetServer::AssetServer(std::unique_ptr<Impl> impl, std::uint16_t port)
    : impl_(std::move(impl)), port_(port) {}

AssetServer::~AssetServer() {
    stop();
}

std::expected<std::unique_ptr<AssetServer>, std::string> AssetServer::start(const AssetTable& assets,
                                                                            ServerOptions options) {
    auto impl = std::make_unique<Impl>(assets, std::move(options));
    const auto& chosen = impl->context.options;
    auto main = impl->listen_on(chosen.host, chosen.port, false);
    if (!main) return std::unexpected(main.error());
    beast::error_code ec;
    // Asked from the socket because port 0 lets the system choose: if it picks 49152, the IPv6
    // listener below must use 49152 too.
    const auto bound_port = (*main)->local_endpoint(ec).port();
    if (ec)
        return std::unexpected(
            fmt::format("cannot listen on {}:{}: {}", chosen.host, chosen.port, ec.message()));
    // A host without IPv6 gives a null pointer, which is still a value and passes; any other
    // failure here ends the start, and destroying impl closes the first listener.
    if (!chosen.ipv6_loopback.empty())
        if (auto v6 = impl->listen_on(chosen.ipv6_loopback, bound_port, true); !v6)
            return std::unexpected(v6.error());

    // Queued before the thread exists, so nothing else touches the listeners yet; the handlers run
    // once run() begins.
    for (auto& listener : impl->listeners) impl->accept(listener);
    try {
        impl->thread = std::thread([raw = impl.get()] { raw->run(); });
    } catch (const std::system_error& e) {
        return std::unexpected(fmt::format("cannot start the server thread: {}", e.what()));
    }
    return std::unique_ptr<AssetServer>(new AssetServer(std::move(impl), bound_port));
}

void AssetServer::stop() {
    if (!impl_) return;
    // The order matters: stopping lets run() return, join waits for a handler still running, and
    // only then may the state go. A second call finds impl_ null and does nothing. The server's
    // own thread must not call this, as it cannot join itself.
    impl_->io.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_.reset();
}

std::expected<std::unique_ptr<AssetServer>, std::string> serve_assets(const AssetTable& assets,
                                                                      ServerOptions options) {
    auto server = AssetServer::start(assets, std::move(options));
    // The error is printed and still returned, so the caller decides whether to go on without a
    // server.
    if (!server) std::fprintf(stderr, "Unable to spawn server: %s\n", server.error().c_str());
    return server;
}

}  // namespace corvane::asset_server
