#include "platform/url_scheme.hpp"

#include <fmt/format.h>

#include "platform/windows/win.hpp"

namespace corvane::platform {
namespace {

// Sets the value (the default value when name is empty) of HKCU\Software\Classes\<path>, creating
// the key and its parents.
std::expected<void, std::string> set_class_value(const std::wstring& path, const wchar_t* name,
                                                 const std::wstring& value) {
    const std::wstring key_path = L"Software\\Classes\\" + path;
    HKEY key = nullptr;
    LSTATUS status = ::RegCreateKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, nullptr,
                                       REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return std::unexpected(fmt::format("HKEY_CURRENT_USER\\{}: {}", win::narrow(key_path),
                                           win::error_text(static_cast<DWORD>(status))));
    status = ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return std::unexpected(fmt::format("HKEY_CURRENT_USER\\{}: {}", win::narrow(key_path),
                                           win::error_text(static_cast<DWORD>(status))));
    return {};
}

}  // namespace

// The current user's classes: opening a URL of the scheme starts the executable with the URL as
// its one argument. The Linux folders of the registration are not used here.
std::expected<void, std::string> register_url_scheme(const SchemeRegistration& where,
                                                     std::string_view scheme) {
    const std::wstring name = win::widen(scheme);
    const std::wstring executable = where.executable.wstring();
    const std::pair<std::wstring, std::pair<const wchar_t*, std::wstring>> values[] = {
        {name, {nullptr, L"URL:" + name + L" protocol"}},
        {name, {L"URL Protocol", L""}},
        {name + L"\\DefaultIcon", {nullptr, executable + L",0"}},
        {name + L"\\shell\\open\\command", {nullptr, L"\"" + executable + L"\" \"%1\""}},
    };
    for (const auto& [path, value] : values)
        if (auto set = set_class_value(path, value.first, value.second); !set) return set;
    return {};
}

}  // namespace corvane::platform
