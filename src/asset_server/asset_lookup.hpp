#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "src/asset_server/asset_table.hpp"

namespace corvane::asset_server {

struct Asset {
    std::string bytes;
    std::string_view media_type;
};

// The path of a request target: the part before "?" (or "#"), "/" when empty; a target that is not
// a valid URI reference is taken whole.
std::string request_path(std::string_view target);

// Percent-escapes decoded as UTF-8; escapes that are not two hex digits stay as they are, and
// invalid UTF-8 becomes U+FFFD (one per maximal invalid subsequence).
std::string decode_path(std::string_view path);

// The media type from the content's signature, or else from the name's last "." part.
std::string_view media_type(std::string_view name, std::string_view content);

// The file answering a path: the path itself, then its ".html" page, its "/index.html", and last
// "/index.html", so the client-side router gets its first page for every route. No value when the
// table lacks even "/index.html"; an error when the stored entry is damaged.
std::expected<std::optional<Asset>, std::string> lookup_asset(const AssetTable& assets,
                                                              std::string_view path);

}  // namespace corvane::asset_server
