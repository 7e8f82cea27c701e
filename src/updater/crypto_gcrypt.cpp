/*
 * Implements the signature check's primitives on libgcrypt, with base64 left to the shared text
 * decoder. The verifier and the hasher both pass through library_ready first, because libgcrypt
 * must be initialised before other use.
 */
#include <gcrypt.h>

#include <cstring>
#include <mutex>

#include "platform/text/base64.hpp"
#include "src/updater/crypto.hpp"

namespace corvane::updater {
namespace {

// The static initialiser runs once even when threads race to it, and its answer, failure included,
// stands until the process ends. The version check has to come first: it also initialises the
// library's internals.
bool library_ready() {
    static const bool ready = [] {
        if (!gcry_check_version(GCRYPT_VERSION)) return false;
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return ready;
}

}  // namespace

struct Blake2b512::State {
    gcry_md_hd_t hash = nullptr;
    ~State() {
        if (hash) gcry_md_close(hash);
    }
};

std::expected<std::vector<unsigned char>, std::size_t> decode_base64(std::string_view text) {
    return text::decode_base64(text);
}

bool ed25519_verify(const unsigned char signature[64], const unsigned char* message, std::size_t length,
                    const unsigned char public_key[32]) {
    if (!library_ready()) return false;
    gcry_sexp_t key = nullptr, sig = nullptr, data = nullptr;
    // A signature is R in its first 32 bytes and S in the last 32. Each %b takes an int length and
    // then a pointer, hence the cast.
    bool verified = gcry_sexp_build(&key, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                                    32, public_key) == 0 &&
                    gcry_sexp_build(&sig, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, signature, 32,
                                    signature + 32) == 0 &&
                    gcry_sexp_build(&data, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                                    static_cast<int>(length), message) == 0 &&
                    gcry_pk_verify(sig, data, key) == 0;
    // Expressions that were not built after an earlier failure are still null, which the release
    // call accepts.
    gcry_sexp_release(key);
    gcry_sexp_release(sig);
    gcry_sexp_release(data);
    return verified;
}

Blake2b512::Blake2b512() {
    if (!library_ready()) return;
    auto state = std::make_unique<State>();
    // On failure state_ stays null, which ready() reports.
    if (gcry_md_open(&state->hash, GCRY_MD_BLAKE2B_512, 0) != 0) return;
    state_ = std::move(state);
}
Blake2b512::~Blake2b512() = default;

void Blake2b512::update(const unsigned char* data, std::size_t length) {
    gcry_md_write(state_->hash, data, length);
}

PackageDigest Blake2b512::finish() {
    PackageDigest digest{};
    // The read also finalises the hash. Its result belongs to the handle, so it is copied out.
    std::memcpy(digest.data(), gcry_md_read(state_->hash, GCRY_MD_BLAKE2B_512), digest.size());
    return digest;
}

}  // namespace corvane::updater
