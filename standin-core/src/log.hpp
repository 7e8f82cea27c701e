#pragma once
#include <string>
#include <string_view>

namespace standin {

enum class Level { info, warn, error };

void set_log_color(bool on);
// One line on stdout, flushed at once so that a crash loses nothing the reader already needs.
void log_line(Level level, std::string_view text);
inline void log_info(std::string_view text) {
    log_line(Level::info, text);
}
inline void log_warn(std::string_view text) {
    log_line(Level::warn, text);
}
inline void log_error(std::string_view text) {
    log_line(Level::error, text);
}

// Replaces the values of key-like query parameters by "***" so that secrets never reach the log.
std::string redact_target(std::string_view target);
bool is_secret_name(std::string_view name);

}  // namespace standin
