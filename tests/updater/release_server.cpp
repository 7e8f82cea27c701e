#include "tests/updater/release_server.hpp"

#include <fmt/format.h>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <stdexcept>

#include "tests/updater/test_tools.hpp"

namespace corvane::updater::testing {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;

// Made once per process on first use, since it takes three openssl runs; the static's
// initialisation is thread-safe.
const TestPki& test_pki() {
    static const TestPki pki = [] {
        TestPki p;
        p.dir = make_temp_dir("corvane-pki");
        // Set before the tools run, so the folder is also removed if a later step throws.
        p.cleanup = remove_when_done(p.dir);
        p.ca_file = p.dir / "ca.pem";
        p.cert_file = p.dir / "server.pem";
        p.key_file = p.dir / "server.key";
        auto ca_key = (p.dir / "ca.key").string();
        auto csr = (p.dir / "server.csr").string();
        auto ext = p.dir / "ext.cnf";
        write_file(ext, "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
        run_tool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                  "-nodes", "-keyout", ca_key, "-out", p.ca_file.string(), "-days", "2", "-subj",
                  "/CN=Corvane Test CA"});
        run_tool({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                  "-keyout", p.key_file.string(), "-out", csr, "-subj", "/CN=127.0.0.1"});
        run_tool({"openssl", "x509", "-req", "-in", csr, "-CA", p.ca_file.string(), "-CAkey", ca_key,
                  "-CAcreateserial", "-out", p.cert_file.string(), "-days", "2", "-extfile", ext.string()});
        return p;
    }();
    return pki;
}

ReleaseServer::ReleaseServer(bool listening) {
    const auto& pki = test_pki();
    tls_.use_certificate_chain_file(pki.cert_file.string());
    tls_.use_private_key_file(pki.key_file.string(), asio::ssl::context::pem);
    acceptor_.open(tcp::v4());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    // Port 0 lets the system pick a free port, which is read back afterwards. The port is thus
    // known, and url() usable, even before listen() is called.
    acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
    port_ = acceptor_.local_endpoint().port();
    if (listening) listen();
    runner_ = std::thread([this] {
        // Without the guard run() would return at once when nothing is pending, as is the case
        // until listen() posts the first accept.
        auto guard = asio::make_work_guard(io_);
        io_.run();
    });
}

// The order matters. The flag releases stalled connections, and joining the runner first means
// that no handler can add another thread. The list is then taken out under the lock but joined
// without it, because connection threads lock mutex_ themselves and would otherwise deadlock.
ReleaseServer::~ReleaseServer() {
    stopping_ = true;
    io_.stop();
    runner_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(connections_);
    }
    for (auto& t : threads) t.join();
}

std::string ReleaseServer::url(std::string_view path) const {
    return fmt::format("https://127.0.0.1:{}{}", port_, path);
}

void ReleaseServer::listen() {
    acceptor_.listen();
    // Posting moves the accept to the runner thread, whichever thread calls listen().
    asio::post(io_, [this] { accept_next(); });
}

// Takes one connection, then arms itself again; an error ends the chain. Holding the lock across
// the nested call is fine, as async_accept does not run its handler inline.
void ReleaseServer::accept_next() {
    acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        if (ec) return;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, s = std::move(socket)]() mutable { serve(std::move(s)); });
        accept_next();
    });
}

void ReleaseServer::script(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    scripts_[path] = std::move(replies);
    // Scripting a path again starts from its first reply.
    served_[path] = 0;
}

std::vector<SeenRequest> ReleaseServer::requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

Reply ReleaseServer::next_reply(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = scripts_.find(path);
    if (it == scripts_.end() || it->second.empty()) return Reply{.status = 404, .body = "not scripted"};
    auto& n = served_[path];
    // With two replies the calls use index 0, 1, 1 and so on. The check above rules out an empty
    // list, where size() - 1 would wrap.
    const Reply& r = it->second[std::min(n, it->second.size() - 1)];
    ++n;
    return r;
}

void ReleaseServer::serve(tcp::socket socket) {
    try {
        asio::ssl::stream<tcp::socket> stream(std::move(socket), tls_);
        stream.handshake(asio::ssl::stream_base::server);
        boost::beast::flat_buffer buffer;
        http::request<http::empty_body> request;
        http::read(stream, buffer, request);
        std::string path(request.target());
        {
            // Noted before the reply is chosen, so requests answered with 404 are counted too.
            std::lock_guard lock(mutex_);
            seen_.push_back({path, std::string(request[http::field::accept]),
                             std::string(request[http::field::user_agent])});
        }
        Reply r = next_reply(path);
        std::string reason = r.reason.empty()
                                 ? std::string(http::obsolete_reason(static_cast<http::status>(r.status)))
                                 : r.reason;
        std::string head = fmt::format("HTTP/1.1 {} {}\r\nConnection: close\r\n", r.status, reason);
        for (auto& [k, v] : r.headers) head += fmt::format("{}: {}\r\n", k, v);
        // Announces the full body even when stop_after cuts it short, which is how a truncated
        // transfer is made.
        if (r.send_content_length) head += fmt::format("Content-Length: {}\r\n", r.body.size());
        head += "\r\n";
        asio::write(stream, asio::buffer(head));
        std::size_t limit = r.body.size();
        if (r.stop_after) limit = std::min(limit, *r.stop_after);
        if (r.stall_after) limit = std::min(limit, *r.stall_after);
        for (std::size_t sent = 0; sent < limit;) {
            std::size_t n = std::min(r.chunk, limit - sent);
            asio::write(stream, asio::buffer(r.body.data() + sent, n));
            sent += n;
            if (r.chunk_delay.count() > 0) std::this_thread::sleep_for(r.chunk_delay);
        }
        // Keeps the connection open and silent until the destructor sets the flag, so the client
        // has to give up by itself.
        if (r.stall_after) {
            while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return;
        }
        // Closes the socket without a TLS shutdown, so the client sees a broken transfer and not a
        // proper end.
        if (r.stop_after) {
            stream.next_layer().close();
            return;
        }
        // The client may already have closed its side, so the shutdown error is dropped.
        boost::system::error_code ec;
        stream.shutdown(ec);
    } catch (const std::exception&) {
        // A client that went away mid-answer is normal in these tests.
    }
}

}  // namespace corvane::updater::testing
