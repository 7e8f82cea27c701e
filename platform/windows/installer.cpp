/*
 * Puts downloaded installer bytes on disk and starts them. write_installer recognises the format
 * by its leading bytes, unpacks a zip to the installer inside, and writes the result into a newly
 * made folder that only the current user may enter. start_installer then takes the returned path
 * and kind and opens the file through the shell. Failures travel back as error texts.
 */
#include "platform/installer.hpp"

#include <cstdint>

#include "platform/windows/command_line.hpp"
#include "platform/windows/win.hpp"
#include "platform/windows/zip_installer.hpp"

namespace corvane::platform {
namespace {

// The default argument is evaluated at the call, so call this straight after the failing function,
// before anything else can replace the thread's last error.
std::unexpected<std::string> system_error(DWORD code = ::GetLastError()) {
    return std::unexpected(win::error_text(code));
}

// The current user's SID in its text form, for a folder only that user may enter.
std::expected<std::wstring, std::string> current_user_sid() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return system_error();
    win::Handle token(raw);
    // The first call only asks for the size. The SID pointer in the filled TOKEN_USER points into
    // the same buffer, which must therefore live until the SID has been converted.
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return system_error();
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return system_error();
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

// Makes a folder with a random name under base, or under the user's temporary folder when base is
// empty. CreateDirectoryW adds a single level, so base itself must exist.
std::expected<std::filesystem::path, std::string> private_folder(const std::filesystem::path& base) {
    std::filesystem::path root = base;
    if (root.empty()) {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        if (length == 0 || length > MAX_PATH) return system_error();
        root = std::filesystem::path(std::wstring(temp, length));
    }
    auto sid = current_user_sid();
    if (!sid) return std::unexpected(sid.error());
    // Protected from the parent's entries: this user alone, and what this user creates inside.
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + *sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                nullptr))
        return system_error();
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    std::uint64_t random = 0;
    std::expected<std::filesystem::path, std::string> made = std::unexpected(std::string());
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&random), sizeof(random),
                                              BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            // Leaves by break, not return, so that the descriptor is still freed after the loop.
            made = std::unexpected(std::string("no random numbers for the update folder"));
            break;
        }
        wchar_t name[40];
        // Sixteen hex digits with leading zeros: the value 0x2a gives
        // "corvane-update-000000000000002a". That is 31 characters and the NUL, within the 40 of
        // name.
        swprintf(name, 40, L"corvane-update-%016llx", static_cast<unsigned long long>(random));
        const auto folder = root / name;
        // Fails on a folder that already exists, so the one returned was created here, with the
        // permissions above.
        if (::CreateDirectoryW(folder.wstring().c_str(), &attributes)) {
            made = folder;
            break;
        }
        made = system_error();
        if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    ::LocalFree(descriptor);
    return made;
}

// CREATE_NEW refuses to overwrite, and a share mode of 0 keeps others from opening the file
// meanwhile. The handle closes on return, which must happen before the installer can be started.
std::expected<void, std::string> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    win::Handle file(::CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return system_error();
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile counts in 32 bits, so large data goes in pieces of at most 1 GiB: 3 GiB takes
        // at least three writes. The loop moves on by what was really written, so a short write is
        // continued.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!::WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) return system_error();
        bytes.remove_prefix(written);
    }
    if (!::FlushFileBuffers(file.get())) return system_error();
    return {};
}

}  // namespace

std::string_view update_platform_key() {
    return "windows-x86_64";
}

std::optional<InstallerKind> installer_kind(std::string_view bytes) {
    if (bytes.starts_with("MZ")) return InstallerKind::executable;
    // A Windows Installer package is a compound file.
    if (bytes.starts_with("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")) return InstallerKind::installer_package;
    // This is the header of a first entry; an archive without entries begins differently and is
    // not recognised.
    if (bytes.starts_with("PK\x03\x04")) return InstallerKind::zip;
    return std::nullopt;
}

std::expected<WrittenInstaller, std::string> write_installer(std::string_view bytes,
                                                             const std::filesystem::path& base) {
    auto kind = installer_kind(bytes);
    if (!kind) return std::unexpected(std::string("invalid updater binary format"));
    std::string name =
        *kind == InstallerKind::installer_package ? "CorvaneIX-setup.msi" : "CorvaneIX-setup.exe";
    // Declared outside the branch because bytes refers to its content until the file is written.
    ZipInstaller inner;
    if (*kind == InstallerKind::zip) {
        auto found = installer_from_zip(bytes);
        if (!found) return std::unexpected(found.error());
        inner = std::move(*found);
        kind = installer_kind(inner.bytes);
        // Only one level is unpacked: a zip within a zip is refused. The kind returned below is
        // thus never zip, and start_installer only has to tell a package from a program.
        if (!kind || *kind == InstallerKind::zip)
            return std::unexpected(std::string("invalid updater binary format"));
        bytes = inner.bytes;
        name = inner.name;
    }
    // The folder is made only once the format is accepted, so rejected bytes leave nothing on
    // disk.
    auto folder = private_folder(base);
    if (!folder) return std::unexpected(folder.error());
    const auto file = *folder / win::widen(name);
    if (auto written = write_new_file(file, bytes); !written) return std::unexpected(written.error());
    return WrittenInstaller{file, *kind};
}

std::expected<void, std::string> start_installer(const WrittenInstaller& installer,
                                                 std::span<const std::string> args) {
    const auto command =
        installer_shell_command(installer.file, installer.kind == InstallerKind::installer_package, args);
    const auto result = reinterpret_cast<std::intptr_t>(::ShellExecuteW(
        nullptr, L"open", command.file.c_str(), command.parameters.c_str(), nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success by a value above 32, and that only means started, not
    // finished. Lower values are read as system error codes, so 5 becomes the text for access
    // denied; 0 stands for lack of memory and is mapped by hand.
    if (result > 32) return {};
    return system_error(result == 0 ? ERROR_OUTOFMEMORY : static_cast<DWORD>(result));
}

}  // namespace corvane::platform
