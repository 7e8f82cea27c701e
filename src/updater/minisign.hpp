#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace corvane::updater {

// Checks data against a minisign signature under a minisign public key. Both come as base64 of the
// whole file text; both the prehashed ("ED") and the legacy ("Ed") signature forms are accepted.
std::expected<void, std::string> verify_minisign(std::string_view public_key_base64,
                                                 std::string_view signature_base64, std::string_view data);

}  // namespace corvane::updater
