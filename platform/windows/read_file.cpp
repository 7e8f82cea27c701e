/*
 * Reads a whole file in pieces of up to 16 KiB. A missing file or folder gives an empty optional;
 * other failures give an error text that starts with the path.
 */
#include "platform/read_file.hpp"

#include "platform/windows/win.hpp"

namespace corvane::platform {

std::expected<std::optional<std::string>, std::string> read_file(const std::filesystem::path& path) {
    auto failed = [&](DWORD error) { return std::unexpected(path.string() + ": " + win::error_text(error)); };
    // Full sharing, so a file others hold open for writing can still be read if they share it too.
    win::Handle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::optional<std::string>();
        return failed(error);
    }
    std::string content;
    char buffer[16 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return failed(::GetLastError());
        // Zero bytes mark the end, so an empty file gives an empty string, not an empty optional.
        if (got == 0) return content;
        content.append(buffer, got);
    }
}

}  // namespace corvane::platform
