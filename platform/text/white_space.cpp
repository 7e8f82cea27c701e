/*
 * Trims Unicode white space from UTF-8 text by decoding one code point at a time from either end.
 * Results are views into the caller's bytes, so they last only as long as that storage.
 */
#include "platform/text/white_space.hpp"

#include <utility>

namespace corvane::text {
namespace {

// The code point that starts at text[i] (valid UTF-8) and its length.
std::pair<char32_t, std::size_t> code_point_at(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) code = (code << 6) | (text[i + k] & 0x3F);
    return {code, length};
}

}  // namespace

std::string_view trim_white_space_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        // Steps back over continuation bytes to the lead: for 61 E3 80 80, start goes from 3 to 1,
        // U+3000 is recognised and end becomes 1.
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        if (!is_white_space(code_point_at(text, start).first)) break;
        end = start;
    }
    return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size()) {
        const auto [code, length] = code_point_at(text, first);
        if (!is_white_space(code)) break;
        first += length;
    }
    // Text of white space alone leaves first at text.size(), which substr accepts, giving an empty
    // view.
    return trim_white_space_end(text.substr(first));
}

}  // namespace corvane::text
