#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/capability.hpp"
#include "framework/core/invocation.hpp"
#include "platform/json.hpp"

namespace corvane::fw {

struct PageCall {
    std::uint64_t id = 0;
    std::string command;
    InvokeBody body;
};

// Bigger page messages are dropped unread; the commands' arguments are a few addresses and numbers.
inline constexpr std::size_t kMaxPageMessage = 1 << 20;

// A page message is a call only when it begins with this window's token (the JSON of the call
// follows it), the window is one the capability covers, and the page shown comes from a remote
// origin it covers. Anything else (another origin, a forged message) gets no answer at all, and
// nothing is parsed before the size and the token have been checked.
std::optional<PageCall> accept_page_message(std::string_view message, std::string_view page_uri,
                                            std::string_view window_label, std::string_view token,
                                            const Capability& capability);

// Random, per process: only the script injected into the top frame knows it.
std::string new_bridge_token();

// The page side: window.__CORVANE_BRIDGE__ {invoke, listen} and the answer/event entry points.
std::string bridge_script(std::string_view token);
std::string answer_script(std::uint64_t id, bool ok, const Json& value);
std::string event_script(std::string_view event, const Json& payload);

// JSON text that never throws on text that is not UTF-8 (bad bytes become U+FFFD).
std::string json_text(const Json& value);

}  // namespace corvane::fw
