/*
 * Splits a URI into scheme, host and query with GLib, keeping percent-escapes undecoded; a part
 * the URI lacks becomes an empty string.
 */
#include "platform/uri.hpp"

#include <glib.h>

namespace corvane::platform {

std::optional<UriParts> parse_uri(std::string_view text) {
    // c_str() would end at an embedded NUL, so only a prefix would be parsed.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string terminated(text);
    GUri* uri = g_uri_parse(terminated.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!uri) return std::nullopt;
    auto part = [](const char* value) { return std::string(value ? value : ""); };
    UriParts parts{part(g_uri_get_scheme(uri)), part(g_uri_get_host(uri)), part(g_uri_get_query(uri))};
    g_uri_unref(uri);
    return parts;
}

}  // namespace corvane::platform
