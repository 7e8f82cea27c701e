/*
 * Decides which Host and Origin headers are accepted. Both checks lower-case what they compare and
 * use one host and port splitter; they let a request through when the header is absent or the
 * policy allows anything. Origins not listed must come from one of two UI ports, on loopback or on
 * the host name the request itself used.
 */
#include "cors.hpp"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <cstdlib>

#include "text.hpp"

namespace standin {
namespace {

bool is_ip_literal(const std::string& host) {
    boost::system::error_code ec;
    boost::asio::ip::make_address(host, ec);
    return !ec;
}

bool is_loopback_host(const std::string& host) {
    return host == "localhost" || is_loopback_address(host);
}

// `origin` must already be lower case; only the listed entry is lowered here. Scheme and port must
// match too.
bool listed(const OriginPolicy& policy, const std::string& origin) {
    return std::ranges::any_of(policy.allow_origins,
                               [&](const std::string& o) { return lower(o) == origin; });
}

// Compares host names alone, so an origin listed for port 8080 admits its host on other ports as
// well. Entries without a scheme are taken as they stand.
bool host_listed(const OriginPolicy& policy, const std::string& host) {
    return std::ranges::any_of(policy.allow_origins, [&](const std::string& o) {
        auto scheme = o.find("://");
        auto hp = split_host_port(scheme == std::string::npos ? o : o.substr(scheme + 3));
        return hp && hp->host == host;
    });
}

}  // namespace

bool is_loopback_address(const std::string& address) {
    boost::system::error_code ec;
    auto addr = boost::asio::ip::make_address(address, ec);
    if (ec) return false;
    // An IPv4 address mapped into IPv6, as a dual-stack socket reports it, is unwrapped so that
    // the IPv4 loopback test applies.
    if (addr.is_v6() && addr.to_v6().is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, addr.to_v6()).is_loopback();
    return addr.is_loopback();
}

std::optional<HostPort> split_host_port(const std::string& text) {
    HostPort out;
    std::string rest;
    if (text.starts_with('[')) {
        auto close = text.find(']');
        if (close == std::string::npos) return std::nullopt;
        out.host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
    } else {
        auto colon = text.rfind(':');
        // More than one colon without brackets can only be an IPv6 address, so its last group is
        // not mistaken for a port.
        if (colon != std::string::npos && text.find(':') != colon)
            return HostPort{lower(text), std::nullopt};  // bare IPv6
        out.host = text.substr(0, colon);
        rest = colon == std::string::npos ? "" : text.substr(colon);
    }
    if (!rest.empty()) {
        // What follows the host must be a colon and at least one character: "box:" and "[::1]x"
        // are both refused.
        if (rest[0] != ':' || rest.size() == 1) return std::nullopt;
        char* end = nullptr;
        long port = std::strtol(rest.c_str() + 1, &end, 10);
        // The number must reach to the end of the text, so "80a" is refused, as is a port above
        // 65535.
        if (*end != '\0' || port < 0 || port > 65535) return std::nullopt;
        out.port = static_cast<int>(port);
    }
    if (out.host.empty()) return std::nullopt;
    out.host = lower(out.host);
    return out;
}

bool host_header_allowed(const OriginPolicy& policy, const std::string& host_header) {
    if (policy.any || host_header.empty()) return true;
    auto hp = split_host_port(host_header);
    if (!hp) return false;
    // A literal address is accepted because no DNS name is involved that could be pointed
    // elsewhere.
    return hp->host == "localhost" || is_ip_literal(hp->host) || host_listed(policy, hp->host);
}

bool origin_allowed(const OriginPolicy& policy, const std::string& origin_header,
                    const std::string& host_header) {
    if (policy.any || origin_header.empty()) return true;
    std::string origin = lower(origin_header);
    // Listed origins are accepted first and so escape the port rule below.
    if (listed(policy, origin)) return true;
    std::string rest;
    if (origin.starts_with("http://"))
        rest = origin.substr(7);
    else if (origin.starts_with("https://"))
        rest = origin.substr(8);
    else
        return false;  // "null" and other schemes
    auto hp = split_host_port(rest);
    // An origin on its scheme's default port carries no port and is refused here.
    if (!hp || !hp->port) return false;
    // The UI's asset server and Vite's dev server sit on 5173, vite preview on 4173.
    if (*hp->port != 5173 && *hp->port != 4173) return false;
    if (is_loopback_host(hp->host)) return true;
    // Covers a UI opened from another machine: its page and the core then share a host name and
    // differ only in port.
    auto own = split_host_port(host_header);
    return own && own->host == hp->host;
}

}  // namespace standin
