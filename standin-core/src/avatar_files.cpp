/*
 * Draws small PNG pictures in memory and serves them for stored avatar variants. The picture's raw
 * rows go through the stored-block zlib wrapper, and each part is then framed as a PNG chunk with
 * its length and checksum. The request handler looks the variant up in the store first and draws
 * its picture anew on a hit, so no image bytes are kept.
 */
#include "avatar_files.hpp"

#include <array>

#include "api_util.hpp"

namespace standin {
namespace {

// Table-driven CRC-32 in its reflected form, the checksum PNG asks for. The table is built once,
// on the first call, and shared by later ones.
std::uint32_t crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Writes the most significant byte first, the order that PNG fields and the Adler-32 trailer of
// zlib both use.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

// The length field counts the data alone, while the checksum covers type and data together;
// readers reject a chunk that mixes these up.
void chunk(std::string& out, std::string_view type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type);
    body += data;
    out += body;
    put32(out, crc32(body));
}

// A zlib stream of stored (uncompressed) deflate blocks: the pictures are small and need no compressor.
std::string zlib_stored(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t at = 0;
    // The body runs once even for empty input, because a deflate stream needs a final block.
    do {
        // A stored block's length field has 16 bits, hence at most 65535 bytes a block. A 192 by
        // 64 picture has 64 * (1 + 3 * 192) = 36928 raw bytes and fits in one.
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        // The length goes out low byte first, followed by its ones' complement, which decoders
        // compare with it.
        out += static_cast<char>(n & 0xff);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xff);
        out += static_cast<char>((~n >> 8) & 0xff);
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, which closes the zlib stream.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
    return out;
}

}  // namespace

std::string banded_png(int width, int height, std::uint32_t left, std::uint32_t centre, std::uint32_t right) {
    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * width));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // filter: none
        for (int x = 0; x < width; ++x) {
            // Multiplying instead of dividing avoids rounding: with width 192, x = 63 gives 189 <
            // 192 and is left, x = 64 gives 192 and is centre, x = 128 is right.
            std::uint32_t rgb = x * 3 < width ? left : x * 3 < 2 * width ? centre : right;
            raw += static_cast<char>(rgb >> 16);
            raw += static_cast<char>((rgb >> 8) & 0xff);
            raw += static_cast<char>(rgb & 0xff);
        }
    }
    std::string ihdr;
    put32(ihdr, static_cast<std::uint32_t>(width));
    put32(ihdr, static_cast<std::uint32_t>(height));
    // The explicit length 5 is needed, as the zero bytes would otherwise end the string early.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", zlib_stored(raw));
    chunk(png, "IEND", "");
    return png;
}

std::string avatar_file_url(const std::string& corvane, const std::string& file) {
    // Names hold only letters, digits, blanks and dashes.
    std::string name;
    for (char c : corvane) name += c == ' ' ? std::string("%20") : std::string(1, c);
    return std::string(kAvatarFilesPrefix) + name + "/" + file;
}

Response avatar_file(Ctx& ctx, const Req& req) {
    if (req.segments.size() != 3) fail(404, "Not Found");
    const std::string& name = req.segments[1];
    const std::string& file = req.segments[2];
    const json& all = ctx.store["avatar_variants"];
    if (all.contains(name))
        for (const auto& variant : all[name])
            if (variant.value("file_name", "") == file) {
                // The variant number picks the centre colour, so that two variants differ.
                int n = std::atoi(file.c_str() + std::min<size_t>(file.size(), 8));
                Response r;
                r.body = banded_png(192, 64, 0xd03030, n % 2 ? 0x30a040 : 0x3060d0, 0xe0c020);
                r.content_type = "image/png";
                return r;
            }
    fail(404, "Avatar file '" + file + "' not found");
}

}  // namespace standin
