/*
 * Drives one TCP connection from the calling thread, with asynchronous reads underneath so that a
 * clock can cut them short. Reads pass through await, which runs the private io_context until the
 * read ends or five seconds are over; connecting and writing block with no such limit. Bytes that
 * a reply parser takes in beyond its own message stay in buffer_ for the next read_reply, while
 * read_some and closed_by_server read the socket directly and drop what they get.
 */
#include "tests/support/http_connection.hpp"

#include <boost/asio/write.hpp>
#include <chrono>

namespace asio = boost::asio;
namespace http = boost::beast::http;

TestClient::TestClient(std::uint16_t port, std::string_view address, std::string_view from) {
    const asio::ip::tcp::endpoint to{asio::ip::make_address(address), port};
    if (!from.empty()) {
        // bind needs an open socket, which connect would otherwise open by itself; port 0 leaves
        // the source port to the kernel.
        socket_.open(to.protocol());
        socket_.bind({asio::ip::make_address(from), 0});
    }
    socket_.connect(to);
}

template <class Start>
boost::system::error_code TestClient::await(Start start) {
    boost::system::error_code result;
    bool done = false;
    start([&](boost::system::error_code ec, std::size_t) {
        result = ec;
        done = true;
    });
    // A context that ran out of work stays stopped, so without restart the next run_for would
    // return at once and look like a time-out.
    io_.restart();
    io_.run_for(std::chrono::seconds(5));
    if (done) return result;
    // The handler refers to locals of this frame and the read to the caller's buffer, so the
    // cancelled read must finish in run() before either goes away.
    socket_.cancel();
    io_.restart();
    io_.run();
    return asio::error::timed_out;
}

void TestClient::send(std::string_view raw) {
    asio::write(socket_, asio::buffer(raw));
}

TestClient::Reply TestClient::request(std::string_view method, std::string_view target,
                                      std::string_view body) {
    std::string raw = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!body.empty()) raw += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    raw += "\r\n" + std::string(body);
    send(raw);
    return read_reply(method == "HEAD");
}

TestClient::Reply TestClient::read_reply(bool head) {
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    // A reply to HEAD may announce a Content-Length that no body follows; without skip the parser
    // would wait for it.
    parser.skip(head);
    auto ec = await([&](auto handler) { http::async_read(socket_, buffer_, parser, handler); });
    if (ec) throw boost::system::system_error(ec, "reading a reply");
    return parser.release();
}

void TestClient::read_some() {
    char chunk[4096];
    auto ec = await([&](auto handler) { socket_.async_read_some(asio::buffer(chunk), handler); });
    if (ec) throw boost::system::system_error(ec, "reading");
}

bool TestClient::closed_by_server() {
    char chunk[4096];
    for (;;) {
        // Data that still arrives is dropped, and each chunk starts a new five-second wait.
        auto ec = await([&](auto handler) { socket_.async_read_some(asio::buffer(chunk), handler); });
        if (ec == asio::error::eof || ec == asio::error::connection_reset) return true;
        if (ec) return false;
    }
}

void TestClient::reset() {
    // Linger with zero seconds makes close send a reset instead of the normal closing sequence.
    socket_.set_option(asio::socket_base::linger(true, 0));
    socket_.close();
}
