#pragma once

#include <span>

namespace corvane::platform {

// Fills bytes from the system's cryptographic random source; it does not fail once the system runs.
void fill_random(std::span<unsigned char> bytes);

}  // namespace corvane::platform
