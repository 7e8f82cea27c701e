/*
 * Runs a function to its end on a new thread whose stack size the caller chooses, blocking the
 * calling thread meanwhile.
 */
#include "platform/stack_thread.hpp"

#include <process.h>

#include <memory>

#include "platform/windows/win.hpp"

namespace corvane::platform {

std::expected<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> fn) {
    // The thread gets a bare pointer to this function object; the wait below keeps the object
    // alive until the thread is done with it.
    auto task = std::make_unique<std::function<void()>>(std::move(fn));
    // _beginthreadex rather than CreateThread, so the C runtime is set up for the thread.
    const auto thread = _beginthreadex(
        nullptr, static_cast<unsigned>(stack_bytes),
        [](void* data) -> unsigned {
            (*static_cast<std::function<void()>*>(data))();
            return 0;
        },
        task.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) return std::unexpected(win::error_text(static_cast<DWORD>(_doserrno)));
    win::Handle handle(reinterpret_cast<HANDLE>(thread));
    ::WaitForSingleObject(handle.get(), INFINITE);
    return {};
}

}  // namespace corvane::platform
