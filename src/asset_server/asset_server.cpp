#include "src/asset_server/asset_server.hpp"

#include <fmt/core.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <optional>
#include <thread>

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
        template <class Buffers>
        std::size_t put(const Buffers& buffers, beast::error_code& ec) {
            ec = {};
            return net::buffer_size(buffers);
        }
        void finish(beast::error_code& ec) { ec = {}; }
    };
};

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
    response->keep_alive(request.keep_alive());
    if (request.method() == http::verb::head) {
        response->content_length(body.size());
    } else {
        response->body() = std::move(body);
        response->prepare_payload();
    }
    return response;
}

class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, const Context& context) : stream_(std::move(socket)), context_(context) {}

    void wait_for_request() {
        parser_.emplace();
        parser_->header_limit(context_.options.header_limit);
        parser_->body_limit(context_.options.body_limit);
        if (buffer_.size() > 0) return read_request();  // pipelined
        stream_.expires_after(context_.options.idle_timeout);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    if (ec)
                                        return;  // closed, reset or idle too long: the connection just ends
                                    self->buffer_.commit(n);
                                    self->read_request();
                                });
    }

  private:
    void read_request() {
        stream_.expires_after(context_.options.read_timeout);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return;  // malformed, over a limit, too slow or gone
                             self->write_answer(answer_for(self->context_, self->parser_->get()));
                         });
    }

    void write_answer(std::shared_ptr<Response> response) {
        stream_.expires_after(context_.options.write_timeout);
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                              if (ec) return;  // the client went away mid-answer; only this connection ends
                              if (!response->keep_alive()) {
                                  beast::error_code ignored;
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
};

}  // namespace

struct AssetServer::Impl {
    Impl(const AssetTable& assets, ServerOptions options) : context{assets, std::move(options)} {}

    void accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
            if (ec) {
                // A peer gone before it was taken, or no descriptors left: keep serving, without spinning.
                retry.expires_after(std::chrono::milliseconds(50));
                retry.async_wait([this](beast::error_code wait_ec) {
                    if (!wait_ec) accept();
                });
                return;
            }
            std::make_shared<Session>(std::move(socket), context)->wait_for_request();
            accept();
        });
    }

    void run() {
        for (;;) {
            try {
                io.run();
                return;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "Asset server: %s\n", e.what());
            }
        }
    }

    Context context;  // first, so it outlives the connections torn down with the io_context
    net::io_context io{1};
    tcp::acceptor acceptor{io};
    net::steady_timer retry{io};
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
    const auto& host = impl->context.options.host;
    const auto port = impl->context.options.port;
    beast::error_code ec;
    auto address = net::ip::make_address(host, ec);
    if (ec) return std::unexpected(fmt::format("invalid host address \"{}\"", host));
    tcp::endpoint endpoint{address, port};
    auto& acceptor = impl->acceptor;
    auto fail = [&](beast::error_code error) {
        return std::unexpected(fmt::format("cannot listen on {}:{}: {}", host, port, error.message()));
    };
    if (acceptor.open(endpoint.protocol(), ec); ec) return fail(ec);
        // Lets a restart bind while connections of the previous run linger in TIME_WAIT; a live
        // listener on the port still makes the bind fail. On Windows the address reuse option would let
        // a second listener take the port over, so the port is claimed exclusively there instead.
#ifdef _WIN32
    using listener_option = net::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
#else
    using listener_option = net::socket_base::reuse_address;
#endif
    if (acceptor.set_option(listener_option(true), ec); ec) return fail(ec);
    if (acceptor.bind(endpoint, ec); ec) return fail(ec);
    if (acceptor.listen(net::socket_base::max_listen_connections, ec); ec) return fail(ec);
    const auto bound_port = acceptor.local_endpoint(ec).port();
    if (ec) return fail(ec);

    impl->accept();
    try {
        impl->thread = std::thread([raw = impl.get()] { raw->run(); });
    } catch (const std::system_error& e) {
        return std::unexpected(fmt::format("cannot start the server thread: {}", e.what()));
    }
    return std::unique_ptr<AssetServer>(new AssetServer(std::move(impl), bound_port));
}

void AssetServer::stop() {
    if (!impl_) return;
    impl_->io.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_.reset();
}

std::expected<std::unique_ptr<AssetServer>, std::string> serve_assets(const AssetTable& assets,
                                                                      ServerOptions options) {
    auto server = AssetServer::start(assets, std::move(options));
    if (!server) std::fprintf(stderr, "Unable to spawn server: %s\n", server.error().c_str());
    return server;
}

}  // namespace corvane::asset_server
