#include "platform/uri_launcher.hpp"

#include <cstdint>

#include "platform/windows/win.hpp"

namespace corvane::platform {

std::expected<void, std::string> launch_default_for_uri(const std::string& uri) {
    const std::wstring address = win::widen(uri);
    const auto result = reinterpret_cast<std::intptr_t>(
        ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Values above 32 mean success; the lower ones are error codes of their own, most of them
    // system error codes.
    if (result > 32) return {};
    if (result == SE_ERR_NOASSOC)
        return std::unexpected(std::string("no program is registered for the address"));
    return std::unexpected(win::error_text(result == 0 ? ERROR_OUTOFMEMORY : static_cast<DWORD>(result)));
}

}  // namespace corvane::platform
