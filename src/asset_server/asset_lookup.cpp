/*
 * Turns a request target into stored bytes and a media type. request_path cuts the target down to
 * its path; lookup_asset decodes that path, tries up to four table keys and decompresses the first
 * entry it finds. media_type then judges the content before the name. No function here keeps state
 * between calls.
 */
#include "src/asset_server/asset_lookup.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/text/utf8.hpp"

namespace corvane::asset_server {
namespace {

constexpr std::string_view uri_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Checks characters and escapes, not structure: "/a%20b" passes, while "/a|b" and "/a%2" fail. The
// size test comes first so that both digits exist before they are read.
bool is_valid_uri(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (uri_chars.find(s[i]) == std::string_view::npos) return false;
        if (s[i] == '%' && (i + 2 >= s.size() || hex_value(s[i + 1]) < 0 || hex_value(s[i + 2]) < 0))
            return false;
    }
    return true;
}

std::string_view before_query(std::string_view s) {
    return s.substr(0, s.find_first_of("?#"));
}

// Origin form "/path?query" or absolute form "scheme://authority/path?query".
std::optional<std::string_view> uri_path(std::string_view target) {
    if (!is_valid_uri(target)) return std::nullopt;
    if (target.starts_with('/')) return before_query(target);
    auto scheme_end = target.find("://");
    // A scheme must be non-empty and begin with a letter; the loop below checks its remaining
    // characters.
    if (scheme_end == std::string_view::npos || scheme_end == 0 ||
        !std::isalpha(static_cast<unsigned char>(target[0])))
        return std::nullopt;
    for (char c : target.substr(0, scheme_end))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    auto rest = target.substr(scheme_end + 3);
    auto path_start = rest.find_first_of("/?#");
    if (path_start == std::string_view::npos) return std::string_view{};
    return before_query(rest.substr(path_start));
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Skips a byte order mark and leading white space, then wants a complete tag name: "<head>"
// counts, "<header>" does not. Text that ends right after the tag name is not taken as HTML.
bool looks_like_html(std::string_view content) {
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
    auto start = content.find_first_not_of(" \t\r\n\f");
    if (start == std::string_view::npos) return false;
    content.remove_prefix(start);
    for (std::string_view tag : {"<!doctype html", "<html", "<head", "<body"}) {
        if (!starts_with_nocase(content, tag)) continue;
        if (content.size() == tag.size()) return false;
        char next = content[tag.size()];
        if (next == '>' || next == ' ' || next == '\t' || next == '\r' || next == '\n') return true;
    }
    return false;
}

std::optional<std::string_view> sniff(std::string_view c) {
    using namespace std::string_view_literals;
    if (c.starts_with("\x89PNG\r\n\x1A\n"sv)) return "image/png";
    if (c.starts_with("\xFF\xD8\xFF"sv)) return "image/jpeg";
    if (c.starts_with("GIF87a"sv) || c.starts_with("GIF89a"sv)) return "image/gif";
    // Bytes 4 to 7 hold the RIFF length and are skipped. The size test must come first, as substr
    // throws when its start lies past the end.
    if (c.size() >= 12 && c.starts_with("RIFF"sv) && c.substr(8, 4) == "WEBP"sv) return "image/webp";
    // The sv suffix keeps the zero bytes; a plain literal would end at the first one and match
    // everything.
    if (c.starts_with("\x00\x00\x01\x00"sv)) return "image/vnd.microsoft.icon";
    if (c.starts_with("wOFF"sv) || c.starts_with("wOF2"sv)) return "application/font-woff";
    if (c.starts_with("<?xml"sv)) return "text/xml";
    if (looks_like_html(c)) return "text/html";
    return std::nullopt;
}

std::string_view type_of_extension(std::string_view extension) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types{{
        {"css", "text/css"},
        {"less", "text/css"},
        {"sass", "text/css"},
        {"styl", "text/css"},
        {"csv", "text/csv"},
        {"html", "text/html"},
        {"ico", "image/vnd.microsoft.icon"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"jsonld", "application/ld+json"},
        {"mp4", "video/mp4"},
        {"bin", "application/octet-stream"},
        {"rtf", "application/rtf"},
        {"svg", "image/svg+xml"},
        {"txt", "text/plain"},
    }};
    for (auto [ext, type] : types)
        if (ext == extension) return type;
    // Names without an extension end here too, such as the route "settings" answered by a page.
    return "text/html";
}

}  // namespace

std::string request_path(std::string_view target) {
    auto path = uri_path(target);
    // An invalid target keeps its query: "/a|b?x" comes back unchanged.
    if (!path) return std::string(target);
    return path->empty() ? std::string("/") : std::string(*path);
}

// Decodes in a single pass: "%41" gives 4 * 16 + 1 = 65, "A", while "%2541" gives "%41" and is not
// decoded again.
std::string decode_path(std::string_view path) {
    std::string bytes;
    bytes.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 &&
            hex_value(path[i + 2]) >= 0) {
            bytes += static_cast<char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2]));
            i += 2;
        } else {
            bytes += path[i];
        }
    }
    // Checked only after all bytes are joined, because one character may span several escapes, as
    // in "%C3%A9".
    return text::lossy_utf8(bytes);
}

std::string_view media_type(std::string_view name, std::string_view content) {
    // SVG text would sniff as XML.
    if (!name.ends_with(".svg")) {
        if (auto sniffed = sniff(content)) return *sniffed;
    }
    // The part after the last dot decides, so "app.min.js" is looked up as "js".
    auto dot = name.rfind('.');
    return type_of_extension(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1));
}

std::expected<std::optional<Asset>, std::string> lookup_asset(const AssetTable& assets,
                                                              std::string_view path) {
    // One trailing slash goes before decoding, so an escaped "%2F" at the end stays. "/" becomes
    // empty and then "index.html"; "/docs/" becomes "docs", which tries "/docs", "/docs.html",
    // "/docs/index.html" and "/index.html" in that order.
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = decode_path(path);
    std::string name = decoded.empty() ? std::string("index.html") : decoded.substr(1);
    for (const std::string& key :
         {"/" + name, "/" + name + ".html", "/" + name + "/index.html", std::string("/index.html")}) {
        const AssetEntry* entry = assets.find(key);
        if (!entry) continue;
        auto bytes = decompress(*entry);
        // A damaged entry ends the search; falling through to a later key would hide the damage
        // behind another page.
        if (!bytes) return std::unexpected(bytes.error());
        // Typed by the requested name, not by the key that matched; the content's signature still
        // comes first unless the name ends in ".svg".
        auto type = media_type(name, *bytes);
        return Asset{std::move(*bytes), type};
    }
    return std::nullopt;
}

}  // namespace corvane::asset_server
