#include "src/permissions/external_link.hpp"

#include <algorithm>

namespace corvane::permissions {

bool external_url_allowed(std::string_view url) {
    return std::ranges::any_of(kExternalUrlPrefixes,
                               [url](std::string_view prefix) { return url.starts_with(prefix); });
}

std::expected<void, std::string> open_external(const std::string& url, const UrlOpener& opener) {
    if (!external_url_allowed(url)) return std::unexpected("Refusing to open " + url);
    return opener(url);
}

}  // namespace corvane::permissions
