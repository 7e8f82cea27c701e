/*
 * Builds Windows command lines from separate arguments, quoting each so that the usual C runtime
 * parsing yields the same argument again. One function makes the full line with the program first;
 * the other keeps file and parameters apart and runs an installer package through msiexec.
 */
#include "platform/windows/command_line.hpp"

#include "platform/windows/win.hpp"

namespace corvane::platform {

std::wstring quote_windows_argument(std::wstring_view argument) {
    // An empty argument must be quoted or it would vanish from the line; backslashes alone need no
    // quotes.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            // Held back until the next character is known: one backslash before a quote becomes
            // three, while the one in C:\My Dir stays single.
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; elsewhere they are literal.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows: backslashes before it are doubled as well.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring windows_command_line(const std::filesystem::path& program, std::span<const std::string> args) {
    // A Windows file name cannot contain a double quote, so plain quotes suffice here.
    std::wstring line = L"\"" + program.wstring() + L"\"";
    for (const auto& arg : args) line += L" " + quote_windows_argument(win::widen(arg));
    return line;
}

ShellCommand installer_shell_command(const std::filesystem::path& installer, bool installer_package,
                                     std::span<const std::string> args) {
    ShellCommand command;
    if (installer_package) {
        command.file = L"msiexec.exe";
        command.parameters = L"/i " + quote_windows_argument(installer.wstring());
    } else {
        command.file = installer.wstring();
    }
    for (const auto& arg : args) {
        if (!command.parameters.empty()) command.parameters += L" ";
        command.parameters += quote_windows_argument(win::widen(arg));
    }
    return command;
}

}  // namespace corvane::platform
