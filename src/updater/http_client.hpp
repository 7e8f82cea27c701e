#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "src/updater/package_buffer.hpp"

namespace corvane::updater {

// How the release server is reached. Defaults are those of a shipped build.
struct TransportSettings {
    std::string ca_file;  // empty: the system trust store
    std::chrono::seconds connect_timeout{30};
    // A transfer slower than low_speed_limit bytes/s for low_speed_time is abandoned.
    std::chrono::seconds low_speed_time{60};
    long low_speed_limit = 1;
    std::uint64_t max_package_bytes = 512ull << 20;
    std::uint64_t max_manifest_bytes = 1ull << 20;
};

struct HttpError {
    enum class Kind { client, too_large };
    Kind kind;
    std::string text;
};

struct HttpResponse {
    long status = 0;
    std::optional<std::uint64_t> total;  // Content-Length when present and not 0
    std::string body;                    // read only for 2xx answers, unless read into a PackageBuffer
};

using ChunkCallback = std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;

// One GET over https only (redirects included) with certificate checks.
std::expected<HttpResponse, HttpError> http_get(std::string_view url, std::string_view accept,
                                                const TransportSettings& transport, std::uint64_t max_body,
                                                const ChunkCallback& on_chunk = {},
                                                PackageBuffer* into = nullptr);

// The URL's scheme, or the URL parser's message.
std::expected<std::string, std::string> url_scheme(const std::string& url);

// Visible ASCII, optional leading "+", unsigned decimal; anything else is no value.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

// Standard reason phrase, or "<unknown status code>".
std::string_view reason_phrase(long status);

inline constexpr std::string_view kUserAgent = "corvane-updater/1.0";

}  // namespace corvane::updater
