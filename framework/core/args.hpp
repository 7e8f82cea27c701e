#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "framework/core/invocation.hpp"

namespace corvane::fw {

// Reads one named argument of a call; the error is the text the page receives.
template <typename T>
std::expected<T, std::string> read_arg(const Invocation& invocation, std::string_view key);

template <>
std::expected<std::string, std::string> read_arg<std::string>(const Invocation&, std::string_view);
template <>
std::expected<std::uint16_t, std::string> read_arg<std::uint16_t>(const Invocation&, std::string_view);

// The page-facing text of an argument failure.
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);

}  // namespace corvane::fw
