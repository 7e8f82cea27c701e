#include "platform/user_dirs.hpp"

#include "platform/windows/win.hpp"

namespace corvane::platform {
namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::filesystem::path> folder;
    if (SUCCEEDED(result) && path && *path) folder = std::filesystem::path(path);
    ::CoTaskMemFree(path);
    return folder;
}

}  // namespace

// Settings the user carries between machines (the update channel, the window state) roam; the web
// view's site data and caches stay on this machine.
std::optional<std::filesystem::path> config_home() {
    return known_folder(FOLDERID_RoamingAppData);
}
std::optional<std::filesystem::path> data_home() {
    return known_folder(FOLDERID_LocalAppData);
}
std::optional<std::filesystem::path> cache_home() {
    return known_folder(FOLDERID_LocalAppData);
}

// Windows has no per-session runtime folder; nothing here asks for one.
std::optional<std::filesystem::path> runtime_dir() {
    return std::nullopt;
}

std::optional<std::filesystem::path> current_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::nullopt;
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path);
        }
        path.resize(path.size() * 2);
    }
}

std::vector<std::string> start_arguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; wide && i < count; ++i) args.push_back(win::narrow(wide[i]));
    if (wide) ::LocalFree(wide);
    return args;
}

}  // namespace corvane::platform
