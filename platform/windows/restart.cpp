/*
 * Starts the current executable again with the caller's arguments and ends this process. It
 * returns only on failure, with the error text.
 */
#include "platform/restart.hpp"

#include <cstdio>
#include <span>

#include "platform/user_dirs.hpp"
#include "platform/windows/command_line.hpp"
#include "platform/windows/win.hpp"

namespace corvane::platform {

std::string restart_current_process(const std::vector<std::string>& args) {
    // ExitProcess does not flush stdio buffers, so pending output is written here.
    std::fflush(nullptr);
    const auto executable = current_executable();
    if (!executable) return win::last_error_text();
    // The first argument is the old program name, which windows_command_line supplies itself:
    // {"app", "--x"} passes on just "--x". An empty list has no first element to skip.
    std::wstring command_line = windows_command_line(
        *executable, args.empty() ? std::span<const std::string>() : std::span(args).subspan(1));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(executable->wstring().c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                          nullptr, nullptr, &startup, &info))
        return win::last_error_text();
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    ::ExitProcess(0);
}

}  // namespace corvane::platform
