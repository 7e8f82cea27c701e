#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::updater::testing {

enum class SigForm { prehashed, legacy };

// A minisign key pair made with libsodium; the secret stays in memory.
struct SodiumKey {
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, 32> pk{};
    std::array<unsigned char, 64> sk{};
    std::string public_key_file() const;
};
SodiumKey make_sodium_key();
// The text of a signature file over data.
std::string sodium_signature_file(const SodiumKey& key, std::string_view data, SigForm form,
                                  std::string_view trusted_comment = "timestamp:1700000000\tfile:package");

// A key pair made with the minisign tool (unencrypted) in a fresh temporary folder.
struct MinisignToolKey {
    std::filesystem::path dir;
    std::string public_key_file;
    std::string sign(std::string_view data, SigForm form) const;  // the signature file's text
    std::shared_ptr<void> cleanup;  // removes dir, secret key included, with the last copy
};
MinisignToolKey make_minisign_tool_key();

}  // namespace corvane::updater::testing
