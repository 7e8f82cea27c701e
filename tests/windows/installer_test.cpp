/*
 * Follows an update package from its first bytes to a running installer: the bytes decide the
 * kind, a ZIP gives up the installer inside it, and the result is written to a folder of its own
 * and started with the packaged arguments. The archives are built in memory by make_zip, so a case
 * can be stored, deflated, empty or damaged as needed. The start tests use the bytes of a test
 * child as the installer and read back the file in which it records its arguments. The child
 * learns its mode and that file from environment variables, which must be set before it is
 * started.
 */
#include "platform/installer.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "platform/windows/command_line.hpp"
#include "platform/windows/win.hpp"
#include "platform/windows/zip_installer.hpp"
#include "tests/windows/support.hpp"

namespace corvane::platform {
namespace {

// The expected command lines and the expected record below spell these out again in the same
// order, so they have to change together.
const std::vector<std::string> kArgs = {"/SILENT", "/NORESTART", "/FORCECLOSEAPPLICATIONS", "/RELAUNCH=1"};

// Binary mode keeps every byte of an executable as it is. A file that does not exist yet reads as
// an empty string, so the record can be polled before the child has written it.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the lowest byte first and drops whatever lies above the given width: 0x04034b50 in four
// bytes becomes 50 4b 03 04, which is "PK\x03\x04".
void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

struct Entry {
    std::string name;
    std::string bytes;
    bool deflate = false;
};

// A ZIP archive as common tools write it: local headers, then the central directory.
std::string make_zip(const std::vector<Entry>& entries) {
    // The two parts grow side by side, because each directory record needs the offset of its local
    // header, and the directory itself must follow all the data.
    std::string out, directory;
    for (const auto& entry : entries) {
        // Without deflate this plain copy is what goes into the archive, so both size fields come
        // out equal.
        std::string stored = entry.bytes;
        if (entry.deflate) {
            z_stream stream{};
            // Negative window bits give a raw deflate stream without the zlib header and checksum,
            // which is the form a ZIP entry holds.
            deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            // deflateBound gives room for the worst case, so one call with Z_FINISH completes the
            // stream; the string is then cut to the bytes really written.
            stored.resize(deflateBound(&stream, entry.bytes.size()));
            // zlib declares next_in without const but does not write through it.
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.bytes.data()));
            stream.avail_in = static_cast<uInt>(entry.bytes.size());
            stream.next_out = reinterpret_cast<Bytef*>(stored.data());
            stream.avail_out = static_cast<uInt>(stored.size());
            deflate(&stream, Z_FINISH);
            stored.resize(stream.total_out);
            deflateEnd(&stream);
        }
        // The checksum covers the unpacked bytes, not the deflated ones.
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()), entry.bytes.size());
        // Taken before the local header is appended, so it is the position of that header and not
        // of the data.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        // The fields that a local header and a directory record share, in the same order. The
        // directory record has one field before them and several after.
        auto common = [&](std::string& to) {
            put_le(to, 20, 2);                     // version needed
            put_le(to, 0, 2);                      // flags
            put_le(to, entry.deflate ? 8 : 0, 2);  // method
            put_le(to, 0, 4);                      // time and date
            put_le(to, crc, 4);
            put_le(to, static_cast<std::uint32_t>(stored.size()), 4);
            put_le(to, static_cast<std::uint32_t>(entry.bytes.size()), 4);
            put_le(to, static_cast<std::uint32_t>(entry.name.size()), 2);
            put_le(to, 0, 2);  // extra
        };
        put_le(out, 0x04034b50, 4);
        common(out);
        out += entry.name + stored;
        put_le(directory, 0x02014b50, 4);
        put_le(directory, 20, 2);  // version made by
        common(directory);
        put_le(directory, 0, 2);  // comment
        put_le(directory, 0, 2);  // disk
        put_le(directory, 0, 2);  // internal attributes
        put_le(directory, 0, 4);  // external attributes
        put_le(directory, offset, 4);
        directory += entry.name;
    }
    // Must be read before the directory is appended, as it is the position where the directory
    // starts.
    const auto directory_at = static_cast<std::uint32_t>(out.size());
    out += directory;
    put_le(out, 0x06054b50, 4);
    // Four zero bytes fill two fields of two bytes each, both disk numbers.
    put_le(out, 0, 4);
    // The count is written twice, for this disk and for the whole archive. With no entries only
    // this closing record of 22 bytes is left.
    put_le(out, static_cast<std::uint32_t>(entries.size()), 2);
    put_le(out, static_cast<std::uint32_t>(entries.size()), 2);
    put_le(out, static_cast<std::uint32_t>(directory.size()), 4);
    put_le(out, directory_at, 4);
    put_le(out, 0, 2);
    return out;
}

TEST(Installer, KnowsTheWindowsPackageKinds) {
    EXPECT_EQ(update_platform_key(), "windows-x86_64");
    const std::vector<std::pair<std::string, std::optional<InstallerKind>>> cases = {
        {"MZ\x90\x00", InstallerKind::executable},
        {"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1rest", InstallerKind::installer_package},
        {"PK\x03\x04rest", InstallerKind::zip},
        {"\x7f"
         "ELF",
         std::nullopt},
        {"#!/bin/sh", std::nullopt},
        {"PK\x05\x06", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [bytes, kind] : cases) EXPECT_EQ(installer_kind(bytes), kind) << bytes;
    auto refused = write_installer("#!/bin/sh\n", {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "invalid updater binary format");
}

TEST(Installer, ShellCommandOfEachKind) {
    EXPECT_EQ(installer_shell_command(LR"(C:\Temp\corvane-update-1\CorvaneIX-setup.exe)", false, kArgs),
              (ShellCommand{LR"(C:\Temp\corvane-update-1\CorvaneIX-setup.exe)",
                            L"/SILENT /NORESTART /FORCECLOSEAPPLICATIONS /RELAUNCH=1"}));
    // A package is not a program, so msiexec runs it. Its path sits inside the argument text and
    // needs quotes there because of the space in "A B"; the path of an executable is a field of
    // its own and stays bare.
    EXPECT_EQ(installer_shell_command(LR"(C:\Users\A B\Temp\x\CorvaneIX-setup.msi)", true, kArgs),
              (ShellCommand{L"msiexec.exe",
                            LR"(/i "C:\Users\A B\Temp\x\CorvaneIX-setup.msi" /SILENT /NORESTART )"
                            LR"(/FORCECLOSEAPPLICATIONS /RELAUNCH=1)"}));
    EXPECT_EQ(installer_shell_command(LR"(C:\x.exe)", false, {}), (ShellCommand{LR"(C:\x.exe)", L""}));
}

TEST(Installer, TakesTheFirstInstallerOutOfAZip) {
    // 70002 bytes do not fit a 16-bit length, so a size cut down to two bytes would show in the
    // comparison.
    const std::string program = "MZ" + std::string(70000, 'p');
    const std::string package = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + std::string(5000, 'm');
    struct Case {
        std::string name;
        std::vector<Entry> entries;
        std::string found_name;
        std::string found_bytes;
    };
    // The cases pin down that text files are passed over, the extension matches in either case,
    // and only the last part of the name is kept, with both slashes counting as separators.
    const std::vector<Case> cases = {
        {"stored", {{"CorvaneIX_3.2.16_x64-setup.exe", program}}, "CorvaneIX_3.2.16_x64-setup.exe", program},
        {"deflated, after a text file",
         {{"notes.txt", "hello", true}, {"CorvaneIX.MSI", package, true}},
         "CorvaneIX.MSI",
         package},
        {"in folders", {{"bundle/nsis/CorvaneIX-setup.exe", program, true}}, "CorvaneIX-setup.exe", program},
        {"a name that climbs out", {{"..\\..\\Windows\\evil.exe", program}}, "evil.exe", program},
    };
    for (const auto& c : cases) {
        auto found = installer_from_zip(make_zip(c.entries));
        ASSERT_TRUE(found) << c.name << ": " << found.error();
        EXPECT_EQ(found->name, c.found_name) << c.name;
        EXPECT_EQ(found->bytes, c.found_bytes) << c.name;
    }
}

TEST(Installer, RefusesADamagedOrEmptyZip) {
    const std::string zip = make_zip({{"CorvaneIX-setup.exe", "MZ" + std::string(1000, 'x'), true}});
    std::string flipped = zip;
    // The fixed part of a local header takes 30 bytes and the name 19, so the changed byte is at
    // 30 + 19 + 5 = 54.
    flipped[30 + std::string("CorvaneIX-setup.exe").size() + 5] ^= 0x55;  // inside the compressed data
    // A readable archive without an installer gets a different error from a damaged one. Cutting
    // 30 bytes removes the closing record of 22 and the last 8 bytes of the directory.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {make_zip({{"readme.txt", "no installer here"}}), "invalid updater binary format"},
        {make_zip({}), "invalid updater binary format"},
        {zip.substr(0, zip.size() - 30), "the update archive is damaged"},
        {flipped, "the update archive is damaged"},
        {"PK\x03\x04", "the update archive is damaged"},
    };
    for (const auto& [archive, error] : cases) {
        auto found = installer_from_zip(archive);
        ASSERT_FALSE(found) << error;
        EXPECT_TRUE(found.error().starts_with(error)) << found.error();
    }
}

// The fake installer is the test child: it records the arguments it was started with.
class InstallerStart : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(base); }
    void TearDown() override { std::filesystem::remove_all(base); }
    // The members are initialised in the order they are declared, before SetUp: record is built
    // from base, and the variable for the child from record.
    std::filesystem::path base = std::filesystem::temp_directory_path() / test::unique_name("updates");
    std::filesystem::path record = base / "record.txt";
    std::string fake = read_file(test::beside_tests(L"windows_test_child.exe"));
    test::ScopedEnv mode{"TEST_CHILD_MODE", "record"};
    test::ScopedEnv file{"TEST_RECORD_FILE", record.string()};

    // Writes the package, checks where and as what it landed, then starts it. The written file
    // must equal the fake in both uses, so for a ZIP this also proves that it was unpacked.
    void starts_with_the_packaged_arguments(const std::string& package, const std::string& file_name) {
        auto written = write_installer(package, base);
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(written->kind, InstallerKind::executable);
        EXPECT_EQ(written->file.filename(), file_name);
        EXPECT_TRUE(written->file.parent_path().filename().string().starts_with("corvane-update-"));
        EXPECT_EQ(written->file.parent_path().parent_path(), base);
        EXPECT_EQ(read_file(written->file), fake);
        ASSERT_TRUE(start_installer(*written, kArgs));
        // start_installer does not wait for the child to finish, so the record is polled until all
        // four lines are there.
        EXPECT_TRUE(test::wait_until([&] {
            return read_file(record) == "/SILENT\n/NORESTART\n/FORCECLOSEAPPLICATIONS\n/RELAUNCH=1\n";
        })) << read_file(record);
    }
};

TEST_F(InstallerStart, AnExecutableRunsWithThePackagedArguments) {
    starts_with_the_packaged_arguments(fake, "CorvaneIX-setup.exe");
    // Every install writes into a folder of its own.
    auto again = write_installer(fake, base);
    ASSERT_TRUE(again);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base), {}), 3);  // two folders, the record
}

TEST_F(InstallerStart, AZipRunsTheInstallerItHolds) {
    starts_with_the_packaged_arguments(make_zip({{"CorvaneIX_3.2.16_x64-setup.exe", fake, true}}),
                                       "CorvaneIX_3.2.16_x64-setup.exe");
}

}  // namespace
}  // namespace corvane::platform
