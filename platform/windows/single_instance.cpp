/*
 * Lets one process per application identifier take in the command lines of later starts.
 * claim_first_instance() creates a named mutex; the process that made it also opens a hidden
 * window on a thread of its own, while one that finds the mutex taken gets a null pointer and can
 * call forward_to_first_instance(), which looks the window up by name and sends the message in
 * WM_COPYDATA. instance_payload() and read_instance_payload() are the two ends of its byte form.
 * Both processes must start from the same instance_place(), since every name derives from it.
 */
#include "platform/single_instance.hpp"

#include <fmt/format.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/windows/instance_payload.hpp"
#include "platform/windows/win.hpp"

namespace corvane::platform {
namespace {

struct InstanceNames {
    std::wstring mutex, window_class, window;
};

// Named after the application identifier, as every start of the same application forms them.
InstanceNames names_of(const std::filesystem::path& place) {
    const std::wstring id = place.wstring();
    return {id + L"-sim", id + L"-sic", id + L"-siw"};
}

// The answer to WM_COPYDATA of an instance that is ending (TRUE: taken, FALSE: refused).
constexpr LRESULT kEndingAnswer = 2;

// The text form parts its fields with '|' and has no escape for it, so one bar in the directory or
// an argument makes instance_payload() take the other encoding.
bool text_form_fits(const InstanceMessage& message) {
    if (message.cwd.find('|') != std::string::npos) return false;
    for (const auto& arg : message.args)
        if (arg.find('|') != std::string::npos) return false;
    return true;
}

// Holds the mutex and runs the hidden message window on a thread of its own, so a later start is
// taken in whatever the main thread is doing; on_message runs on that thread.
class MessageWindow final : public FirstInstance {
  public:
    MessageWindow(win::Handle mutex, InstanceNames names, std::function<void(InstanceMessage)> on_message)
        : mutex_(std::move(mutex)), names_(std::move(names)), on_message_(std::move(on_message)) {}

    // Returns once serve() has reported, so window_ is already written when the destructor reads
    // it. An empty text from the promise means success.
    std::expected<void, std::string> start() {
        std::promise<std::string> ready;
        auto created = ready.get_future();
        thread_ = std::thread([this, &ready] { serve(ready); });
        std::string error = created.get();
        if (error.empty()) return {};
        // serve() returns right after reporting an error. Joining here matters because destroying
        // a joinable std::thread ends the process.
        thread_.join();
        return std::unexpected(error);
    }

    ~MessageWindow() override {
        // Only the thread that created a window can destroy it, so the close is posted: WM_CLOSE
        // destroys the window, WM_DESTROY posts the quit message, the loop in serve() ends and the
        // join returns.
        if (window_) ::PostMessageW(window_, WM_CLOSE, 0, 0);
        if (thread_.joinable()) thread_.join();
    }

    void refuse_later_starts() override { ending_ = true; }

  private:
    // The window is created and pumped on the same thread, because Windows delivers a window's
    // messages to its creating thread. Each path must set ready, or start() would wait forever.
    void serve(std::promise<std::string>& ready) {
        const HINSTANCE module = ::GetModuleHandleW(nullptr);
        WNDCLASSEXW type{};
        type.cbSize = sizeof(type);
        type.lpfnWndProc = window_proc;
        type.hInstance = module;
        type.lpszClassName = names_.window_class.c_str();
        if (!::RegisterClassExW(&type) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            ready.set_value("cannot register the instance window class: " + win::last_error_text());
            return;
        }
        // A hidden tool window that never takes activation: found by a later start, never shown.
        window_ =
            ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, names_.window_class.c_str(),
                              names_.window.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, module, this);
        if (!window_) {
            ready.set_value("cannot create the instance window: " + win::last_error_text());
            ::UnregisterClassW(names_.window_class.c_str(), module);
            return;
        }
        ready.set_value({});
        MSG message;
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::UnregisterClassW(names_.window_class.c_str(), module);
    }

    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        // The pointer given to CreateWindowExW arrives here and is kept in the window for later
        // messages; one that comes earlier finds self null.
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<MessageWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        switch (message) {
            case WM_COPYDATA: {
                const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
                if (!self || !data || data->dwData != kInstanceDataTag) break;
                if (data->cbData > kMaxInstanceFrame || (data->cbData && !data->lpData)) return FALSE;
                auto received = read_instance_payload(
                    {static_cast<const char*>(data->lpData), static_cast<std::size_t>(data->cbData)});
                if (!received) return FALSE;
                // Checked after decoding, so unreadable data gets FALSE even while the instance is
                // ending.
                if (self->ending_) return kEndingAnswer;
                // The sender stays blocked until this returns, so a slow callback uses up the
                // sender's timeout.
                self->on_message_(std::move(*received));
                return TRUE;
            }
            case WM_CLOSE:
                ::DestroyWindow(window);
                return 0;
            case WM_DESTROY:
                ::PostQuitMessage(0);
                return 0;
        }
        return ::DefWindowProcW(window, message, wparam, lparam);
    }

    // Declared first and so destroyed last: the name stays taken until the window thread has been
    // joined.
    win::Handle mutex_;
    InstanceNames names_;
    std::function<void(InstanceMessage)> on_message_;
    std::thread thread_;
    HWND window_ = nullptr;
    std::atomic<bool> ending_{false};
};

}  // namespace

// In text form, directory "C:\w" with arguments "app" and "x" becomes "C:\w|app|x" and a closing
// zero byte, 11 bytes in all.
std::string instance_payload(const InstanceMessage& message) {
    if (!text_form_fits(message)) return encode_instance_message(message);
    std::string text = message.cwd;
    for (const auto& arg : message.args) text += "|" + arg;
    text.push_back('\0');
    return text;
}

std::optional<InstanceMessage> read_instance_payload(std::string_view data) {
    // A leading zero byte marks the encoded form, whose first four bytes are skipped. An empty
    // directory without arguments gives a lone zero byte in text form, too short for this test,
    // and is read as text.
    if (data.size() >= 4 && data.front() == '\0') return decode_instance_message(data.substr(4));
    const auto end = data.find('\0');
    std::string_view text = data.substr(0, end);
    InstanceMessage message;
    bool first = true;
    // "a|b||c" gives directory "a" and arguments "b", "" and "c". Empty text gives an empty
    // directory and no arguments.
    for (;;) {
        const auto bar = text.find('|');
        std::string piece(text.substr(0, bar));
        if (first)
            message.cwd = std::move(piece);
        else
            message.args.push_back(std::move(piece));
        first = false;
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    return message;
}

std::expected<std::filesystem::path, std::string> instance_place(std::string_view identifier) {
    if (identifier.empty()) return std::unexpected(std::string("the application has no identifier"));
    return std::filesystem::path(win::widen(identifier));
}

// A null pointer in a successful result means that another holder of the mutex exists. The unnamed
// duration is not used, as nothing here waits for the name to become free.
std::expected<std::unique_ptr<FirstInstance>, std::string> claim_first_instance(
    const std::filesystem::path& place, std::function<void(InstanceMessage)> on_message,
    std::chrono::milliseconds) {
    auto names = names_of(place);
    win::Handle mutex(::CreateMutexW(nullptr, TRUE, names.mutex.c_str()));
    if (!mutex) return std::unexpected("cannot create the instance mutex: " + win::last_error_text());
    // CreateMutexW returns a valid handle for an existing name too; only the last error tells the
    // cases apart, so it is read before another call can change it.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) return std::unique_ptr<FirstInstance>();
    auto window = std::make_unique<MessageWindow>(std::move(mutex), std::move(names), std::move(on_message));
    if (auto started = window->start(); !started) return std::unexpected(started.error());
    return std::unique_ptr<FirstInstance>(std::move(window));
}

std::expected<void, ForwardFailure> forward_to_first_instance(const std::filesystem::path& place,
                                                              const InstanceMessage& message,
                                                              std::chrono::milliseconds timeout) {
    using Kind = ForwardFailure::Kind;
    auto failure = [](Kind kind, std::string text) {
        return std::unexpected(ForwardFailure{kind, std::move(text)});
    };
    const auto names = names_of(place);
    const std::string payload = instance_payload(message);
    if (payload.size() > kMaxInstanceFrame) return failure(Kind::failed, "the arguments are too long");
    // The first instance creates its mutex before its window, so a start in between is told to try again.
    HWND window = ::FindWindowW(names.window_class.c_str(), names.window.c_str());
    if (!window) return failure(Kind::busy, "cannot reach the first instance: its window was not found");
    COPYDATASTRUCT data{kInstanceDataTag, static_cast<DWORD>(payload.size()),
                        const_cast<char*>(payload.data())};
    // Two zeros are told apart below: a zero return of SendMessageTimeoutW means the send failed
    // or timed out, a zero answer means the window procedure refused the data.
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, static_cast<UINT>(timeout.count()), &answer))
        return failure(Kind::failed, "cannot reach the first instance: " + win::last_error_text());
    if (answer == static_cast<DWORD_PTR>(kEndingAnswer))
        return failure(Kind::busy, "the first instance is ending");
    if (!answer) return failure(Kind::failed, "the first instance refused the arguments");
    return {};
}

}  // namespace corvane::platform
