#pragma once
// Small pieces every Windows file of the platform layer uses: owned handles, UTF-8 and UTF-16
// conversions, and the system's text for an error code.

#include <windows.h>
// The other system headers need windows.h before them.
#include <bcrypt.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <string_view>
#include <utility>

namespace corvane::platform::win {

// An owned kernel handle, closed when dropped; null and INVALID_HANDLE_VALUE hold none.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    ~Handle() { reset(); }
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() { return std::exchange(handle_, nullptr); }
    void reset(HANDLE handle = nullptr) {
        if (*this) ::CloseHandle(handle_);
        handle_ = handle;
    }

  private:
    HANDLE handle_ = nullptr;
};

// Invalid UTF-8 becomes U+FFFD, as the system's own conversion does.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's message for the error code, without its trailing line end.
std::string error_text(DWORD code);
inline std::string last_error_text() {
    return error_text(::GetLastError());
}

}  // namespace corvane::platform::win
