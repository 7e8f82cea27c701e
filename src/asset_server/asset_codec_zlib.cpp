/*
 * Implements decompress for zlib streams, under the same signature as any other codec, so only one
 * may be linked.
 */
#include <zlib.h>

#include "src/asset_server/asset_table.hpp"

namespace corvane {

std::expected<std::string, std::string> decompress(const AssetEntry& entry) {
    std::string out(entry.size, '\0');
    // In: room in the buffer; out: bytes produced. A stream that ends early therefore fails the
    // size check.
    uLongf written = static_cast<uLongf>(out.size());
    const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &written,
                                  reinterpret_cast<const Bytef*>(entry.compressed.data()),
                                  static_cast<uLong>(entry.compressed.size()));
    if (result != Z_OK || written != entry.size)
        return std::unexpected("damaged asset " + std::string(entry.path));
    return out;
}

}  // namespace corvane
