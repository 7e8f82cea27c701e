#pragma once
// Starting a verified update package: the kinds this system runs and the start itself.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvane::platform {

// The key of this system's entry under a release manifest's "platforms".
std::string_view update_platform_key();

enum class InstallerKind {
    executable,         // a native program: ELF here on Linux, a PE ("MZ") program on Windows
    script,             // Linux: a "#!" script
    installer_package,  // Windows: a Windows Installer package, run through msiexec.exe
    zip,                // Windows: a ZIP archive holding the executable or package
};

// The kind the package's first bytes show, or nothing for a package this system does not run.
std::optional<InstallerKind> installer_kind(std::string_view bytes);

struct WrittenInstaller {
    std::filesystem::path file;
    InstallerKind kind;  // never zip: an archive is written as what it holds
};

// Writes the package into a fresh folder under base (the temporary folder when empty) that only
// this user may enter. Nothing is written for a package of no known kind.
std::expected<WrittenInstaller, std::string> write_installer(std::string_view bytes,
                                                             const std::filesystem::path& base);

// Starts the written installer with args, apart from this process so that it outlives it, and
// inheriting none of its handles or descriptors.
std::expected<void, std::string> start_installer(const WrittenInstaller& installer,
                                                 std::span<const std::string> args);

}  // namespace corvane::platform
