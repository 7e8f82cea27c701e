/*
 * Reads a named value out of a call's JSON body as a string or a 16-bit number. Each read_arg
 * first goes through lookup, which yields the value or a finished error text, then checks the JSON
 * type and converts. Failures come back as text in one shared format and are not thrown, so the
 * caller can pass them straight to reject.
 */
#include "framework/core/args.hpp"

#include <fmt/format.h>

namespace corvane::fw {
namespace {

// How a value that has the wrong type reads in an argument error.
std::string describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return fmt::format("boolean `{}`", value.get<bool>());
        case Json::value_t::number_integer:
            return fmt::format("integer `{}`", value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return fmt::format("integer `{}`", value.get<std::uint64_t>());
        // dump keeps the fraction of a whole float, so 1.0 reads as `1.0` and can be told from an
        // integer.
        case Json::value_t::number_float:
            return fmt::format("floating point `{}`", value.dump());
        case Json::value_t::string:
            return fmt::format("string {}", value.dump());
        case Json::value_t::array:
            return "a sequence";
        case Json::value_t::object:
            return "a map";
        default:
            return "an unexpected value";
    }
}

// The value under key, or the error text when the call has none.
std::expected<const Json*, std::string> lookup(const Invocation& invocation, std::string_view key) {
    const auto& command = invocation.command();
    if (std::holds_alternative<std::vector<std::uint8_t>>(invocation.body()))
        return std::unexpected(invalid_args_text(
            command, key,
            fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                        command, key)));
    const auto& args = std::get<Json>(invocation.body());
    // An array, a number or null as the whole body has no keys, so it ends in the missing-key
    // error.
    if (args.is_object()) {
        if (auto found = args.find(key); found != args.end()) return &*found;
    }
    return std::unexpected(
        invalid_args_text(command, key, fmt::format("command {} missing required key {}", command, key)));
}

std::string mismatch(const Invocation& invocation, std::string_view key, const Json& value,
                     std::string_view wanted) {
    return invalid_args_text(invocation.command(), key,
                             fmt::format("invalid type: {}, expected {}", describe(value), wanted));
}

}  // namespace

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

template <>
std::expected<std::string, std::string> read_arg<std::string>(const Invocation& invocation,
                                                              std::string_view key) {
    auto value = lookup(invocation, key);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_string()) return std::unexpected(mismatch(invocation, key, **value, "a string"));
    return (*value)->get<std::string>();
}

template <>
std::expected<std::uint16_t, std::string> read_arg<std::uint16_t>(const Invocation& invocation,
                                                                  std::string_view key) {
    auto value = lookup(invocation, key);
    if (!value) return std::unexpected(value.error());
    const Json& json = **value;
    constexpr std::string_view wanted = "an integer from 0 to 65535";
    // The range is checked at 64 bits before narrowing, because get would turn 65536 into 0
    // without an error.
    if (json.is_number_unsigned() && json.get<std::uint64_t>() <= 65535) return json.get<std::uint16_t>();
    // Parsed text stores non-negative integers as unsigned, but a body built in C++ from an int is
    // signed, so 8080 can arrive either way. is_number_integer is true for both kinds.
    if (json.is_number_integer() && !json.is_number_unsigned()) {
        const auto number = json.get<std::int64_t>();
        if (number >= 0 && number <= 65535) return static_cast<std::uint16_t>(number);
    }
    // An integer that gets here is out of range, such as -1 or 70000, and is called an invalid
    // value. Anything else, 80.0 included, is an invalid type.
    if (json.is_number_integer())
        return std::unexpected(
            invalid_args_text(invocation.command(), key,
                              fmt::format("invalid value: {}, expected {}", describe(json), wanted)));
    return std::unexpected(mismatch(invocation, key, json, wanted));
}

}  // namespace corvane::fw
