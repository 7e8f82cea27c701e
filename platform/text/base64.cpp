/*
 * Turns base64 text into bytes in one pass, collecting six bits per character and emitting a byte
 * whenever at least eight are held. Bad input ends decoding with an offset instead of partial
 * output.
 */
#include "platform/text/base64.hpp"

namespace corvane::text {
namespace {

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::expected<std::vector<unsigned char>, std::size_t> decode_base64(std::string_view text) {
    std::vector<unsigned char> out;
    unsigned bits = 0;
    int held = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '='; ++i) {
        const int value = base64_value(text[i]);
        if (value < 0) return std::unexpected(i);
        bits = (bits << 6) | static_cast<unsigned>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<unsigned char>((bits >> held) & 0xff));
        }
    }
    // Padding completes the last group of four, and leftover bits must be zero.
    const std::size_t padding = text.size() - i;
    // The text's size must be a multiple of four. "TQ==" gives 0x4D and leaves four zero bits;
    // "TR==" leaves 0001 and fails at offset 2.
    if (padding > 2 || (i + padding) % 4 != 0 || (bits & ((1u << held) - 1)) != 0) return std::unexpected(i);
    for (; i < text.size(); ++i)
        if (text[i] != '=') return std::unexpected(i);
    return out;
}

}  // namespace corvane::text
