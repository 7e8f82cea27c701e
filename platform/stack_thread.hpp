#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace corvane::platform {

// Runs fn on a new thread with the given stack size and waits for it. The error is the
// system's reason when the thread could not be created.
std::expected<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> fn);

}  // namespace corvane::platform
