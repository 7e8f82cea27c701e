#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace corvane {

// One file of the UI build, keyed by its path from the build root with a leading "/".
struct AssetEntry {
    std::string_view path;
    std::string_view compressed;  // a brotli stream; zlib's deflate format in the Windows build
    std::size_t size;             // length once decompressed
};

// The UI build compiled into the program. Entries are sorted by path (bytewise), so a lookup is a
// binary search; nothing is read from disk at run time.
class AssetTable {
  public:
    constexpr AssetTable() = default;
    constexpr explicit AssetTable(std::span<const AssetEntry> sorted_entries) : entries_(sorted_entries) {}

    // The entry stored under exactly this path, or nullptr.
    const AssetEntry* find(std::string_view path) const;
    std::span<const AssetEntry> entries() const { return entries_; }

  private:
    std::span<const AssetEntry> entries_;
};

// The file's bytes; an error only if the stored stream is damaged.
std::expected<std::string, std::string> decompress(const AssetEntry& entry);

// The table of the UI build, defined by the source the asset packer generates.
const AssetTable& embedded_assets();

}  // namespace corvane
