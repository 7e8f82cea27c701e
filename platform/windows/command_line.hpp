#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace corvane::platform {

// One argument as the C runtime and CommandLineToArgvW read it back: quoted when empty or when it
// holds blanks or quotes, with backslashes doubled only where they precede a quote.
std::wstring quote_windows_argument(std::wstring_view argument);

// The command line CreateProcessW is given: the program in quotes (a path holds no quote), then
// each argument quoted as above. No shell ever reads it.
std::wstring windows_command_line(const std::filesystem::path& program, std::span<const std::string> args);

// What the shell is asked to open for an installer: a program with its arguments, or msiexec.exe
// installing the package ("/i" and the package), followed by the arguments.
struct ShellCommand {
    std::wstring file;
    std::wstring parameters;
    bool operator==(const ShellCommand&) const = default;
};
ShellCommand installer_shell_command(const std::filesystem::path& installer, bool installer_package,
                                     std::span<const std::string> args);

}  // namespace corvane::platform
