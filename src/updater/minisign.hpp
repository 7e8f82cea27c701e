#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "src/updater/package_buffer.hpp"

namespace corvane::updater {

// Checks data against a minisign signature under a minisign public key. Both come as base64 of the
// whole file text; both the prehashed ("ED") and the legacy ("Ed") signature forms are accepted.
// data_digest, when given, is the BLAKE2b-512 of data, already computed.
std::expected<void, std::string> verify_minisign(std::string_view public_key_base64,
                                                 std::string_view signature_base64, std::string_view data,
                                                 const PackageDigest* data_digest = nullptr);

// Whether the signature is of the prehashed form, so the digest is worth computing while downloading.
bool signature_is_prehashed(std::string_view signature_base64);

}  // namespace corvane::updater
