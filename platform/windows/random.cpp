/*
 * Fills the buffer from the system's preferred random generator, retrying until that succeeds, so
 * callers get no error to handle.
 */
#include "platform/random.hpp"

#include "platform/windows/win.hpp"

namespace corvane::platform {

void fill_random(std::span<unsigned char> bytes) {
    while (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                             BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    }
}

}  // namespace corvane::platform
