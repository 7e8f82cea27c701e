/*
 * Runs a function on a new POSIX thread with a stack of the requested size and blocks the caller
 * until it has finished.
 */
#include "platform/stack_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <memory>

namespace corvane::platform {

std::expected<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> fn) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A size below PTHREAD_STACK_MIN fails here with EINVAL, which is returned rather than set in
    // errno.
    if (int error = pthread_attr_setstacksize(&attributes, stack_bytes); error != 0) {
        pthread_attr_destroy(&attributes);
        return std::unexpected(std::string(std::strerror(error)));
    }
    // The thread only borrows this pointer; the join below outlasts its use.
    auto task = std::make_unique<std::function<void()>>(std::move(fn));
    pthread_t thread;
    const int error = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            (*static_cast<std::function<void()>*>(data))();
            return nullptr;
        },
        task.get());
    pthread_attr_destroy(&attributes);
    if (error != 0) return std::unexpected(std::string(std::strerror(error)));
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace corvane::platform
