/*
 * Checks, decodes and repairs UTF-8 using one classification of lead bytes. Strict decoding and
 * validation walk the input sequence by sequence and stop at the first ill-formed one, while the
 * lossy path matches bytes itself because it must know how far a broken sequence got.
 */
#include "platform/text/utf8.hpp"

namespace corvane::text {
namespace {

// The length of the sequence a lead byte opens, and the range its second byte must fall in, which
// rules out overlong forms, surrogates and code points past U+10FFFF. Length 0: not a lead byte.
struct Lead {
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
};

Lead lead_of(unsigned char c) {
    // C0 and C1 could only open overlong forms, so they fall through to length 0, as do
    // continuation bytes and F5 upwards.
    if (c >= 0xC2 && c <= 0xDF) return {2};
    if (c == 0xE0) return {3, 0xA0};
    if (c == 0xED) return {3, 0x80, 0x9F};
    if (c >= 0xE1 && c <= 0xEF) return {3};
    if (c == 0xF0) return {4, 0x90};
    if (c >= 0xF1 && c <= 0xF3) return {4};
    if (c == 0xF4) return {4, 0x80, 0x8F};
    return {0};
}

// The length of the well-formed sequence at in[i], or 0 when the bytes there are ill-formed.
std::size_t sequence_at(std::string_view in, std::size_t i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) return 1;
    const Lead lead = lead_of(c);
    // A sequence cut short by the end of the input counts as ill-formed; this check also keeps the
    // loop below in bounds.
    if (lead.length == 0 || i + lead.length > in.size()) return 0;
    for (std::size_t k = 1; k < lead.length; ++k) {
        const auto b = static_cast<unsigned char>(in[i + k]);
        const bool fits = k == 1 ? (b >= lead.low && b <= lead.high) : (b >= 0x80 && b <= 0xBF);
        if (!fits) return 0;
    }
    return lead.length;
}

}  // namespace

std::optional<std::u32string> decode_utf8(std::string_view in) {
    std::u32string out;
    for (std::size_t i = 0; i < in.size();) {
        const std::size_t length = sequence_at(in, i);
        if (length == 0) return std::nullopt;
        const auto lead = static_cast<unsigned char>(in[i]);
        // The mask drops the length marker: for E2 82 AC it is 0x0F, leaving 2, and the two
        // continuation bytes then give 0x20AC.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (in[i + k] & 0x3F);
        out.push_back(code);
        i += length;
    }
    return out;
}

bool is_valid_utf8(std::string_view in) {
    for (std::size_t i = 0; i < in.size();) {
        const std::size_t length = sequence_at(in, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string lossy_utf8(std::string_view in) {
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out += in[i++];
            continue;
        }
        Lead lead = lead_of(c);
        std::size_t j = i + 1;
        // Stops at the first byte that does not fit: E2 82 41 leaves j at 41, giving one U+FFFD
        // and then "A". With length 0 the loop body never runs, so such a byte is replaced alone.
        while (j < i + lead.length && j < in.size()) {
            auto b = static_cast<unsigned char>(in[j]);
            bool fits = j == i + 1 ? (b >= lead.low && b <= lead.high) : (b >= 0x80 && b <= 0xBF);
            if (!fits) break;
            ++j;
        }
        if (lead.length != 0 && j == i + lead.length)
            out.append(in.substr(i, lead.length));
        else
            out += replacement;
        i = j;
    }
    return out;
}

}  // namespace corvane::text
