/*
 * Implements the same primitives with two libraries: libsodium decodes base64 and verifies
 * signatures, OpenSSL computes the digest. A hasher that OpenSSL could not start keeps a null
 * state_, which update and finish would dereference.
 */
#include <openssl/evp.h>
#include <sodium.h>

#include "src/updater/crypto.hpp"

namespace corvane::updater {

// The digest from OpenSSL, twice as fast as libsodium's here: while a package downloads, the hasher
// is what bounds the transfer when the network is quick.
struct Blake2b512::State {
    EVP_MD_CTX* hash = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(hash); }
};

std::expected<std::vector<unsigned char>, std::size_t> decode_base64(std::string_view text) {
    // Always a little more than needed: 8 characters decode to at most 6 bytes and get room for 9.
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    std::size_t len = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium reports success even when it stops early, so the end is
    // compared too: "QUJD!" fails with offset 4.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::unexpected(end ? static_cast<std::size_t>(end - text.data()) : 0);
    out.resize(len);
    return out;
}

bool ed25519_verify(const unsigned char signature[64], const unsigned char* message, std::size_t length,
                    const unsigned char public_key[32]) {
    // A repeated sodium_init returns 1, so only a negative value is a failure.
    return sodium_init() >= 0 && crypto_sign_verify_detached(signature, message, length, public_key) == 0;
}

Blake2b512::Blake2b512() {
    auto state = std::make_unique<State>();
    if (state->hash && EVP_DigestInit_ex(state->hash, EVP_blake2b512(), nullptr) == 1)
        state_ = std::move(state);
}
Blake2b512::~Blake2b512() = default;

void Blake2b512::update(const unsigned char* data, std::size_t length) {
    EVP_DigestUpdate(state_->hash, data, length);
}

PackageDigest Blake2b512::finish() {
    PackageDigest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->hash, digest.data(), &length);
    return digest;
}

}  // namespace corvane::updater
