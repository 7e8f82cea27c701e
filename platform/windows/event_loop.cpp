#include "platform/event_loop.hpp"

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/windows/win.hpp"

namespace corvane::platform {
namespace {

constexpr UINT kRunPosted = WM_APP + 1;

// Posted work goes to a message-only window of the main thread rather than to the thread's own
// queue, so it still runs while a modal loop (a dialog, a window being moved) owns the thread.
struct MainLoop {
    std::mutex mutex;
    std::deque<std::function<void()>> posted;
    HWND window = nullptr;
    std::atomic<DWORD> thread{0};
};

MainLoop& main_loop() {
    static MainLoop loop;
    return loop;
}

void run_posted() {
    auto& loop = main_loop();
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(loop.mutex);
            if (loop.posted.empty()) return;
            fn = std::move(loop.posted.front());
            loop.posted.pop_front();
        }
        fn();
    }
}

LRESULT CALLBACK posted_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunPosted) {
        run_posted();
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

bool init_event_loop(std::string& error) {
    auto& loop = main_loop();
    if (loop.window) return true;
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = posted_window_proc;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.lpszClassName = L"CorvaneMainLoop";
    if (!::RegisterClassExW(&type) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        error = win::last_error_text();
        return false;
    }
    loop.window = ::CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    type.hInstance, nullptr);
    if (!loop.window) {
        error = win::last_error_text();
        return false;
    }
    loop.thread = ::GetCurrentThreadId();
    return true;
}

bool on_main_thread() {
    const DWORD main = main_loop().thread.load();
    return main != 0 && main == ::GetCurrentThreadId();
}

void run_event_loop() {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void on_end_request(std::function<void()> fn) {
    static std::function<void()> request;
    request = std::move(fn);
    // Ctrl+C, a closed console, a logoff or a shutdown. The system ends the process once the handler
    // returns, so it waits there while the normal exit runs (the system's own time-out still holds).
    ::SetConsoleCtrlHandler(
        [](DWORD) -> BOOL {
            if (!request || !main_loop().window) return FALSE;
            post_to_main(request);
            ::Sleep(INFINITE);
            return TRUE;
        },
        TRUE);
}

void quit_event_loop() {
    auto& loop = main_loop();
    if (::GetCurrentThreadId() == loop.thread)
        ::PostQuitMessage(0);
    else
        ::PostThreadMessageW(loop.thread, WM_QUIT, 0, 0);
}

void post_to_main(std::function<void()> fn) {
    auto& loop = main_loop();
    {
        std::lock_guard lock(loop.mutex);
        loop.posted.push_back(std::move(fn));
    }
    ::PostMessageW(loop.window, kRunPosted, 0, 0);
}

}  // namespace corvane::platform
