#pragma once
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct OriginPolicy {
    std::vector<std::string> allow_origins;  // exact origins added by option
    bool any = false;
};

bool is_loopback_address(const std::string& address);
// The Host header must name an address or a known name, which keeps DNS rebinding out.
bool host_header_allowed(const OriginPolicy& policy, const std::string& host_header);
// A request without Origin comes from a non-browser client and is allowed.
bool origin_allowed(const OriginPolicy& policy, const std::string& origin, const std::string& host_header);

struct HostPort {
    std::string host;  // brackets of an IPv6 literal removed, lower case
    std::optional<int> port;
};
std::optional<HostPort> split_host_port(const std::string& text);

}  // namespace standin
