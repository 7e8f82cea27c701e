/*
 * Decides whether a release manifest offers an update over the running version and extracts the
 * package's url and signature. The body is parsed, its version and date are checked, and only then
 * are versions compared, so a malformed date is an error even when the release is not newer. The
 * package fields are read last and only for a newer release. Every failure comes back as text,
 * including the exceptions the JSON parser throws.
 */
#include "src/updater/manifest.hpp"

#include <fmt/format.h>

#include "platform/json.hpp"

namespace corvane::updater {
namespace {

// A null value counts as missing, while a value of another type gets its own message naming the
// type found.
std::expected<std::string, std::string> text_field(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::unexpected(fmt::format("missing field `{}`", key));
    if (!it->is_string())
        return std::unexpected(
            fmt::format("invalid type: {}, expected a string for `{}`", it->type_name(), key));
    return it->get<std::string>();
}

// The bounds check comes first, so a text that is too short answers false instead of being read
// past its end.
bool digits(std::string_view s, std::size_t pos, std::size_t n) {
    if (pos + n > s.size()) return false;
    for (std::size_t i = pos; i < pos + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Checks nothing itself: callers run digits() on the same range first. At most four digits are
// read here, so the int cannot overflow.
int number(std::string_view s, std::size_t pos, std::size_t n) {
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

}  // namespace

// The first 19 characters have fixed positions, and the length test protects the direct indexing.
// The shortest accepted text has 20, such as "2024-02-29T12:00:00Z".
bool is_rfc3339_date_time(std::string_view s) {
    // YYYY-MM-DDTHH:MM:SS[.frac](Z|+HH:MM|-HH:MM)
    if (!digits(s, 0, 4) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2) || s[7] != '-' ||
        !digits(s, 8, 2))
        return false;
    if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return false;
    if (!digits(s, 11, 2) || s[13] != ':' || !digits(s, 14, 2) || s[16] != ':' || !digits(s, 17, 2))
        return false;
    int year = number(s, 0, 4), month = number(s, 5, 2), day = number(s, 8, 2);
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table. The bool adds one day to a leap February:
    // 28 + 1 = 29 in 2024 and 2000, but 28 in 1900.
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1] + (month == 2 && leap)) return false;
    // Second 60 is let through for leap seconds, at any time of day.
    if (number(s, 11, 2) > 23 || number(s, 14, 2) > 59 || number(s, 17, 2) > 60) return false;
    std::size_t pos = 19;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        std::size_t start = pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
        // A dot needs at least one digit after it, so "12:00:00.Z" is refused.
        if (pos == start) return false;
    }
    // The zone must end the text; anything after it makes the date invalid.
    if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) return pos + 1 == s.size();
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        // An offset is exactly six characters, as in "+02:00". Comparing the length first keeps
        // the later indexes in range.
        return pos + 6 == s.size() && digits(s, pos + 1, 2) && s[pos + 3] == ':' && digits(s, pos + 4, 2) &&
               number(s, pos + 1, 2) <= 23 && number(s, pos + 4, 2) <= 59;
    }
    return false;
}

std::expected<std::optional<UpdateInfo>, std::string> evaluate_manifest(std::string_view body,
                                                                        const Version& current,
                                                                        std::string_view platform_key) {
    Json doc;
    try {
        doc = Json::parse(body);
    } catch (const Json::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    if (!doc.is_object())
        return std::unexpected(
            fmt::format("invalid type: {}, expected a release manifest object", doc.type_name()));

    // `name` is read only when there is no `version` key at all; a null `version` is an error even
    // beside a good `name`.
    auto version_text = doc.contains("version") ? text_field(doc, "version") : text_field(doc, "name");
    if (!version_text) {
        // With neither key present, text_field has complained about `name`, so the message is
        // replaced by one about `version`.
        if (!doc.contains("version") && !doc.contains("name"))
            return std::unexpected(std::string("missing field `version`"));
        return std::unexpected(version_text.error());
    }
    auto version = parse_version(*version_text);
    if (!version) return std::unexpected(version.error());

    // The date is only validated, not kept. An absent or null one passes.
    if (auto it = doc.find("pub_date"); it != doc.end() && !it->is_null()) {
        std::string shown = it->is_string() ? it->get<std::string>() : it->dump();
        if (!it->is_string() || !is_rfc3339_date_time(shown))
            return std::unexpected(fmt::format("invalid value for `pub_date`: {}", shown));
    }

    // An equal or older version is a success holding an empty optional, not an error.
    if (compare_versions(*version, current) <= 0) return std::optional<UpdateInfo>{};

    UpdateInfo info{.version = version->to_string()};
    // Once `platforms` is present there is no falling back to the top-level fields: a platform
    // without an entry is an error.
    if (auto it = doc.find("platforms"); it != doc.end() && !it->is_null()) {
        if (!it->is_object())
            return std::unexpected(
                fmt::format("invalid type: {}, expected an object for `platforms`", it->type_name()));
        auto entry = it->find(platform_key);
        if (entry == it->end() || !entry->is_object())
            return std::unexpected(fmt::format(
                "the platform `{}` was not found on the response `platforms` object", platform_key));
        auto url = text_field(*entry, "url");
        if (!url) return std::unexpected(url.error());
        auto signature = text_field(*entry, "signature");
        if (!signature) return std::unexpected(signature.error());
        info.url = std::move(*url);
        info.signature = std::move(*signature);
        return info;
    }
    // These messages replace the ones from text_field, so a top-level field of the wrong type is
    // also reported as not set.
    auto url = text_field(doc, "url");
    if (!url) return std::unexpected(std::string("the `url` field was not set on the updater response"));
    auto signature = text_field(doc, "signature");
    if (!signature)
        return std::unexpected(std::string("the `signature` field was not set on the updater response"));
    info.url = std::move(*url);
    info.signature = std::move(*signature);
    return info;
}

}  // namespace corvane::updater
