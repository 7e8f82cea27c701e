/*
 * Checks which version texts parse_version accepts, how a parsed one prints, and how
 * compare_versions orders pairs.
 */
#include <gtest/gtest.h>

#include "src/updater/semver.hpp"

namespace corvane::updater {
namespace {

// Numeric parts compare as numbers, so beta.2 comes before beta.11. The rows with "+" also order
// build metadata, which Semantic Versioning itself leaves out of precedence.
TEST(Semver, Precedence) {
    // Each row: a < b.
    std::vector<std::pair<std::string, std::string>> ordered = {
        {"3.2.15", "3.2.16"},
        {"3.2.15", "3.10.0"},
        {"3.9.99", "4.0.0"},
        {"3.2.15-rc.1", "3.2.15"},
        {"3.2.15", "3.2.16-beta.1"},
        {"1.0.0-alpha", "1.0.0-alpha.1"},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
        {"1.0.0-alpha.beta", "1.0.0-beta"},
        {"1.0.0-beta.2", "1.0.0-beta.11"},
        {"1.0.0-rc.1", "1.0.0"},
        {"1.0.0", "1.0.0+1"},
        {"1.0.0+1", "1.0.0+2"},
        {"1.0.0+2", "1.0.0+10"},
        {"1.0.0+10", "1.0.0+a"},
        {"1.0.0-1", "1.0.0-a"},
    };
    for (auto& [a, b] : ordered) {
        auto va = parse_version(a), vb = parse_version(b);
        ASSERT_TRUE(va && vb) << a << " " << b;
        // Both directions are checked, so a comparison that gave the same sign whichever way round
        // would fail.
        EXPECT_LT(compare_versions(*va, *vb), 0) << a << " < " << b;
        EXPECT_GT(compare_versions(*vb, *va), 0) << b << " > " << a;
    }
    EXPECT_EQ(compare_versions(*parse_version("v3.2.15"), *parse_version("3.2.15")), 0);
}

TEST(Semver, NormalFormAndInvalidTexts) {
    EXPECT_EQ(parse_version("vvv3.2.16-beta.1+build.7")->to_string(), "3.2.16-beta.1+build.7");
    // Among these are leading zeros, empty identifiers, outer spaces and a major number too large
    // for 64 bits.
    for (std::string bad : {"", "v", "3.2", "3.2.15.1", "03.2.15", "3.2.x", "3.2.15-", "3.2.15-01", "3.2.15+",
                            "3.2.15-a..b", " 3.2.15", "3.2.15 ", "99999999999999999999.0.0"})
        EXPECT_FALSE(parse_version(bad).has_value()) << bad;
}

}  // namespace
}  // namespace corvane::updater
