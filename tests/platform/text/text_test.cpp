/*
 * Checks that UTF-8 decoding refuses malformed input as a whole, that the lossy variant replaces
 * it instead, and that trimming follows Unicode's idea of white space.
 */
#include <gtest/gtest.h>

#include "platform/text/utf8.hpp"
#include "platform/text/white_space.hpp"

namespace corvane::text {
namespace {

TEST(Utf8, DecodesOnlyWellFormedText) {
    struct Case {
        std::string name, bytes;
        std::optional<std::u32string> code_points;
    };
    // Empty text is well formed: it gives an empty string, which is not the same as nullopt.
    const std::vector<Case> cases = {
        {"empty", "", U""},
        {"ascii and every length", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", U"a\u00e9\u20ac\U0001F600"},
        {"overlong slash", "\xc0\xaf", std::nullopt},
        {"overlong three bytes", "\xe0\x80\xaf", std::nullopt},
        {"surrogate", "\xed\xa0\x80", std::nullopt},
        {"past U+10FFFF", "\xf4\x90\x80\x80", std::nullopt},
        {"cut short", "\xe2\x82", std::nullopt},
        {"lone continuation", "\x80", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_utf8(c.bytes), c.code_points) << c.name;
        EXPECT_EQ(is_valid_utf8(c.bytes), c.code_points.has_value()) << c.name;
    }
    // Each of the two bad bytes gets a replacement character (U+FFFD) of its own.
    EXPECT_EQ(lossy_utf8("a\xc0\xafz"), "a\xef\xbf\xbd\xef\xbf\xbdz");
}

TEST(WhiteSpace, TrimsUnicodeWhiteSpaceOnly) {
    // Removes the no-break space U+00A0 and the ideographic space U+3000 at the ends; the space
    // inside stays.
    EXPECT_EQ(trim_white_space(" \t\xc2\xa0x y\xe3\x80\x80\n"), "x y");
    EXPECT_EQ(trim_white_space_end(" x\xe2\x80\xa8"), " x");
    EXPECT_EQ(trim_white_space("\xe2\x80\x8bx"), "\xe2\x80\x8bx");  // a zero-width space is no white space
    EXPECT_EQ(trim_white_space("\xef\xbb\xbfx"), "\xef\xbb\xbfx");  // nor is a byte-order mark
    EXPECT_EQ(trim_white_space(" \r\n"), "");
}

}  // namespace
}  // namespace corvane::text
