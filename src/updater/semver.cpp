/*
 * Parses, prints and orders semantic versions. Parsing strips a leading "v", cuts the build and
 * pre-release lists off the end, and then requires exactly three numbers. Ordering goes through
 * the numbers, the pre-release list and the build list, and stops at the first difference. It
 * relies on parsing having refused leading zeros in numeric pre-release identifiers.
 */
#include "src/updater/semver.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <tuple>

namespace corvane::updater {
namespace {

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

std::expected<std::uint64_t, std::string> parse_number(std::string_view part, std::string_view what) {
    if (!all_digits(part)) return std::unexpected(fmt::format("invalid {} version number `{}`", what, part));
    // A lone "0" is fine, "01" is not.
    if (part.size() > 1 && part[0] == '0')
        return std::unexpected(fmt::format("invalid leading zero in {} version number", what));
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The text is known to be all digits, so the only failure left is a value too large for 64
    // bits.
    if (ec != std::errc{} || end != part.data() + part.size())
        return std::unexpected(fmt::format("value of {} version number exceeds u64::MAX", what));
    return value;
}

// Splits at the dots and refuses empty pieces, so "rc..1", "rc." and an empty text all fail.
// Leading zeros matter only before a release: "rc.01" is refused, while build metadata may hold
// "01".
std::expected<std::vector<std::string>, std::string> parse_identifiers(std::string_view text, bool pre) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        auto dot = text.find('.', start);
        auto id = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        const char* what = pre ? "pre-release" : "build metadata";
        if (!identifier_chars(id))
            return std::unexpected(fmt::format("invalid {} identifier `{}`", what, id));
        if (pre && all_digits(id) && id.size() > 1 && id[0] == '0')
            return std::unexpected(fmt::format("invalid leading zero in pre-release identifier `{}`", id));
        out.emplace_back(id);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

// Numeric identifiers rank below alphanumeric ones and compare as numbers of any length.
int compare_identifier(const std::string& a, const std::string& b) {
    bool na = all_digits(a), nb = all_digits(b);
    if (na && nb) {
        // Without leading zeros the longer number is the larger one, so "10" beats "9" with no
        // conversion that could overflow. At equal length, text order is numeric order.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    if (na != nb) return na ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The first differing identifier decides. If one list is the start of the other, the shorter ranks
// lower: "rc" comes before "rc.1".
int compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (int c = compare_identifier(a[i], b[i])) return c;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

std::string Version::to_string() const {
    std::string s = fmt::format("{}.{}.{}", major, minor, patch);
    // An empty list adds nothing, not even the lead character; {"rc", "1"} with '-' becomes
    // "-rc.1".
    auto join = [&](char lead, const std::vector<std::string>& ids) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            s += i == 0 ? lead : '.';
            s += ids[i];
        }
    };
    join('-', pre);
    join('+', build);
    return s;
}

// Any number of leading "v" characters is dropped, and the result holds none of them.
std::expected<Version, std::string> parse_version(std::string_view text) {
    while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
    if (text.empty()) return std::unexpected(std::string("empty string, expected a semver version"));
    Version v;
    // Build metadata comes last and may itself hold "-", so it is cut off first.
    for (auto [sep, pre, out] : {std::tuple{'+', false, &v.build}, std::tuple{'-', true, &v.pre}}) {
        // For "1.2.3-rc.1+b-7" the first round takes "b-7" and leaves "1.2.3-rc.1"; the second
        // takes "rc.1" and leaves "1.2.3".
        auto at = text.find(sep);
        if (at == std::string_view::npos) continue;
        auto ids = parse_identifiers(text.substr(at + 1), pre);
        if (!ids) return std::unexpected(ids.error());
        *out = std::move(*ids);
        text = text.substr(0, at);
    }
    auto d1 = text.find('.');
    auto d2 = d1 == std::string_view::npos ? d1 : text.find('.', d1 + 1);
    if (d2 == std::string_view::npos || text.find('.', d2 + 1) != std::string_view::npos)
        return std::unexpected(fmt::format("unexpected version `{}`, expected major.minor.patch", text));
    auto major = parse_number(text.substr(0, d1), "major");
    if (!major) return std::unexpected(major.error());
    // In "1.20.3" the dots are at 1 and 4, so the slice starts at 2 and has 4 - 1 - 1 = 2
    // characters.
    auto minor = parse_number(text.substr(d1 + 1, d2 - d1 - 1), "minor");
    if (!minor) return std::unexpected(minor.error());
    auto patch = parse_number(text.substr(d2 + 1), "patch");
    if (!patch) return std::unexpected(patch.error());
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

// Returns -1, 0 or 1. evaluate_manifest offers an update only for a result above 0.
int compare_versions(const Version& a, const Version& b) {
    for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}})
        if (x != y) return x < y ? -1 : 1;
    // A release ranks above its pre-releases.
    if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? 1 : -1;
    if (int c = compare_lists(a.pre, b.pre)) return c;
    // Build metadata breaks the remaining tie, so "1.0.0+2" ranks above "1.0.0+1", and both above
    // plain "1.0.0".
    return compare_lists(a.build, b.build);
}

}  // namespace corvane::updater
