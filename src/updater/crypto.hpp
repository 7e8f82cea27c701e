#pragma once
// The primitives the signature check needs, from the system's crypto library: libsodium on Linux,
// libgcrypt (Debian's build for mingw-w64) on Windows, where no system facility offers Ed25519.

#include <array>
#include <cstddef>
#include <expected>
#include <memory>
#include <string_view>
#include <vector>

namespace corvane::updater {

using PackageDigest = std::array<unsigned char, 64>;  // BLAKE2b-512

// Standard base64 with padding; the error is the offset where decoding stopped.
std::expected<std::vector<unsigned char>, std::size_t> decode_base64(std::string_view text);

// False also when the library cannot be initialised.
bool ed25519_verify(const unsigned char signature[64], const unsigned char* message, std::size_t length,
                    const unsigned char public_key[32]);

// BLAKE2b-512, fed piece by piece.
class Blake2b512 {
  public:
    Blake2b512();
    ~Blake2b512();
    Blake2b512(const Blake2b512&) = delete;
    Blake2b512& operator=(const Blake2b512&) = delete;
    // False when the library cannot be initialised; nothing else may be called then.
    bool ready() const { return state_ != nullptr; }
    void update(const unsigned char* data, std::size_t length);
    PackageDigest finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace corvane::updater
