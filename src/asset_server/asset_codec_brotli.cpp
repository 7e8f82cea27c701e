/*
 * Implements decompress with Brotli; a program can link only one definition of this function.
 */
#include <brotli/decode.h>

#include "src/asset_server/asset_table.hpp"

namespace corvane {

std::expected<std::string, std::string> decompress(const AssetEntry& entry) {
    std::string out(entry.size, '\0');
    // Goes in as the buffer's capacity and comes back as the bytes produced, so output shorter
    // than entry.size is also reported as damage.
    std::size_t written = out.size();
    auto result = BrotliDecoderDecompress(entry.compressed.size(),
                                          reinterpret_cast<const std::uint8_t*>(entry.compressed.data()),
                                          &written, reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || written != entry.size)
        return std::unexpected("damaged asset " + std::string(entry.path));
    return out;
}

}  // namespace corvane
