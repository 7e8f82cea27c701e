/*
 * Drives a real server over loopback sockets and checks what its clients see. A server is started
 * on a free port with an asset table, and TestClient talks to it with whole requests or with raw
 * bytes that leave a request unfinished, oversized or cut off. The first tests cover the way from
 * target to file, type and headers; the later ones cover the life of connections: limits,
 * eviction, a taken port and stopping. Replies on one connection come in order, so leftover bytes
 * from one exchange would spoil the next, which several tests rely on.
 */
#include "src/asset_server/asset_server.hpp"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "tests/support/http_connection.hpp"
#include "tests/support/net.hpp"

namespace corvane {
// The full fixture folder, a table with no index page, and one with a file meant to be too big for
// the socket buffers.
const AssetTable& fixture_assets();
const AssetTable& noindex_assets();
const AssetTable& big_assets();
}  // namespace corvane

namespace {

namespace http = boost::beast::http;
using corvane::asset_server::AssetServer;
using corvane::asset_server::ServerOptions;

// Reads the file behind a table key. The leading slash is dropped because joining a path with an
// absolute one would throw FIXTURE_DIR away. A missing file is recorded as a failure and read as
// empty.
std::string fixture_file(const std::string& key) {
    std::ifstream in(std::filesystem::path(FIXTURE_DIR) / key.substr(1), std::ios::binary);
    EXPECT_TRUE(in) << key;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Forces loopback and port 0, whatever the caller set, so the system picks a free port and tests
// can run side by side; port() tells which. On failure the error is recorded and null returned.
std::unique_ptr<AssetServer> start(const corvane::AssetTable& table, ServerOptions options = {}) {
    options.host = "127.0.0.1";
    options.port = 0;
    auto server = AssetServer::start(table, std::move(options));
    if (!server) ADD_FAILURE() << server.error();
    return server ? std::move(*server) : nullptr;
}

TEST(AssetServer, AnswersEachPathWithItsFileAndMediaType) {
    struct Case {
        std::string target, file, type;
    };
    // The expected files show the fallbacks: Star%20Citizen is decoded and completed with .html,
    // /docs ends at its folder's index page, and a trailing slash makes no difference. Names are
    // matched by case, so /Settings finds nothing and gets /index.html, as do targets with broken
    // escapes.
    const std::vector<Case> cases{
        {"/", "/index.html", "text/html"},
        {"/?_cb=1766340000000", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/settings", "/settings.html", "text/html"},
        {"/settings/", "/settings.html", "text/html"},
        {"/settings?tab=audio", "/settings.html", "text/html"},
        {"/configs/Star%20Citizen", "/configs/Star Citizen.html", "text/html"},
        {"/configs/Star%20Citizen.html", "/configs/Star Citizen.html", "text/html"},
        {"/configs/General/edit/Clippy", "/configs/General/edit/Clippy.html", "text/html"},
        {"/configs/General/edit/Nobody/deeper/still", "/index.html", "text/html"},
        {"/Settings", "/index.html", "text/html"},
        {"/docs", "/docs/index.html", "text/html"},  // JSON content, typed by the name "docs"
        {"/docs/", "/docs/index.html", "text/html"},
        {"/_app/version.json", "/_app/version.json", "application/json"},
        {"/_app/immutable/entry/start.js", "/_app/immutable/entry/start.js", "text/javascript"},
        {"/_app/immutable/entry/module.mjs", "/_app/immutable/entry/module.mjs", "text/javascript"},
        {"/_app/immutable/entry/app.css", "/_app/immutable/entry/app.css", "text/css"},
        {"/fonts/Inter-Bold.woff2", "/fonts/Inter-Bold.woff2", "application/font-woff"},
        {"/fonts/Legacy.woff", "/fonts/Legacy.woff", "application/font-woff"},
        {"/site.webmanifest", "/site.webmanifest", "text/html"},
        {"/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon"},
        {"/favicon.ico/", "/favicon.ico", "image/vnd.microsoft.icon"},
        {"/assets/corvane-ix.png", "/assets/corvane-ix.png", "image/png"},
        {"/image-styles/anime.webp", "/image-styles/anime.webp", "image/webp"},
        {"/browserconfig.xml", "/browserconfig.xml", "text/xml"},
        {"/corvane-ix.svg", "/corvane-ix.svg", "image/svg+xml"},
        {"/robots.txt", "/robots.txt", "text/plain"},
        {"/empty.txt", "/empty.txt", "text/plain"},
        {"/settings%zz", "/index.html", "text/html"},
        {"/settings%2", "/index.html", "text/html"},
        {"/%FF", "/index.html", "text/html"},
        {"http://localhost:5173/settings?x=1", "/settings.html", "text/html"},
    };
    auto server = start(corvane::fixture_assets());
    TestClient client(server->port());  // one keep-alive connection carries every request
    const std::regex imf_date(R"([A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} GMT)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto reply = client.request("GET", c.target);
        EXPECT_EQ(reply.result(), http::status::ok);
        EXPECT_EQ(reply[http::field::content_type], c.type);
        // Compared inside EXPECT_TRUE so that a mismatch in a font or image does not print its raw
        // bytes.
        EXPECT_TRUE(reply.body() == fixture_file(c.file));
        EXPECT_EQ(reply[http::field::cache_control], "no-store");
        EXPECT_EQ(reply.count("Content-Security-Policy"), 0u);
        EXPECT_TRUE(std::regex_match(std::string(reply[http::field::date]), imf_date))
            << reply[http::field::date];
        EXPECT_FALSE(reply[http::field::server].empty());
    }
}

TEST(AssetServer, ServesTheEmbeddedUi) {
    // A build without the UI has no index page in its embedded table, so there is nothing to
    // check.
    if (!corvane::embedded_assets().find("/index.html")) GTEST_SKIP() << "built without the UI";
    auto server = start(corvane::embedded_assets());
    TestClient client(server->port());
    EXPECT_EQ(client.request("GET", "/?_cb=1")[http::field::content_type], "text/html");
    EXPECT_EQ(client.request("GET", "/configs/General/edit/Clippy")[http::field::content_type], "text/html");
    EXPECT_EQ(client.request("GET", "/_app/version.json")[http::field::content_type], "application/json");
}

TEST(AssetServer, EveryMethodGetsTheAnswerOfGet) {
    auto server = start(corvane::fixture_assets());
    TestClient client(server->port());
    auto get = client.request("GET", "/settings");
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH", "BREW"}) {
        SCOPED_TRACE(method);
        // The body must still be read off the connection, or the next request in the loop would
        // start in the middle of it.
        auto reply = client.request(method, "/settings", "a body that is ignored");
        EXPECT_EQ(reply.result(), get.result());
        EXPECT_EQ(reply[http::field::content_type], get[http::field::content_type]);
        EXPECT_EQ(reply[http::field::cache_control], "no-store");
        EXPECT_EQ(reply.body(), get.body());
    }
    // A chunked body has no Content-Length: here it is one chunk of 5 bytes, then the zero chunk
    // that ends it.
    client.send(
        "POST /settings HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    EXPECT_EQ(client.read_reply().body(), get.body());
    // A plain request on the same connection succeeds only if the server consumed the chunked body
    // to its end.
    EXPECT_EQ(client.request("GET", "/robots.txt").body(), fixture_file("/robots.txt"));
}

TEST(AssetServer, HeadSendsTheHeadersWithoutTheBody) {
    auto server = start(corvane::fixture_assets());
    TestClient client(server->port());
    auto head = client.request("HEAD", "/settings");
    EXPECT_EQ(head.result(), http::status::ok);
    EXPECT_EQ(head[http::field::content_type], "text/html");
    EXPECT_EQ(head[http::field::content_length], std::to_string(fixture_file("/settings.html").size()));
    // Had a body followed the headers, it would be misread as the start of the next reply.
    auto next = client.request("GET", "/robots.txt");
    EXPECT_EQ(next.result(), http::status::ok);
    EXPECT_EQ(next.body(), fixture_file("/robots.txt"));
}

TEST(AssetServer, AnswersNotFoundOnlyWithoutAnIndexPage) {
    auto server = start(corvane::noindex_assets());
    TestClient client(server->port());
    for (const char* target : {"/", "/?_cb=1", "/missing", "/configs/Star%20Citizen"}) {
        SCOPED_TRACE(target);
        auto reply = client.request("GET", target);
        EXPECT_EQ(reply.result(), http::status::not_found);
        EXPECT_EQ(reply.body(), "Not Found");
        EXPECT_EQ(reply[http::field::content_type], "text/plain; charset=UTF-8");
        EXPECT_EQ(reply.count(http::field::cache_control), 0u);
        EXPECT_FALSE(reply[http::field::date].empty());
    }
    // A missing index page affects only paths that match nothing; these two are still found.
    EXPECT_EQ(client.request("GET", "/settings").result(), http::status::ok);
    EXPECT_EQ(client.request("GET", "/data.csv")[http::field::content_type], "text/csv");
}

TEST(AssetServer, IdleConnectionsDoNotDelayAnotherClient) {
    auto server = start(corvane::fixture_assets());
    TestClient idle_keep_alive(server->port());
    ASSERT_EQ(idle_keep_alive.request("GET", "/").result(), http::status::ok);
    TestClient half_sent(server->port());
    // The blank line that ends the headers is held back, so the server is left waiting in the
    // middle of a request.
    half_sent.send("GET /settings HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    TestClient silent(server->port());

    TestClient other(server->port());
    EXPECT_EQ(other.request("GET", "/settings").result(), http::status::ok);
    half_sent.send("\r\n");
    EXPECT_EQ(half_sent.read_reply().body(), fixture_file("/settings.html"));
    EXPECT_EQ(idle_keep_alive.request("GET", "/robots.txt").result(), http::status::ok);
}

TEST(AssetServer, ClientVanishingMidAnswerLeavesTheServerRunning) {
    auto server = start(corvane::big_assets());
    for (int i = 0; i < 3; ++i) {
        TestClient vanishing(server->port());
        vanishing.send("GET /big.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        vanishing.read_some();  // the answer is on its way
        // Drops the connection while the answer is under way, so a write on the server's side can
        // fail.
        vanishing.reset();
    }
    TestClient pipelining(server->port());
    // With two requests sent at once, the second is still to be answered when the connection
    // breaks during the first answer.
    pipelining.send(
        "GET /big.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nGET /big.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    pipelining.read_some();
    pipelining.reset();

    TestClient client(server->port());
    auto reply = client.request("GET", "/big.js");
    EXPECT_EQ(reply.result(), http::status::ok);
    // The entry's size counts decompressed bytes, since it is compared with the body as received.
    EXPECT_EQ(reply.body().size(), corvane::big_assets().find("/big.js")->size);
}

TEST(AssetServer, ConnectionsOverALimitAreClosed) {
    ServerOptions options;
    options.header_limit = 1024;
    options.body_limit = 1024;
    options.idle_timeout = std::chrono::milliseconds(200);
    options.read_timeout = std::chrono::milliseconds(200);
    auto server = start(corvane::fixture_assets(), options);
    struct Case {
        std::string name, sent;
    };
    // The first two cases send 2048 header bytes and 4096 body bytes against limits of 1024; the
    // next two run into the 200 ms timeouts, by silence and by headers without their blank line.
    // The last breaks no limit but cannot be parsed.
    for (const auto& c : std::vector<Case>{
             {"header too large",
              "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(2048, 'a') + "\r\n\r\n"},
             {"body too large",
              "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 4096\r\n\r\n" + std::string(4096, 'b')},
             {"idle", ""},
             {"request never finished", "GET / HTTP/1.1\r\nHost: x\r\n"},
             {"not HTTP", "\x01\x02\x03 nonsense\r\n\r\n"},
         }) {
        SCOPED_TRACE(c.name);
        TestClient client(server->port());
        if (!c.sent.empty()) client.send(c.sent);
        EXPECT_TRUE(client.closed_by_server());
    }
    TestClient client(server->port());
    // 1000 bytes is under the limit of 1024, and an answer here shows that the closes above cost
    // only their own connections.
    EXPECT_EQ(client.request("POST", "/", std::string(1000, 'c')).result(), http::status::ok);
}

TEST(AssetServer, ConnectionCloseIsHonoured) {
    auto server = start(corvane::fixture_assets());
    TestClient client(server->port());
    client.send("GET /robots.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(client.read_reply().body(), fixture_file("/robots.txt"));
    EXPECT_TRUE(client.closed_by_server());
}

TEST(AssetServer, TakenPortIsReportedAndNothingIsServed) {
    boost::asio::io_context io;
    // This constructor opens, binds and listens, and port 0 lets the system choose, so the port is
    // already taken when the server asks for it.
    boost::asio::ip::tcp::acceptor other(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto port = other.local_endpoint().port();

    testing::internal::CaptureStderr();
    auto server =
        corvane::asset_server::serve_assets(corvane::fixture_assets(), {.host = "127.0.0.1", .port = port});
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(server.has_value());
    EXPECT_NE(server.error().find("Address already in use"), std::string::npos) << server.error();
    EXPECT_EQ(printed, "Unable to spawn server: " + server.error() + "\n");

    auto bad_host = AssetServer::start(corvane::fixture_assets(), {.host = "not an address", .port = 0});
    ASSERT_FALSE(bad_host.has_value());
}

// "localhost" is ::1 first: the server holds that port too, so no other local account can answer there.
TEST(AssetServer, HoldsTheIpv6LoopbackPortUnlessTheHostHasNoIpv6) {
    boost::asio::io_context io;
    boost::system::error_code no_ipv6;
    boost::asio::ip::tcp::acceptor squatter(io);
    // Opening or binding may fail on a host without IPv6; the shared error code carries the
    // failure down to the skip.
    squatter.open(boost::asio::ip::tcp::v6(), no_ipv6);
    if (!no_ipv6) squatter.set_option(boost::asio::ip::v6_only(true));
    if (!no_ipv6) squatter.bind({boost::asio::ip::make_address("::1"), 0}, no_ipv6);
    if (no_ipv6) GTEST_SKIP() << "no IPv6 on this host: " << no_ipv6.message();
    squatter.listen();
    const auto port = squatter.local_endpoint().port();

    auto refused = AssetServer::start(corvane::fixture_assets(), {.host = "127.0.0.1", .port = port});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "cannot listen on [::1]:" + std::to_string(port) + ": Address already in use");
    // A refusal must leave no half-started server behind: the IPv4 port has to be free again.
    EXPECT_TRUE(corvane::test::port_is_free(port)) << "the IPv4 listener was kept after the failure";
    squatter.close();

    auto server = start(corvane::fixture_assets());
    TestClient over_ipv6(server->port(), "::1");
    EXPECT_EQ(over_ipv6.request("GET", "/settings").body(), fixture_file("/settings.html"));

    // An address this host does not have fails the bind as a host without IPv6 does.
    auto without = AssetServer::start(corvane::fixture_assets(),
                                      {.host = "127.0.0.1", .port = 0, .ipv6_loopback = "fd00::5173"});
    // A taken port is fatal, but an address that cannot be assigned is not: the server runs on
    // IPv4 alone.
    ASSERT_TRUE(without.has_value()) << without.error();
    EXPECT_EQ(TestClient((*without)->port()).request("GET", "/").result(), http::status::ok);
}

// A flood of connections costs the flood its own oldest ones: idle first, then those still sending
// a request, those being answered last; a newcomer is always taken.
TEST(AssetServer, ConnectionsOverTheCapsDropTheLeastUsefulOldestFirst) {
    ServerOptions options;
    // Three per peer inside six in all, so the first part of the test meets only the peer cap and
    // the second only the total.
    options.max_connections = 6;
    options.max_connections_per_peer = 3;
    auto server = start(corvane::big_assets(), options);
    const auto port = server->port();
    // The third argument is the client's own address; each 127.x.x.x address counts as a separate
    // peer, so one machine can play several.
    auto from = [&](const char* peer) { return std::make_unique<TestClient>(port, "127.0.0.1", peer); };

    auto answered = from("127.0.0.2");  // its answer fills the socket buffers: it is being answered
    answered->send("GET /big.js HTTP/1.1\r\nHost: x\r\n\r\n");
    answered->read_some();
    auto sending = from("127.0.0.2");
    // No blank line follows, so this connection counts as still sending until the last lines of
    // the test.
    sending->send("HEAD /big.js HTTP/1.1\r\n");
    auto idle = from("127.0.0.2");
    // The fourth connection from this peer goes over its cap of 3. Waiting for its answer makes
    // sure the server has taken it before the check on the idle one.
    auto newcomer = from("127.0.0.2");
    EXPECT_EQ(newcomer->request("HEAD", "/big.js").result(), http::status::ok);
    EXPECT_TRUE(idle->closed_by_server());
    // The newcomer has had its answer and is now the idle one, so it goes, although the sending
    // connection is older.
    auto next = from("127.0.0.2");
    EXPECT_EQ(next->request("HEAD", "/big.js").result(), http::status::ok);
    EXPECT_TRUE(newcomer->closed_by_server()) << "the idle one goes before one still sending";
    auto last = from("127.0.0.2");
    EXPECT_EQ(last->request("HEAD", "/big.js").result(), http::status::ok);
    EXPECT_TRUE(next->closed_by_server());

    // Across peers: the total cap drops the oldest idle connection of anyone.
    std::vector<std::unique_ptr<TestClient>> others;
    // The answered, sending and last connections are still open, and these three bring the total
    // to 6.
    for (const char* peer : {"127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        others.push_back(from(peer));
        EXPECT_EQ(others.back()->request("HEAD", "/big.js").result(), http::status::ok);
    }
    // This is the seventh connection, and the oldest idle one goes although it belongs to another
    // peer.
    auto local = from("127.0.0.1");
    EXPECT_EQ(local->request("HEAD", "/big.js").result(), http::status::ok);
    EXPECT_TRUE(last->closed_by_server()) << "the oldest idle connection stays";
    for (auto& other : others) EXPECT_EQ(other->request("HEAD", "/big.js").result(), http::status::ok);
    // Four connections were dropped around this one, and its half-sent request can still be
    // finished.
    sending->send("Host: x\r\n\r\n");
    EXPECT_EQ(sending->read_reply(true).result(), http::status::ok);
}

TEST(AssetServer, StopClosesTheListener) {
    auto server = start(corvane::fixture_assets());
    const auto port = server->port();
    // Connected but silent, so stop has to close it without waiting for a request.
    TestClient open_connection(port);
    server->stop();
    EXPECT_TRUE(open_connection.closed_by_server());
    // The braces matter: with parentheses the statement would declare a variable called port
    // instead of connecting.
    EXPECT_THROW(TestClient{port}, boost::system::system_error);
}

}  // namespace
