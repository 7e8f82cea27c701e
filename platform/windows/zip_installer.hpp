#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace corvane::platform {

struct ZipInstaller {
    std::string name;   // the entry's file name, without any folder
    std::string bytes;  // its content, checked against the archive's checksum
};

// The first program or Windows Installer package (by its ".exe" or ".msi" name) in a ZIP archive:
// stored or deflated, neither encrypted nor ZIP64.
std::expected<ZipInstaller, std::string> installer_from_zip(std::string_view archive);

}  // namespace corvane::platform
