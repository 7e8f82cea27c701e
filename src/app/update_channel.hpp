#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace corvane {

// The channel named by the "update-channel" file in roaming/CorvaneIX; in every other case the
// file is (re)written with the default "unstable". Never fails: problems are printed.
std::string resolve_update_channel(const std::optional<std::filesystem::path>& roaming, std::ostream& out,
                                   std::ostream& err);

// The same with the user's configuration folder and the standard streams.
std::string resolve_update_channel();

}  // namespace corvane
