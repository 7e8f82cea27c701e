/*
 * Opens a URI in the desktop's default application for it and returns GLib's message on failure.
 */
#include "platform/uri_launcher.hpp"

#include <gio/gio.h>

namespace corvane::platform {

std::expected<void, std::string> launch_default_for_uri(const std::string& uri) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
    std::string text = error ? error->message : "cannot open the address";
    // The message was copied above, so the error can go.
    g_clear_error(&error);
    return std::unexpected(text);
}

}  // namespace corvane::platform
