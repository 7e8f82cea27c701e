#include <sodium.h>

#include "src/updater/crypto.hpp"

namespace corvane::updater {

struct Blake2b512::State {
    crypto_generichash_state hash;
};

std::expected<std::vector<unsigned char>, std::size_t> decode_base64(std::string_view text) {
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    std::size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::unexpected(end ? static_cast<std::size_t>(end - text.data()) : 0);
    out.resize(len);
    return out;
}

bool ed25519_verify(const unsigned char signature[64], const unsigned char* message, std::size_t length,
                    const unsigned char public_key[32]) {
    return sodium_init() >= 0 && crypto_sign_verify_detached(signature, message, length, public_key) == 0;
}

Blake2b512::Blake2b512() {
    if (sodium_init() < 0) return;
    state_ = std::make_unique<State>();
    crypto_generichash_init(&state_->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
}
Blake2b512::~Blake2b512() = default;

void Blake2b512::update(const unsigned char* data, std::size_t length) {
    crypto_generichash_update(&state_->hash, data, length);
}

PackageDigest Blake2b512::finish() {
    PackageDigest digest{};
    crypto_generichash_final(&state_->hash, digest.data(), digest.size());
    return digest;
}

}  // namespace corvane::updater
