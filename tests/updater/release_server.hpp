#pragma once

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::updater::testing {

// A test CA and a server certificate for 127.0.0.1, made with the openssl tool in a temporary folder.
struct TestPki {
    std::filesystem::path dir;
    std::filesystem::path ca_file;
    std::filesystem::path cert_file;
    std::filesystem::path key_file;
    std::shared_ptr<void> cleanup;  // removes dir with the last copy
};
const TestPki& test_pki();

// One scripted answer. The raw bytes are written as given, so broken answers can be scripted too.
struct Reply {
    int status = 200;
    std::string reason;  // empty: a fitting phrase
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool send_content_length = true;
    std::optional<std::size_t> stop_after;   // close after this many body bytes
    std::optional<std::size_t> stall_after;  // send this many body bytes, then go silent
    std::size_t chunk = 64 * 1024;
    std::chrono::milliseconds chunk_delay{0};  // pause after each chunk
};

struct SeenRequest {
    std::string path;
    std::string accept;
    std::string user_agent;
};

class ReleaseServer {
  public:
    // listening=false binds the port but refuses connections until listen() is called.
    explicit ReleaseServer(bool listening = true);
    ~ReleaseServer();

    std::uint16_t port() const { return port_; }
    std::string url(std::string_view path) const;
    void listen();
    // Replies are used in order; the last one repeats.
    void script(const std::string& path, std::vector<Reply> replies);
    std::vector<SeenRequest> requests() const;

  private:
    void accept_next();
    void serve(boost::asio::ip::tcp::socket socket);
    Reply next_reply(const std::string& path);

    boost::asio::io_context io_;
    boost::asio::ssl::context tls_{boost::asio::ssl::context::tls_server};
    boost::asio::ip::tcp::acceptor acceptor_{io_};
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Reply>> scripts_;
    std::map<std::string, std::size_t> served_;
    std::vector<SeenRequest> seen_;
    std::vector<std::thread> connections_;
    std::thread runner_;
};

}  // namespace corvane::updater::testing
