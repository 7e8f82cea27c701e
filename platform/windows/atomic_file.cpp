/*
 * Replaces a file's content by writing a temporary file in the same folder, flushing it, and then
 * swapping it over the target. The swap starts only after the full content is written; a failure
 * once the temporary file exists tries to delete it and returns the system's reason.
 */
#include "platform/atomic_file.hpp"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/windows/win.hpp"

namespace corvane::platform {
namespace {

// The process id tells running processes apart and the counter tells calls apart, threads
// included.
std::wstring temporary_beside(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    return (path.parent_path() /
            (L"." + path.filename().wstring() + L"." + std::to_wstring(::GetCurrentProcessId()) + L"." +
             std::to_wstring(counter.fetch_add(1)) + L".tmp"))
        .wstring();
}

}  // namespace

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path,
                                                       std::string_view content) {
    const std::wstring temp = temporary_beside(path);
    auto fail = [&](DWORD error) -> std::expected<void, std::string> {
        ::DeleteFileW(temp.c_str());
        return std::unexpected(path.string() + ": " + win::error_text(error));
    };
    {
        win::Handle file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        // Returns without calling fail: CREATE_NEW refuses an existing name, and deleting here
        // could remove a file this call did not make.
        if (!file) return std::unexpected(win::narrow(temp) + ": " + win::last_error_text());
        std::string_view rest = content;
        while (!rest.empty()) {
            DWORD written = 0;
            // WriteFile takes a 32-bit count, so larger content goes in pieces of at most 1 GiB.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 30));
            if (!::WriteFile(file.get(), rest.data(), chunk, &written, nullptr)) {
                // The error is read before closing the handle can overwrite it, and the handle is
                // closed before fail because a file opened without sharing cannot be deleted
                // meanwhile.
                const DWORD error = ::GetLastError();
                file.reset();
                return fail(error);
            }
            rest.remove_prefix(written);
        }
        if (!::FlushFileBuffers(file.get())) {
            const DWORD error = ::GetLastError();
            file.reset();
            return fail(error);
        }
    }
    const std::wstring target = path.wstring();
    // ReplaceFileW keeps the target's identity and attributes; it needs the target to exist.
    if (::ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                       nullptr))
        return {};
    // Handles a target that does not exist yet, and is also tried after any other failure of
    // ReplaceFileW.
    if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return fail(::GetLastError());
}

}  // namespace corvane::platform
