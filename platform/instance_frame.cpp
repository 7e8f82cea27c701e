// The frame a later start hands to the first instance, the same on every system.
#include <cstdint>

#include "platform/single_instance.hpp"

namespace corvane::platform {
namespace {

// Highest byte first, whatever the machine's own order: 258 becomes 00 00 01 02.
void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

std::optional<std::uint32_t> take_u32(std::string_view& in) {
    if (in.size() < 4) return std::nullopt;
    std::uint32_t value = 0;
    // The unsigned cast matters: a byte of 0x80 or more in a signed char would extend its sign
    // over the higher bytes.
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(in[i]);
    in.remove_prefix(4);
    return value;
}

}  // namespace

// The layout is the body's length, then the body: a field count and each field behind its own
// length, the working directory first. For cwd "/a" and one argument "b" the body is 4 + 6 + 5 =
// 15 bytes with count 2, and the frame 19.
std::string encode_instance_message(const InstanceMessage& message) {
    std::string body;
    put_u32(body, static_cast<std::uint32_t>(message.args.size() + 1));
    auto field = [&](const std::string& text) {
        put_u32(body, static_cast<std::uint32_t>(text.size()));
        body += text;
    };
    field(message.cwd);
    for (const auto& arg : message.args) field(arg);
    std::string frame;
    put_u32(frame, static_cast<std::uint32_t>(body.size()));
    return frame + body;
}

// Expects the body alone, starting at the field count; the caller must already have taken off the
// length that encode_instance_message puts in front.
std::optional<InstanceMessage> decode_instance_message(std::string_view frame) {
    auto count = take_u32(frame);
    // Each field needs at least four bytes for its length, so a larger count cannot fit. Zero is
    // refused because the working directory is always sent.
    if (!count || *count == 0 || *count > frame.size() / 4) return std::nullopt;
    std::vector<std::string> fields;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto length = take_u32(frame);
        if (!length || *length > frame.size()) return std::nullopt;
        fields.emplace_back(frame.substr(0, *length));
        frame.remove_prefix(*length);
    }
    if (!frame.empty()) return std::nullopt;
    InstanceMessage message;
    message.cwd = std::move(fields.front());
    message.args.assign(std::make_move_iterator(fields.begin() + 1), std::make_move_iterator(fields.end()));
    return message;
}

}  // namespace corvane::platform
