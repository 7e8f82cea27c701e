/*
 * Turns raw output bytes of the core into clean text and keeps the latest lines in a bounded ring.
 * Blank lines are dropped before they reach it.
 */
#include "platform/text/utf8.hpp"
#include "platform/text/white_space.hpp"
#include "src/core_process/core_process.hpp"

namespace corvane {

namespace {

// CSI sequences are ASCII, and no byte of a multi-byte character is, so bytes will do.
std::string strip_csi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t k = i + 2;
            while (k < text.size() && !(text[k] >= 0x40 && text[k] <= 0x7E)) ++k;
            // The loop's own increment then steps past the final character; an unfinished sequence
            // swallows the rest of the text.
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
    decoded.resize(text::trim_white_space_end(decoded).size());
    auto line = strip_csi(decoded);
    // A line of nothing but escape sequences becomes empty only after stripping, so blankness is
    // tested here.
    if (text::trim_white_space_end(line).empty()) return std::nullopt;
    return line;
}

void append_core_line(CoreProcess& core, std::string line, std::optional<std::uint32_t> owner) {
    core.output_lines.with([&](auto& ring) {
        // Tested under the lock that guards the push, so no new start can take the ring over in
        // between.
        if (owner && ring.owner != owner) return;
        if (ring.value.size() >= core_output_line_limit) ring.value.pop_front();
        ring.value.push_back(std::move(line));
    });
}

void push_core_line(CoreProcess& core, std::string_view bytes) {
    if (auto line = clean_core_line(bytes)) append_core_line(core, std::move(*line));
}

}  // namespace corvane
