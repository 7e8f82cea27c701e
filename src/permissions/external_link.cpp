#include "src/permissions/external_link.hpp"

#include <algorithm>
#include <cctype>

#include "platform/text/utf8.hpp"
#include "platform/uri.hpp"

namespace corvane::permissions {
namespace {

// Desktop handlers split or cut an address at these: white space, C0 and C1 controls, DEL.
bool has_control_or_space(std::string_view url) {
    const auto code_points = text::decode_utf8(url);
    if (!code_points) return true;
    return std::ranges::any_of(*code_points,
                               [](char32_t c) { return c <= 0x20 || (c >= 0x7f && c <= 0x9f); });
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A header name of a mailto query, percent escapes decoded and lower-cased ("%41ttach" is "attach").
std::string field_name(std::string_view field) {
    field = field.substr(0, field.find('='));
    std::string name;
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '%' && i + 2 < field.size() && hex_value(field[i + 1]) >= 0 &&
            hex_value(field[i + 2]) >= 0) {
            c = static_cast<char>(hex_value(field[i + 1]) * 16 + hex_value(field[i + 2]));
            i += 2;
        }
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// A mail program may only be given a draft: no attachments, no other headers.
bool mail_fields_allowed(std::string_view query) {
    constexpr std::string_view allowed[] = {"subject", "body", "cc", "bcc"};
    while (!query.empty()) {
        const auto end = query.find('&');
        const std::string_view field = query.substr(0, end);
        if (!field.empty() && std::ranges::find(allowed, field_name(field)) == std::end(allowed))
            return false;
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return true;
}

}  // namespace

bool external_url_allowed(std::string_view url) {
    const bool prefixed = std::ranges::any_of(
        kExternalUrlPrefixes, [url](std::string_view prefix) { return url.starts_with(prefix); });
    if (!prefixed || has_control_or_space(url)) return false;
    const auto parts = platform::parse_uri(url);
    if (!parts) return false;
    if (parts->scheme == "mailto") return mail_fields_allowed(parts->query);
    return !parts->host.empty();
}

std::expected<void, std::string> open_external(const std::string& url, const UrlOpener& opener) {
    if (!external_url_allowed(url)) return std::unexpected("Refusing to open " + url);
    return opener(url);
}

}  // namespace corvane::permissions
