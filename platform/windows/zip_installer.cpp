/*
 * Finds the first installer in an in-memory ZIP archive and returns its name and unpacked bytes.
 * It locates the end record from the back, follows it to the central directory, and walks the
 * entries there until a name qualifies. That entry's local header then leads to the data, which is
 * copied or inflated and compared with its CRC-32. Fields are read through a bounds-checked
 * reader, so a truncated archive ends in an error text instead of a read past the end.
 */
#include "platform/windows/zip_installer.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace corvane::platform {
namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
// The same cap as the package itself.
constexpr std::uint64_t kMaxEntryBytes = 512ull << 20;

// Reads a little-endian number of up to four bytes, highest byte first: 50 4b 03 04 becomes
// 0x04034b50. The position is compared with the size before subtracting, so the unsigned
// difference cannot wrap. Out of range gives nullopt, which never equals a signature, so callers
// can compare the result directly.
std::optional<std::uint32_t> read_le(std::string_view data, std::size_t at, int bytes) {
    if (at > data.size() || data.size() - at < static_cast<std::size_t>(bytes)) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    return value;
}

std::unexpected<std::string> damaged(std::string_view why) {
    return std::unexpected("the update archive is damaged: " + std::string(why));
}

// Needs at least one character before the extension: "a.exe" passes, while ".exe" alone does not.
// Case is ignored.
bool names_an_installer(std::string_view name) {
    if (name.size() < 5) return false;
    std::string extension(name.substr(name.size() - 4));
    std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".exe" || extension == ".msi";
}

std::expected<std::string, std::string> inflate_raw(std::string_view compressed, std::uint32_t size) {
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate data without a zlib header, which is how ZIP entries
    // are stored.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return damaged("cannot start decompressing");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = size;
    // One call is enough because the output buffer already has the full declared size. Data that
    // unpacks to more never reaches Z_STREAM_END, and data that unpacks to less fails the
    // total_out comparison.
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    if (!whole) return damaged("an entry does not decompress to its size");
    return out;
}

}  // namespace

std::expected<ZipInstaller, std::string> installer_from_zip(std::string_view archive) {
    // The end record sits in the last 22 bytes plus a comment of at most 65535.
    std::optional<std::size_t> end;
    // The scan runs backwards from the last place where a 22-byte record fits, so with no comment
    // the first probe hits. An archive shorter than 22 bytes is probed at 0 only. The break at 0
    // must come before the decrement, as the index is unsigned.
    for (std::size_t at = archive.size() >= 22 ? archive.size() - 22 : 0;; --at) {
        if (read_le(archive, at, 4) == kEndOfDirectory) {
            end = at;
            break;
        }
        if (at == 0 || archive.size() - at > 22 + 65535) break;
    }
    if (!end) return damaged("no end of the central directory");
    const auto count = read_le(archive, *end + 10, 2);
    const auto directory = read_le(archive, *end + 16, 4);
    if (!count || !directory) return damaged("a short end record");

    std::size_t at = *directory;
    for (std::uint32_t i = 0; i < *count; ++i) {
        if (read_le(archive, at, 4) != kCentralHeader) return damaged("a broken central directory");
        const auto flags = read_le(archive, at + 8, 2), method = read_le(archive, at + 10, 2);
        const auto crc = read_le(archive, at + 16, 4), packed = read_le(archive, at + 20, 4),
                   size = read_le(archive, at + 24, 4);
        const auto name_length = read_le(archive, at + 28, 2), extra = read_le(archive, at + 30, 2),
                   comment = read_le(archive, at + 32, 2), local = read_le(archive, at + 42, 4);
        if (!flags || !method || !crc || !packed || !size || !name_length || !extra || !comment || !local)
            return damaged("a short directory entry");
        // Clamping the start keeps substr from throwing when the directory is cut off; the name
        // then comes out short or empty.
        const std::string_view path = archive.substr(std::min(archive.size(), at + 46), *name_length);
        // Advances before any entry is skipped, so the loop always moves to the next header. With
        // a 9-byte name and neither extra field nor comment, the step is 46 + 9 = 55.
        at += 46 + *name_length + *extra + *comment;
        // Only the file name counts, so no entry can place anything outside the update's folder.
        const std::string_view name = path.substr(
            path.find_last_of("/\\") == std::string_view::npos ? 0 : path.find_last_of("/\\") + 1);
        // On Windows a colon marks a drive or an alternate stream, so such a name is passed over
        // and the search goes on. Once a name is accepted, any problem with that entry ends the
        // search with an error.
        if (!names_an_installer(name) || name.find(':') != std::string_view::npos) continue;
        if (*flags & 1) return damaged("the installer is encrypted");
        // Checked before unpacking, because inflate_raw allocates the declared size up front. A
        // packed size of 0xffffffff is the ZIP64 marker for a size kept elsewhere.
        if (*size > kMaxEntryBytes || *packed == 0xffffffff) return damaged("the installer is too large");

        if (read_le(archive, *local, 4) != kLocalHeader) return damaged("a broken entry header");
        const auto local_name = read_le(archive, *local + 26, 2),
                   local_extra = read_le(archive, *local + 28, 2);
        if (!local_name || !local_extra) return damaged("a short entry header");
        // The local header has its own name and extra lengths, which may differ from the
        // directory's, so the data offset must use these. A header at 0 with a 9-byte name and no
        // extra field puts the data at 39.
        const std::size_t data = *local + 30 + *local_name + *local_extra;
        if (data > archive.size() || archive.size() - data < *packed) return damaged("a cut entry");
        const std::string_view stored = archive.substr(data, *packed);

        std::string bytes;
        if (*method == 0) {
            if (*packed != *size) return damaged("a stored entry of two sizes");
            bytes.assign(stored);
        } else if (*method == 8) {
            auto inflated = inflate_raw(stored, *size);
            if (!inflated) return std::unexpected(inflated.error());
            bytes = std::move(*inflated);
        } else {
            return damaged("the installer is compressed in an unknown way");
        }
        // The checksum covers the unpacked bytes and is compared with the directory's value, for
        // stored and deflated entries alike.
        const auto actual =
            crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        if (actual != *crc) return damaged("the installer does not match its checksum");
        return ZipInstaller{std::string(name), std::move(bytes)};
    }
    // Reached when the directory is readable but empty, or when no entry in it has an acceptable
    // name.
    return std::unexpected(std::string("invalid updater binary format"));
}

}  // namespace corvane::platform
