#include "src/core_process/core_process.hpp"

#include "platform/text/utf8.hpp"

namespace corvane {

namespace {

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// On valid UTF-8: the start of the code point that ends at `end`, and its value.
std::pair<std::size_t, char32_t> last_code_point(std::string_view text, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    auto lead = static_cast<unsigned char>(text[start]);
    char32_t cp = lead < 0x80 ? lead : lead & (0x3F >> (end - start - 1));
    for (std::size_t k = start + 1; k < end; ++k) cp = (cp << 6) | (text[k] & 0x3F);
    return {start, cp};
}

std::size_t end_without_trailing_space(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        auto [start, cp] = last_code_point(text, end);
        if (!is_white_space(cp)) break;
        end = start;
    }
    return end;
}

// CSI sequences are ASCII, and no byte of a multi-byte character is, so bytes will do.
std::string strip_csi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t k = i + 2;
            while (k < text.size() && !(text[k] >= 0x40 && text[k] <= 0x7E)) ++k;
            i = k;  // the final character, or the end
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::optional<std::string> clean_core_line(std::string_view bytes) {
    auto decoded = text::lossy_utf8(bytes);
    decoded.resize(end_without_trailing_space(decoded));
    auto line = strip_csi(decoded);
    if (end_without_trailing_space(line) == 0) return std::nullopt;
    return line;
}

void append_core_line(CoreProcess& core, std::string line, std::optional<std::uint32_t> owner) {
    core.output_lines.with([&](auto& ring) {
        if (owner && ring.owner != owner) return;
        if (ring.value.size() >= core_output_line_limit) ring.value.pop_front();
        ring.value.push_back(std::move(line));
    });
}

void push_core_line(CoreProcess& core, std::string_view bytes) {
    if (auto line = clean_core_line(bytes)) append_core_line(core, std::move(*line));
}

}  // namespace corvane
