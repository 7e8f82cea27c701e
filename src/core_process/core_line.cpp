#include "src/core_process/core_process.hpp"

namespace corvane {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

void append_code_point(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Each maximal ill-formed subsequence becomes one U+FFFD.
std::string decode_utf8_lossy(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        auto byte = static_cast<unsigned char>(in[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            if (byte == 0xE0) low = 0xA0;
            if (byte == 0xED) high = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            if (byte == 0xF0) low = 0x90;
            if (byte == 0xF4) high = 0x8F;
        } else {
            out += replacement;
            ++i;
            continue;
        }
        char32_t cp = byte & (0xFF >> (length + 1));
        std::size_t j = i + 1;
        for (; j < i + length; ++j) {
            if (j >= in.size()) break;
            auto next = static_cast<unsigned char>(in[j]);
            if (j == i + 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) break;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (j == i + length) {
            append_code_point(out, cp);
        } else {
            out += replacement;
        }
        i = j;
    }
    return out;
}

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
    auto decoded = decode_utf8_lossy(bytes);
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
