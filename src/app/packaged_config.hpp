#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "framework/core/context.hpp"

namespace corvane {

// The packaged configuration file, compiled into the program.
std::string_view packaged_config_text();

// The application context of a packaged configuration text.
std::expected<fw::Context, std::string> parse_packaged_config(std::string_view text);

// The context of this build: the packaged configuration with its capability and plugin settings.
// Throws when the packaged configuration is damaged, which ends the context thread abnormally.
fw::Context build_context();

}  // namespace corvane
